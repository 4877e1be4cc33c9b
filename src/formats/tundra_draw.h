// TundraDraw's 24-bit colours on the 16-colour adapter, and what the mapping costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/art_loader.h"

// What putting a piece's 24-bit colours into 16 DAC registers changed. A colour counts
// where it shows: the foreground of a glyph with dots, the background of a glyph that is
// not the full block.
struct TundraColourLoss {
  int colours = 0;             // distinct 24-bit colours that show
  int dac_colours = 0;         // distinct colours once on the DAC's 6-bit scale
  uint64_t cells = 0;          // cells of the page
  uint64_t changed_cells = 0;  // cells showing a colour other than the DAC's nearest to theirs
  int max_channel_error = 0;   // largest difference of a channel shown from the file's, 0..255
};

// LoadTundraDraw, and with loss not null what the colour mapping lost.
bool LoadTundraDrawMeasured(const uint8_t* bytes, size_t size, const SauceRecord& sauce,
                            ArtImage* image, std::string* error, TundraColourLoss* loss);
