// The art in the text page as pictures: every row the viewer can scroll to, drawn as the
// adapter draws them, for --export; or its first screen made small, for a thumbnail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The rows of the art (the reader's row count) as far as the display memory holds them,
// less the never-written rows at the bottom (at least one row), in the DAC's colours,
// blinking cells in their shown phase, no cursor; each dot as scale x scale pixels. False
// with a one-line reason when the file cannot be written.
bool WritePagePng(const std::string& host_path, int32_t row_count, int cell_width_px, int scale,
                  std::string* error);
// The first screen of what WritePagePng draws (at most 25 rows), its colours averaged down
// so that the picture fits a square of size_px (never enlarged), as a full-colour PNG.
bool WritePageThumbnail(const std::string& host_path, int32_t row_count, int cell_width_px,
                        int size_px, std::string* error);
// The number of text rows WritePagePng draws for the current page.
int PageRowsShown(int32_t row_count);
// The page's first rows as the adapter shows them: cells past the display memory as zeros.
std::vector<uint8_t> ShownPage(int rows);
// The 8-bit colours of text colours 0..15 as the DAC holds them now.
void PagePaletteRgb(uint8_t palette_rgb[16][3]);
