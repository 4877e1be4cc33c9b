/*
 * Takes a snapshot of what the VGA registers and text memory show, and compares snapshots to tell
 * when a front end has to present again. CaptureCellView reads the registers, then has
 * ReadDisplayCells copy the cells, one row and one column more than the screen's. The comparisons
 * work on these copies, though a view's font pointers still lead to the adapter's memory.
 * NeedsPresent weighs a new view against the last one given to Shown, so a front end has to call
 * Shown with each picture it presents.
 */
#include "frontend/cell_view.h"

#include <cstring>

#include "platform/vga.h"
#include "platform/vga_timing.h"

namespace {

// Character blink: attribute bit 7 shows the foreground for 16 frames, then hides it for
// 16; the cursor blinks twice as fast.
constexpr int64_t kBlinkFrames = 16;
constexpr int64_t kCursorBlinkFrames = 8;

// Rows and columns of the view that reach the screen.
int ShownRows(const CellView& view) {
  return view.preset_row_scan ? view.rows + 1 : view.rows;
}

int ShownColumns(const CellView& view) {
  return view.pan_px ? view.columns + 1 : view.columns;
}

}  // namespace

void ReadDisplayCells(uint64_t first_cell, int row_count, int column_count, int row_width_cells,
                      uint8_t* cells) {
  const uint64_t memory = DisplayMemoryBytes();
  for (int r = 0; r < row_count; ++r) {
    // A cell is two bytes: row 2 at a row width of 80 from cell 100 on starts at byte (100 + 160)
    // * 2 = 520.
    const uint64_t row_start =
        (first_cell + static_cast<uint64_t>(r) * static_cast<uint64_t>(row_width_cells)) * 2;
    uint8_t* out = cells + static_cast<size_t>(r) * static_cast<size_t>(column_count) * 2;
    const uint64_t row_bytes = static_cast<uint64_t>(column_count) * 2;
    // Addresses past the display memory show nothing.
    if (row_start + row_bytes <= memory) {
      std::memcpy(out, TextPage + row_start, static_cast<size_t>(row_bytes));
    } else {
      // The row crosses the end of memory or lies past it, so each cell is checked by its second
      // byte and comes out whole or as zeros.
      for (uint64_t i = 0; i < row_bytes; i += 2) {
        const bool inside = row_start + i + 1 < memory;
        out[i] = inside ? TextPage[row_start + i] : 0;
        out[i + 1] = inside ? TextPage[row_start + i + 1] : 0;
      }
    }
  }
}

void ReadDisplayRows(uint32_t first_cell, int row_count, TextRow* rows) {
  ReadDisplayCells(first_cell, row_count, kTextColumns, kTextColumns, &rows[0][0][0]);
}

CellView CaptureCellView(int64_t time_us) {
  CellView v;
  v.columns = VgaShownColumns();
  v.scan_lines = VgaShownScanLines();
  v.cell_width_px = VgaCellWidth_px();
  v.cell_height_px = VgaCellHeight_px();
  // Rounded up, so that a row shown in part counts: 350 lines of 16-line cells make (350 + 15) /
  // 16 = 22 rows, the last with 14 lines.
  v.rows = (v.scan_lines + v.cell_height_px - 1) / v.cell_height_px;
  v.row_width_cells = VgaRowWidthCells();
  v.pan_px = VgaPanning_px();
  v.blink_enabled = VgaBlinkEnabled();
  v.line_graphics = VgaLineGraphics();
  v.screen_on = VgaScreenOn();
  v.start_address = VgaStartAddress();
  v.preset_row_scan = VgaPresetRowScan();
  v.cells.resize(static_cast<size_t>(v.rows + 1) * static_cast<size_t>(v.columns + 1) * 2);
  ReadDisplayCells(v.start_address, v.rows + 1, v.columns + 1, v.row_width_cells, v.cells.data());
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch)
      v.palette[i][ch] = Vga.dac[VgaColorDacIndex(static_cast<uint8_t>(i))][ch];
  v.font_b = VgaGlyph(0, 0x00);
  v.font_a = VgaGlyph(0, 0x08);
  v.font_generation = Vga.font_generation;
  v.rom_font = Vga.rom_font && Vga.seq[kSeqCharMapSelect] == 0;
  const int64_t frame = FrameAtUs(time_us);
  v.blink_on = (frame / kBlinkFrames) % 2 == 0;
  v.cursor_blink_on = (frame / kCursorBlinkFrames) % 2 == 0;
  // The cursor relative to the display start, in rows of the row width; off the screen it
  // is not visible, and its row is then above 0 or below the last.
  const int64_t cursor =
      static_cast<int64_t>(VgaCursorAddress()) - static_cast<int64_t>(v.start_address);
  const int64_t width = v.row_width_cells > 0 ? v.row_width_cells : 1;
  // Rounds down for a cursor before the display start too: at -1 and width 80 the row is -((1 +
  // 79) / 80) = -1 and the column -1 + 80 = 79. Plain division would give row 0.
  const int64_t cursor_row = cursor >= 0 ? cursor / width : -((-cursor + width - 1) / width);
  v.cursor_row = static_cast<int>(cursor_row);
  v.cursor_column = static_cast<int>(cursor - cursor_row * width);
  // A row width above the shown columns can put the cursor right of the screen, so the column is
  // tested as well as the row.
  v.cursor_visible =
      VgaCursorVisible() && cursor >= 0 && v.cursor_row < v.rows && v.cursor_column < v.columns;
  v.cursor_start_line = Vga.crtc[kCrtcCursorStart] & 0x1F;
  v.cursor_end_line = Vga.crtc[kCrtcCursorEnd] & 0x1F;
  v.video_mode = Vga.video_mode;
  v.time_us = time_us;
  return v;
}

