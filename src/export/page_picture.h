// The art in the text page as pictures: every row the viewer can scroll to, drawn as the
// adapter draws them (its row width, cell size, font, palette and blink bit), for
// --export; or its first screen made small, for a thumbnail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/frame_renderer.h"

// The page as the exports draw it: the text page from its first cell, in rows of the
// adapter's row width, as far as the art goes and the display memory holds it.
struct ExportPage {
  int columns = 0;  // cells a row: the adapter's row width
  int rows = 0;     // rows drawn: the art's, less never-written rows at the bottom (at least 1)
  TextLook look;    // the adapter's, blinking cells in their shown phase, no cursor
  uint8_t palette_rgb[16][3] = {};
};

// The page for an art of row_count rows (the reader's row count).
ExportPage ReadExportPage(int32_t row_count);
// Row r of the page (from 0), columns cells.
void ReadExportRow(const ExportPage& page, int row, uint8_t* cells);

// The largest picture side an export writes: what PNG viewers commonly open.
inline constexpr int kMaxPicture_px = 65535;

// The whole page, each dot as scale x scale pixels. False with a one-line reason when the
// file cannot be written.
bool WritePagePng(const std::string& host_path, int32_t row_count, int scale, std::string* error);
// The first screen of what WritePagePng draws (at most 25 rows of at most 80 columns), its
// colours averaged down so that the picture fits a square of size_px (never enlarged), as
// a full-colour PNG.
bool WritePageThumbnail(const std::string& host_path, int32_t row_count, int size_px,
                        std::string* error);
