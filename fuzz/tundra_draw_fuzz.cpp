// Fuzz target for the TundraDraw loader: any bytes as a .TND file. What loads has a palette
// of DAC values and bright backgrounds, and its colour loss is counted over its cells.
#include "art_loader_check.h"
#include "formats/tundra_draw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes input(data, size);
  ArtImage image;
  std::string error;
  TundraColourLoss loss;
  const bool loaded =
      LoadTundraDrawMeasured(input.data(), input.size(), SauceRecord{}, &image, &error, &loss);
  CheckArtResult(loaded, image, error);
  if (loaded && (!image.has_palette || !image.ice_colours)) std::abort();
  if (loaded && (loss.cells != image.cells.size() / 2 || loss.changed_cells > loss.cells ||
                 loss.max_channel_error > 255))
    std::abort();
  ArtImage again;
  if (LoadTundraDraw(input.data(), input.size(), SauceRecord{}, &again, &error) != loaded)
    std::abort();
  return 0;
}
