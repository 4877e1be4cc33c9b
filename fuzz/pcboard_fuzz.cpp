// Fuzz target for the PCBoard loader: any bytes as a .PCB file, with and without a SAUCE
// record that asks for bright backgrounds. Its page is 80 columns wide.
#include "art_loader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes input(data, size);
  for (const SauceRecord& sauce : {SauceRecord{}, FuzzSauce(kSauceCharacter, 4)}) {
    ArtImage image;
    std::string error;
    const bool loaded = LoadPcBoard(input.data(), input.size(), sauce, &image, &error);
    CheckArtResult(loaded, image, error);
    if (loaded && image.columns != 80) std::abort();
  }
  return 0;
}
