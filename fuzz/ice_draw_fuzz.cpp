// Fuzz target for the iCE Draw loader: any bytes as an .IDF file.
#include "art_loader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes input(data, size);
  ArtImage image;
  std::string error;
  const bool loaded = LoadIceDraw(input.data(), input.size(), SauceRecord{}, &image, &error);
  CheckArtResult(loaded, image, error);
  return 0;
}
