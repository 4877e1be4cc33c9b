// Fuzz target for the XBin loader: any bytes as an .XB file. What loads never holds more
// cells than its bytes could fill (a compressed run makes at most 64 cells of 3 bytes).
#include "art_loader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes input(data, size);
  ArtImage image;
  std::string error;
  const bool loaded = LoadXBin(input.data(), input.size(), SauceRecord{}, &image, &error);
  CheckArtResult(loaded, image, error);
  if (loaded && image.cells.size() / 2 > size / 3 * 64) std::abort();
  return 0;
}
