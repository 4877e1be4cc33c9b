// What the adapter shows, as every front end and dump sees it: the cells from the CRTC
// start address, the preset row scan, the DAC colours of the 16 text colours, the blink
// phase and the cursor. Computed in one place from the platform's state, so the terminal,
// the dumps and the frame log can never disagree about a picture; whatever draws more of
// the display memory than one screen (the kitty picture, the export) reads it here too.
#pragma once

#include <cstdint>

#include "platform/text_page.h"

// One row of the text page: 80 cells of character, then attribute.
using TextRow = uint8_t[kTextColumns][2];

struct CellView {
  TextRow cells[kTextRows + 1] = {};  // from the display start: the 26th row shows while
                                      // the preset row scan hides part of the first;
                                      // cells past the display memory show as 0
  uint16_t start_address = 0;         // CRTC start, in cells
  uint8_t preset_row_scan = 0;        // pixel rows of the first row hidden above the screen
  uint8_t palette[16][3] = {};        // DAC colours of text colours 0..15, 0..63
  bool blink_on = true;               // phase of attribute-bit-7 blinking: true = foreground shown
  int cursor_column = 0;              // 0-based, relative to the display start
  int cursor_row = 0;                 // above 0 or below 24 when the cursor is off the screen
  bool cursor_visible = false;        // shape enabled and on the screen
  uint8_t cursor_start_line = 0;      // cursor shape in scan lines of the cell
  uint8_t cursor_end_line = 0;
  bool cursor_blink_on = true;  // phase of the cursor's own blinking: true = drawn
  uint8_t video_mode = 3;
  int64_t time_us = 0;
};

// The picture at a moment (the moment gives the blink phases).
CellView CaptureCellView(int64_t time_us);

// row_count rows of the display memory as the adapter reads them, from cell first_cell
// on; cells past the display memory read as 0.
void ReadDisplayRows(uint32_t first_cell, int row_count, TextRow* rows);

// A DAC channel (0..63) on the 0..255 scale, the top bits repeated into the low ones so
// that 63 becomes 255. Every picture shows the DAC by this one rule: the window, the
// PNGs, the export, the kitty and sixel pictures and the terminal's colours.
inline constexpr uint8_t DacToRgb8(uint8_t dac_value) {
  return static_cast<uint8_t>(((dac_value & 0x3F) << 2) | ((dac_value & 0x3F) >> 4));
}
// The view's 16 text colours on the 0..255 scale.
void ViewPaletteRgb(const CellView& view, uint8_t rgb[16][3]);

// True when the two show the same screen: cells of the rows shown, display start, preset
// row scan, colours and cursor. The blink phase is left out.
bool SameScreen(const CellView& a, const CellView& b);
// True when some shown cell has its blink bit set.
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