int64_t ViewPosition_px(const CellView& view) {
  const int64_t width = view.row_width_cells > 0 ? view.row_width_cells : 1;
  // The division drops the column: start 170, width 80, 16-line cells and a preset row scan of 3
  // give 2 * 16 + 3 = 35.
  return static_cast<int64_t>(view.start_address) / width * view.cell_height_px +
         view.preset_row_scan;
}

bool ViewIsDosTextMode(const CellView& view) {
  return view.columns == kTextColumns && view.rows == kTextRows && view.scan_lines == 400 &&
         view.cell_height_px == 16 && view.row_width_cells == kTextColumns && view.pan_px == 0 &&
         view.blink_enabled && view.line_graphics && view.screen_on && view.rom_font &&
         view.start_address <= 0xFFFF;
}

void ViewPaletteRgb(const CellView& view, uint8_t rgb[16][3]) {
  for (int i = 0; i < 16; ++i)
    for (int channel = 0; channel < 3; ++channel)
      rgb[i][channel] = DacToRgb8(view.palette[i][channel]);
}

bool SameScreen(const CellView& a, const CellView& b) {
  // The sizes are compared first because the loop below walks both cell arrays by a's rows and
  // columns; unequal ones could lead it past the end of b's.
  if (a.columns != b.columns || a.rows != b.rows || a.scan_lines != b.scan_lines ||
      a.cell_width_px != b.cell_width_px || a.cell_height_px != b.cell_height_px ||
      a.row_width_cells != b.row_width_cells || a.pan_px != b.pan_px ||
      a.blink_enabled != b.blink_enabled || a.line_graphics != b.line_graphics ||
      a.screen_on != b.screen_on || a.start_address != b.start_address ||
      a.preset_row_scan != b.preset_row_scan || a.font_generation != b.font_generation ||
      a.font_a != b.font_a || a.font_b != b.font_b)
    return false;
  for (int r = 0; r < ShownRows(a); ++r)
    if (std::memcmp(ViewCell(a, r, 0), ViewCell(b, r, 0),
                    static_cast<size_t>(ShownColumns(a)) * 2) != 0)
      return false;
  // A hidden cursor may move without making the screens differ.
  return std::memcmp(a.palette, b.palette, sizeof a.palette) == 0 &&
         a.cursor_visible == b.cursor_visible &&
         (!a.cursor_visible ||
          (a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row));
}

bool AnyBlinkingCell(const CellView& view) {
  if (!view.blink_enabled) return false;
  for (int r = 0; r < ShownRows(view); ++r)
    for (int c = 0; c < ShownColumns(view); ++c)
      if (ViewCell(view, r, c)[1] & 0x80) return true;
  return false;
}

bool CursorDrawn(const CellView& view) {
  return view.cursor_visible && view.cursor_blink_on;
}

bool ShownScreen::NeedsPresent(const CellView& view) const {
  if (!valid_ || !SameScreen(view, shown_)) return true;
  if (CursorDrawn(view) != CursorDrawn(shown_)) return true;
  if (CursorDrawn(view) && (view.cursor_start_line != shown_.cursor_start_line ||
                            view.cursor_end_line != shown_.cursor_end_line))
    return true;
  // SameScreen has found the shown cells and the blink setting equal by now, so looking for a
  // blinking cell in the new view answers for both.
  return view.blink_on != shown_.blink_on && AnyBlinkingCell(view);
}

void ShownScreen::Shown(const CellView& view) {
  shown_ = view;
  valid_ = true;
}
