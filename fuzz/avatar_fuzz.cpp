// Fuzz target for the Avatar loader: any bytes as an .AVT file, with and without a SAUCE
// record that asks for bright backgrounds. Its page is 80 columns wide.
#include "art_loader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes input(data, size);
  for (const SauceRecord& sauce : {SauceRecord{}, FuzzSauce(kSauceCharacter, 5)}) {
    ArtImage image;
    std::string error;
    const bool loaded = LoadAvatar(input.data(), input.size(), sauce, &image, &error);
    CheckArtResult(loaded, image, error);
    if (loaded && image.columns != 80) std::abort();
  }
  return 0;
}
