// What the adapter shows, as every front end and dump sees it: the cells from the CRTC
// start address at the CRTC's row width, the screen's size and cell size, the preset row
// scan and the horizontal pixel panning, the DAC colours of the 16 text colours, the blink
// bit and phase, the font and the cursor. Computed in one place from the adapter's
// registers, so the terminal, the window, the dumps and the frame log can never disagree
// about a picture; whatever draws more of the display memory than one screen (the kitty
// picture, the export) reads it here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/text_page.h"

// One row of the 80-column text page: 80 cells of character, then attribute.
using TextRow = uint8_t[kTextColumns][2];

struct CellView {
  // The screen as the CRTC, the sequencer and the attribute controller set it up.
  int columns = kTextColumns;  // character columns shown (horizontal display end)
  int rows = kTextRows;        // text rows the shown scan lines take, the last perhaps in part
  int scan_lines = 400;        // scan lines shown (vertical display end)
  int cell_width_px = 9;       // dots a character: 8 or 9
  int cell_height_px = 16;     // scan lines a character row (maximum scan line + 1)
  int row_width_cells = kTextColumns;  // cells from one row of the display to the next
  int pan_px = 0;                      // pixels the picture is moved left (horizontal panning)
  bool blink_enabled = true;  // attribute bit 7 blinks; false: it selects bright backgrounds
  bool line_graphics = true;  // C0h..DFh repeat their 8th dot as the 9th
  bool screen_on = true;      // the attribute controller shows the picture
  // (rows + 1) x (columns + 1) cells from the display start, row by row: the row below
  // shows while the preset row scan hides part of the first, the column to the right
  // while the panning hides part of the first; cells past the display memory show as 0.
  // A view made by hand starts as the text mode's screen with every cell 0.
  std::vector<uint8_t> cells =
      std::vector<uint8_t>(static_cast<size_t>(kTextRows + 1) * (kTextColumns + 1) * 2, 0);
  uint32_t start_address = 0;   // CRTC start, in cells
  uint8_t preset_row_scan = 0;  // pixel rows of the first row hidden above the screen
  uint8_t palette[16][3] = {};  // DAC colours of text colours 0..15, 0..63
  // The glyphs of the character maps that attribute bit 3 selects, kGlyphBytes a glyph
  // (pointers into the adapter's font memory; font_generation tells a change).
  const uint8_t* font_b = nullptr;  // bit 3 clear
  const uint8_t* font_a = nullptr;  // bit 3 set
  uint32_t font_generation = 0;
  bool rom_font = true;           // font memory holds what the mode set loaded
  bool blink_on = true;           // phase of attribute-bit-7 blinking: true = foreground shown
  int cursor_column = 0;          // 0-based, relative to the display start
  int cursor_row = 0;             // above 0 or below the last row when off the screen
  bool cursor_visible = false;    // shape enabled and on the screen
  uint8_t cursor_start_line = 0;  // cursor shape in scan lines of the cell
  uint8_t cursor_end_line = 0;
  bool cursor_blink_on = true;  // phase of the cursor's own blinking: true = drawn
  uint8_t video_mode = 3;
  int64_t time_us = 0;
};

// The picture at a moment (the moment gives the blink phases).
CellView CaptureCellView(int64_t time_us);

// The cell at a row and column of the view (from 0; up to rows and columns inclusive, the
// extra row and column included): character, then attribute.
inline const uint8_t* ViewCell(const CellView& view, int row, int column) {
  return view.cells.data() + (static_cast<size_t>(row) * static_cast<size_t>(view.columns + 1) +
                              static_cast<size_t>(column)) *
                                 2;
}
inline uint8_t* ViewCell(CellView& view, int row, int column) {
  return view.cells.data() + (static_cast<size_t>(row) * static_cast<size_t>(view.columns + 1) +
                              static_cast<size_t>(column)) *
                                 2;
}
// The display position as one number: pixel rows from the start of display memory, in
// rows of the view's width (start address / row width * cell height + preset row scan).
// The DOS mode's is start / 80 * 16 + preset row scan.
int64_t ViewPosition_px(const CellView& view);
// Whether the view is the DOS program's text mode: 80 x 25 cells of 16 scan lines, rows of
// 80 cells, no panning, blink enabled, the ROM font. (Its cells may be 8 or 9 dots wide.)
bool ViewIsDosTextMode(const CellView& view);
// The view's glyph lines of a cell (kGlyphBytes of them), as its attribute selects the map.
inline const uint8_t* ViewGlyph(const CellView& view, uint8_t ch, uint8_t attr) {
  const uint8_t* map = (attr & 0x08) ? view.font_a : view.font_b;
  return map + static_cast<size_t>(ch) * 32;
}

// row_count rows of the display memory as the adapter reads them, column_count cells
// each at the given row width from cell first_cell on; cells past the display memory
// read as 0. cells must hold row_count * column_count cells.
void ReadDisplayCells(uint64_t first_cell, int row_count, int column_count, int row_width_cells,
                      uint8_t* cells);
// The same for rows of 80 cells at a row width of 80.
void ReadDisplayRows(uint32_t first_cell, int row_count, TextRow* rows);

// A DAC channel (0..63) on the 0..255 scale, the top bits repeated into the low ones so
// that 63 becomes 255. Every picture shows the DAC by this one rule: the window, the
// PNGs, the export, the kitty and sixel pictures and the terminal's colours.
inline constexpr uint8_t DacToRgb8(uint8_t dac_value) {
  return static_cast<uint8_t>(((dac_value & 0x3F) << 2) | ((dac_value & 0x3F) >> 4));
}
// The view's 16 text colours on the 0..255 scale.
void ViewPaletteRgb(const CellView& view, uint8_t rgb[16][3]);

// True when the two show the same screen: the screen's set-up, cells of the rows and
// columns shown, display start, preset row scan, panning, colours, font and cursor. The
// blink phase is left out.
bool SameScreen(const CellView& a, const CellView& b);
// True when some shown cell blinks (its bit 7 set while blinking is enabled).
bool AnyBlinkingCell(const CellView& view);
// True when the cursor is drawn in this picture: visible, on the screen and in the shown
// half of its blinking.
bool CursorDrawn(const CellView& view);

// What a front end last showed, to tell whether a new picture needs presenting: when
// something visible differs, the blink phase of a blinking cell has turned, or the
// cursor's blink phase or shape has changed where it is drawn.
class ShownScreen {
 public:
  bool NeedsPresent(const CellView& view) const;
  void Shown(const CellView& view);
  // The front end's picture is gone (a resize, a return from a suspend): the next
  // picture needs presenting whatever it shows.
  void Forget() { valid_ = false; }

 private:
  CellView shown_;
  bool valid_ = false;
};
