// Fuzz target for the binary text loader: any bytes as a .BIN file, without a SAUCE
// record and with one whose file type (the width in pairs of columns) is the first byte.
// What loads holds every pair of the input and no more than its last row beyond.
#include "art_loader_check.h"

namespace {

void Load(const ExactBytes& input, const SauceRecord& sauce) {
  ArtImage image;
  std::string error;
  const bool loaded = LoadBinaryText(input.data(), input.size(), sauce, &image, &error);
  CheckArtResult(loaded, image, error);
  if (loaded && image.cells.size() / 2 >= input.size() / 2 + static_cast<size_t>(image.columns))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes input(data, size);
  Load(input, SauceRecord{});
  Load(input, FuzzSauce(kSauceBinaryText, size > 0 ? data[0] : 0));
  return 0;
}
