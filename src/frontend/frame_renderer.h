// The VGA's text-mode picture, computed on the CPU: cells in, one text colour (0..15) per
// pixel out, plus the 8-bit RGB palette that shows those colours. No host graphics here:
// the window, the PNG dumps and the export all draw through it.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/cell_view.h"
#include "platform/text_page.h"

inline constexpr int kCellHeightPx = 16;  // scan lines per text row of the DOS text mode
inline constexpr int kScreenHeightPx = kTextRows * kCellHeightPx;  // 400

// Rows of cells to draw: rows x columns cells, character then attribute, pitch cells
// from one row to the next. Rows from rows on show as cells of zeros (black).
struct CellGrid {
  const uint8_t* cells = nullptr;
  int columns = 0;
  int rows = 0;
  int pitch = 0;
};

// How the adapter draws the cells: what the sequencer, the CRTC and the attribute
// controller set up, the font, and the cursor.
struct TextLook {
  int cell_width_px = 9;            // dots per cell: 8 or 9
  int cell_height_px = 16;          // scan lines per row (maximum scan line + 1), 1..32
  int pan_px = 0;                   // pixels of the first column hidden at the left
  bool blink_enabled = true;        // attribute bit 7 blinks; false: bright backgrounds
  bool blink_on = true;             // phase of attribute-bit-7 blinking: true shows the foreground
  bool line_graphics = true;        // in 9-dot cells C0h..DFh repeat their 8th dot
  const uint8_t* font_b = nullptr;  // glyphs of attribute bit 3 clear, 32 bytes each;
  const uint8_t* font_a = nullptr;  // and set; null: the ROM font of the cell width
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

// The look of a cell view: its cell size, panning, blink, font and cursor.
TextLook ViewLook(const CellView& view);

// Draws height_px scan lines of width_px pixels, starting at scan line first_line (the
// preset row scan, 0..31) of the grid's first row and at pixel look.pan_px of its first
// column, into pixels with pitch bytes per line. As on the VGA, the row scan counter
// starts at first_line and counts on to the maximum scan line; started above it, it runs
// to 31 and wraps, so the first row then shows blank lines above its glyphs. Columns
// beyond the grid's show as cells of zeros.
void RenderText(const CellGrid& grid, int first_line, int width_px, int height_px,
                const TextLook& look, uint8_t* pixels, int pitch);

// 80-column rows (the DOS text page's) drawn the same way, 80 cells wide.
void RenderTextRows(const TextRow* rows, int row_count, int first_line, int height_px,
                    const TextLook& look, uint8_t* pixels, int pitch);

// The same into an image of its own, with the given 8-bit palette (see DacToRgb8).
void RenderFrame(const TextRow* rows, int row_count, int first_line, int height_px,
                 const TextLook& look, const uint8_t palette_rgb[16][3], FrameImage* image);

// The screen as the adapter shows it: its shown columns of its cell width, its shown scan
// lines, from the cell view's display start, preset row scan, panning, colours, font,
// blink and cursor. A screen the attribute controller blanks is black.
void RenderCellView(const CellView& view, FrameImage* image);
