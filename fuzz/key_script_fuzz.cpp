// Fuzz target for the headless key script of --keys: any bytes as the script. A refused
// script must say why; an accepted one holds only keys the keyboard queue can take, with
// pauses of at most a day each.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontend/headless/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  KeyScript script;
  std::string error;
  if (!ParseKeyScript(text, &script, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  constexpr int64_t kDay_us = 86400000LL * 1000;
  // Pauses add up between keys, so one delay can hold several waits.
  const int64_t most_us = kDay_us * static_cast<int64_t>(size / 6 + 1);
  for (const ScriptKey& key : script.keys) {
    if (key.key.special && key.key.code == 0) std::abort();
    if (key.delay_us < 0 || key.delay_us > most_us) std::abort();
  }
  if (script.tail_us < 0 || script.tail_us > most_us) std::abort();
  return 0;
}
