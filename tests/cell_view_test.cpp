// The cell view: what every front end reads of the adapter, and the one check of whether
// a new picture needs presenting.
#include "frontend/cell_view.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/text_page.h"

namespace {

CellView CursorOn(bool blink_on, uint8_t start_line, uint8_t end_line) {
  CellView v;
  v.cursor_visible = true;
  v.cursor_row = 3;
  v.cursor_column = 7;
  v.cursor_blink_on = blink_on;
  v.cursor_start_line = start_line;
  v.cursor_end_line = end_line;
  return v;
}

TEST(CellView, TheCursorsPhaseAndShapeNeedPresentingWhereItIsDrawn) {
  CellView hidden;  // no cursor: its phase and shape show nowhere
  CellView hidden_off = hidden;
  hidden_off.cursor_blink_on = false;
  hidden_off.cursor_start_line = 2;
  struct {
    const char* what;
    CellView shown, next;
    bool needs_present;
  } kCases[] = {
      {"nothing changed", CursorOn(true, 13, 15), CursorOn(true, 13, 15), false},
      {"the cursor blinks off", CursorOn(true, 13, 15), CursorOn(false, 13, 15), true},
      {"and on", CursorOn(false, 13, 15), CursorOn(true, 13, 15), true},
      {"its shape changes", CursorOn(true, 13, 15), CursorOn(true, 0, 15), true},
      {"its shape changes in the off phase", CursorOn(false, 13, 15), CursorOn(false, 0, 15),
       false},
      {"no cursor, another phase and shape", hidden, hidden_off, false},
  };
  for (const auto& c : kCases) {
    ShownScreen shown;
    EXPECT_TRUE(shown.NeedsPresent(c.shown)) << "the first picture";
    shown.Shown(c.shown);
    EXPECT_EQ(shown.NeedsPresent(c.next), c.needs_present) << c.what;
  }
}

TEST(CellView, DisplayRowsPastTheDisplayMemoryReadAsZeros) {
  std::memset(TextPage, 0x41, kTextPageBytes);
  TextRow rows[3];
  // The last row of the display memory holds 64 cells; the rest of it and the row below
  // lie outside, though the text page has bytes there.
  ReadDisplayRows(204 * kTextColumns, 3, rows);
  EXPECT_EQ(rows[0][63][0], 0x41);
  EXPECT_EQ(rows[0][63][1], 0x41);
  EXPECT_EQ(rows[0][64][0], 0);
  EXPECT_EQ(rows[1][0][1], 0);
  EXPECT_EQ(rows[2][79][0], 0);
  std::memset(TextPage, 0, kTextPageBytes);
}

}  // namespace
