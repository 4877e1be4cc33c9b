// Fuzz target for the Artworx loader: any bytes as an .ADF file. What loads holds its
// 80-column pairs and no more than one row beyond them.
#include "art_loader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes input(data, size);
  ArtImage image;
  std::string error;
  const bool loaded = LoadArtworx(input.data(), input.size(), SauceRecord{}, &image, &error);
  CheckArtResult(loaded, image, error);
  if (loaded && image.cells.size() / 2 >= size / 2 + 80) std::abort();
  return 0;
}
