// The VGA's text-mode picture, computed on the CPU: cells in, one text colour (0..15) per
// pixel out, plus the 8-bit RGB palette that shows those colours. No host graphics here:
// the window, the PNG dumps and the export all draw through it.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/cell_view.h"
#include "platform/text_page.h"

inline constexpr int kCellHeightPx = 16;  // scan lines per text row (maximum scan line 15)
inline constexpr int kScreenHeightPx = kTextRows * kCellHeightPx;  // 400

// What the adapter shows besides the cells.
struct TextLook {
  int cell_width_px = 9;   // dots per cell: 8 (640 x 400) or 9 (720 x 400)
  bool blink_on = true;    // phase of attribute-bit-7 blinking: true shows the foreground
  bool cursor_on = false;  // cursor enabled, on the screen and in the shown half of its blink
  int cursor_column = 0;   // 0-based, counted in the rows given to the renderer
  int cursor_row = 0;
  int cursor_start_line = 0;  // CRTC 0Ah: first scan line of the cursor within its row
  int cursor_end_line = 0;    // CRTC 0Bh: last scan line; none drawn when below the start
};

struct FrameImage {
  int width_px = 0;
  int height_px = 0;
  std::vector<uint8_t> pixels;      // width_px * height_px text colours, top line first
  uint8_t palette_rgb[16][3] = {};  // 8-bit red, green, blue of text colours 0..15
};

inline constexpr int FrameWidthPx(int cell_width_px) {
  return kTextColumns * cell_width_px;
}

// Draws height_px scan lines of text starting at scan line first_line (the preset row scan,
// 0..31) of rows[0], into pixels with pitch bytes per line (at least FrameWidthPx). Rows
// from row_count on show as cells of zeros (black). As on the VGA, the row scan counter
// starts at first_line and counts on to the maximum scan line; started above it, it runs
// to 31 and wraps, so the first row then shows blank lines above its glyphs.
void RenderTextRows(const TextRow* rows, int row_count, int first_line, int height_px,
                    const TextLook& look, uint8_t* pixels, int pitch);

// The same into an image of its own, with the given 8-bit palette (see DacToRgb8).
void RenderFrame(const TextRow* rows, int row_count, int first_line, int height_px,
                 const TextLook& look, const uint8_t palette_rgb[16][3], FrameImage* image);

// The screen as the adapter shows it: 400 scan lines from the cell view's display start,
// preset row scan, colours, blink phase and cursor.
void RenderCellView(const CellView& view, int cell_width_px, FrameImage* image);
