// Fuzz target for the terminal's key parser: any bytes, with a pause wherever the input
// holds FFh followed by a length. Every key must be a plain byte or a scan code the
// keyboard queue can hold, and a long pause (as long as a terminal's reply may wait for
// its end) must leave nothing pending.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frontend/terminal/key_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyParser parser;
  std::vector<Key> keys;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 1 < size) {
      parser.Timeout(data[++i], &keys);
      continue;
    }
    parser.Feed(data[i], &keys);
  }
  parser.Timeout(KeyParser::kStringTimeout_ms, &keys);
  if (parser.Pending()) std::abort();
  for (const Key& key : keys) {
    if (key.special && key.code == 0) std::abort();
  }
  return 0;
}
