// What a window with no terminal beside it shows of the run's last messages: the lines in
// code page 437 over the bottom rows of the last screen, wrapped at its width, the first
// ones when they are more than it holds, and a last row that says how to close it.
#include "frontend/window/end_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string RowText(const CellView& view, int row) {
  std::string text;
  for (int column = 0; column < view.columns; ++column)
    text.push_back(static_cast<char>(ViewCell(view, row, column)[0]));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A screen whose every cell holds "A" in grey on black, resting 5 pixel rows into a row.
CellView LastScreen() {
  CellView view;
  for (int row = 0; row <= view.rows; ++row)
    for (int column = 0; column <= view.columns; ++column) {
      ViewCell(view, row, column)[0] = 'A';
      ViewCell(view, row, column)[1] = 0x07;
    }
  view.preset_row_scan = 5;
  view.cursor_visible = true;
  view.cursor_row = 24;
  return view;
}

TEST(EndMessages, WrittenOverTheBottomRowsWithTheHintLast) {
  const std::string long_line = "vekview: warning: " + std::string(100, 'x');
  struct {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> rows;  // the bottom rows, top to bottom
  } kCases[] = {
      {"one line",
       {"vekview: warning: 'NOPE' was not found"},
       {"vekview: warning: 'NOPE' was not found", "Press a key to close this window."}},
      {"a word wider than the screen",
       {long_line},
       {"vekview: warning:", std::string(80, 'x'), std::string(20, 'x'),
        "Press a key to close this window."}},
      {"a line of words wider than the screen",
       {"vekview: warning: 'NOPE.ANS' was not found: the picker showed the current directory"},
       {"vekview: warning: 'NOPE.ANS' was not found: the picker showed the current", "directory",
        "Press a key to close this window."}},
      {"characters code page 437 has and lacks",
       {"caf\xC3\xA9 \xE2\x82\xAC"},
       {"caf\x82 ?", "Press a key to close this window."}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    CellView view = LastScreen();
    WriteEndMessages(c.lines, &view);
    const int first = view.rows - static_cast<int>(c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      const int row = first + static_cast<int>(i);
      EXPECT_EQ(RowText(view, row), c.rows[i]) << "row " << row;
      EXPECT_EQ(ViewCell(view, row, 79)[1] & 0x70, 0x10) << "the whole row on blue";
    }
    // The screen above is untouched, and the rows stand where the text rows do.
    EXPECT_EQ(RowText(view, first - 1), std::string(80, 'A'));
    EXPECT_EQ(ViewCell(view, first - 1, 0)[1], 0x07);
    EXPECT_EQ(view.preset_row_scan, 0);
    EXPECT_FALSE(view.cursor_visible) << "the cursor blinks in the messages";
  }
}

TEST(EndMessages, MoreThanTheScreenHoldsKeepsTheFirst) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i) lines.push_back("note " + std::to_string(i));
  CellView view = LastScreen();
  WriteEndMessages(lines, &view);
  EXPECT_EQ(RowText(view, 0), "note 1");
  EXPECT_EQ(RowText(view, 23), "note 24");
  EXPECT_EQ(RowText(view, 24), "Press a key to close this window.");
}

}  // namespace
