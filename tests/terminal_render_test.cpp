#include <gtest/gtest.h>

#include <string>

#include "frontend/terminal/renderer.h"
#include "platform/cp437.h"
#include "platform/vga.h"
#include "terminal_model.h"

namespace {

std::string Sgr(ColorMode mode, const uint8_t dac[3], bool background) {
  const uint8_t rgb[3] = {DacToRgb8(dac[0]), DacToRgb8(dac[1]), DacToRgb8(dac[2])};
  std::string s;
  AppendSgrColor(&s, mode, TermColor(mode, rgb), background);
  return s;
}

// A picture in the power-on palette whose cells are text row r + first_row of a long
// page: varied glyphs (box drawing and letters) and colours in every row.
CellView PagePicture(int first_row) {
  VgaResetRegisters();
  CellView p;
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch) p.palette[i][ch] = Vga.dac[VgaColorDacIndex(static_cast<uint8_t>(i))][ch];
  p.start_address = static_cast<uint16_t>(first_row * 80);
  for (int r = 0; r < 26; ++r) {
    int page_row = r + first_row;
    for (int c = 0; c < 80; ++c) {
      bool art = (c / 8 + page_row) % 3 == 0;
      ViewCell(p, r, c)[0] =
          static_cast<uint8_t>(art ? 0xB0 + (c + page_row) % 16 : 'A' + (c * 7 + page_row) % 26);
      ViewCell(p, r, c)[1] = static_cast<uint8_t>(((page_row + c / 10) % 8) << 4 | (c + page_row) % 16);
    }
  }
  return p;
}

// Where the screen's top-left cell stands in the terminal: a larger one centres it.
int OriginRow(const TerminalModel& model) {
  return (model.rows() - 25) / 2;
}
int OriginColumn(const TerminalModel& model) {
  return (model.columns() - 80) / 2;
}

// Checks that the model shows the picture's 80 x 25 screen from the given row.
void ExpectShows(const TerminalModel& model, const CellView& p, ColorMode mode,
                 int row_offset = 0) {
  const int origin_row = OriginRow(model);
  const int origin_column = OriginColumn(model);
  int mismatches = 0;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      uint8_t ch = ViewCell(p, r + row_offset, c)[0];
      uint8_t attr = ViewCell(p, r + row_offset, c)[1];
      bool hidden = (attr & 0x80) && !p.blink_on;
      const ModelCell& cell = model.At(origin_row + r, origin_column + c);
      char32_t want = hidden ? U' ' : Cp437ToUnicode(ch);
      bool ok = cell.ch == want && cell.bg == Sgr(mode, p.palette[(attr >> 4) & 7], true);
      if (want != U' ') ok = ok && cell.fg == Sgr(mode, p.palette[attr & 15], false);
      if (!ok && ++mismatches <= 5)
        ADD_FAILURE() << "cell at row " << r << " column " << c << " differs";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

std::string Render(TerminalRenderer& renderer, TerminalModel& model, const CellView& p) {
  std::string out;
  renderer.Render(p, &out);
  model.Apply(out);
  return out;
}

TEST(TerminalRender, FirstPictureIsDrawnWholeThenOnlyChangedCells) {
  for (ColorMode mode : {ColorMode::kTrueColor, ColorMode::kPalette256, ColorMode::kAnsi16}) {
    TerminalRenderer renderer(mode, {80, 25});
    TerminalModel model(80, 25);
    CellView a = PagePicture(0);
    Render(renderer, model, a);
    ExpectShows(model, a, mode);

    EXPECT_EQ(Render(renderer, model, a), "") << "an unchanged picture sends nothing";

    CellView b = a;
    ViewCell(b, 3, 10)[0] = 'x';
    ViewCell(b, 3, 11)[1] = 0x2A;
    ViewCell(b, 24, 79)[0] = 0xDB;
    std::string out = Render(renderer, model, b);
    ExpectShows(model, b, mode);
    // Two moves, three cells and their colours.
    EXPECT_LT(out.size(), 130u);
  }
}

TEST(TerminalRender, WholeRowMoveIsSentAsScroll) {
  struct {
    int terminal_rows;
    int from_row, to_row;
  } kCases[] = {{25, 0, 1}, {25, 5, 4}, {30, 0, 1}, {30, 7, 4}, {25, 0, 3}};
  for (const auto& tc : kCases) {
    SCOPED_TRACE(testing::Message()
                 << tc.terminal_rows << " rows, " << tc.from_row << " -> " << tc.to_row);
    TerminalRenderer renderer(ColorMode::kTrueColor, {80, tc.terminal_rows});
    TerminalModel model(80, tc.terminal_rows);
    std::string full = Render(renderer, model, PagePicture(tc.from_row));
    CellView moved = PagePicture(tc.to_row);
    std::string out = Render(renderer, model, moved);
    ExpectShows(model, moved, ColorMode::kTrueColor);
    int rows = tc.to_row > tc.from_row ? tc.to_row - tc.from_row : tc.from_row - tc.to_row;
    EXPECT_LE(out.size(), full.size() * static_cast<size_t>(rows) / 20 + 40);
    if (rows == 1) EXPECT_LE(out.size(), full.size() / 4);
    // Above and below the screen nothing was disturbed.
    for (int r = 0; r < tc.terminal_rows; ++r) {
      if (r >= OriginRow(model) && r < OriginRow(model) + 25) continue;
      EXPECT_EQ(model.At(r, 0).ch, U' ') << "row " << r;
    }
  }
}

TEST(TerminalRender, ConsoleScrollInPlaceIsSentAsScroll) {
  TerminalRenderer renderer(ColorMode::kPalette256, {80, 25});
  TerminalModel model(80, 25);
  CellView a = PagePicture(0);
  std::string full = Render(renderer, model, a);
  CellView b = PagePicture(1);
  b.start_address = a.start_address;  // the text moved, not the display start
  std::string out = Render(renderer, model, b);
  ExpectShows(model, b, ColorMode::kPalette256);
  EXPECT_LE(out.size(), full.size() / 4);
}

TEST(TerminalRender, PaletteChangeRedrawsTheCellsWhoseColoursChanged) {
  TerminalRenderer renderer(ColorMode::kTrueColor, {80, 25});
  TerminalModel model(80, 25);
  CellView a = PagePicture(0);
  std::string full = Render(renderer, model, a);
  CellView faded = a;
  for (auto& entry : faded.palette)
    for (uint8_t& level : entry) level = static_cast<uint8_t>(level / 2);
  std::string out = Render(renderer, model, faded);
  ExpectShows(model, faded, ColorMode::kTrueColor);
  EXPECT_GT(out.size(), full.size() / 2);

  // Colour 1 alone: only cells that show it are sent again.
  CellView one = faded;
  one.palette[1][2] = 40;
  out = Render(renderer, model, one);
  ExpectShows(model, one, ColorMode::kTrueColor);
  EXPECT_LT(out.size(), full.size() / 4);

  // In 16 colours a change too small to reach another colour sends nothing.
  TerminalRenderer ansi(ColorMode::kAnsi16, {80, 25});
  TerminalModel ansi_model(80, 25);
  Render(ansi, ansi_model, a);
  CellView slight = a;
  slight.palette[7][0] = 40;
  EXPECT_EQ(Render(ansi, ansi_model, slight), "");
}

TEST(TerminalRender, BlinkHidesTheForegroundAndBlanksIgnoreIt) {
  TerminalRenderer renderer(ColorMode::kAnsi16, {80, 25});
  TerminalModel model(80, 25);
  CellView p = PagePicture(0);
  ViewCell(p, 2, 5)[0] = 'B';
  ViewCell(p, 2, 5)[1] = 0x9E;  // blinking yellow on blue
  p.blink_on = true;
  Render(renderer, model, p);
  EXPECT_EQ(model.At(2, 5).ch, U'B');
  p.blink_on = false;
  std::string out = Render(renderer, model, p);
  ExpectShows(model, p, ColorMode::kAnsi16);
  EXPECT_EQ(model.At(2, 5).ch, U' ');
  EXPECT_EQ(model.At(2, 5).bg, "44") << "bit 7 is no bright background";
  EXPECT_LT(out.size(), 20u);

  // A blank cell whose foreground changes looks the same: nothing to send.
  CellView q = p;
  ViewCell(q, 0, 0)[0] = ' ';
  Render(renderer, model, q);
  ViewCell(q, 0, 0)[1] = static_cast<uint8_t>((ViewCell(q, 0, 0)[1] & 0xF0) | 0x0C);
  EXPECT_EQ(Render(renderer, model, q), "");
}

TEST(TerminalRender, PresetRowScanShowsTheNearestWholeRow) {
  struct {
    uint8_t preset_row_scan;
    int row_offset;
  } kCases[] = {{0, 0}, {7, 0}, {8, 1}, {15, 1}};
  for (const auto& tc : kCases) {
    TerminalRenderer renderer(ColorMode::kTrueColor, {80, 25});
    TerminalModel model(80, 25);
    CellView p = PagePicture(10);
    p.preset_row_scan = tc.preset_row_scan;
    Render(renderer, model, p);
    ExpectShows(model, p, ColorMode::kTrueColor, tc.row_offset);
  }
  // Smooth scrolling from one row to the next shows as one scroll at the half-way point.
  TerminalRenderer renderer(ColorMode::kTrueColor, {80, 25});
  TerminalModel model(80, 25);
  CellView p = PagePicture(10);
  std::string full = Render(renderer, model, p);
  p.preset_row_scan = 4;
  EXPECT_EQ(Render(renderer, model, p), "");
  p.preset_row_scan = 8;
  EXPECT_LE(Render(renderer, model, p).size(), full.size() / 4);
  ExpectShows(model, p, ColorMode::kTrueColor, 1);
  CellView next = PagePicture(11);
  EXPECT_EQ(Render(renderer, model, next), "") << "row 11 is already on top";
}

TEST(TerminalRender, SmallTerminalSaysSoUntilItIsLargeEnough) {
  TerminalRenderer renderer(ColorMode::kTrueColor, {80, 25});
  TerminalModel small(70, 20);
  CellView p = PagePicture(0);
  renderer.Resize({70, 20});
  std::string out;
  renderer.Render(p, &out);
  small.Apply(out);
  std::string line;
  for (int c = 0; c < 70; ++c) AppendUtf8(line, small.At(0, c).ch);
  EXPECT_EQ(line.substr(0, 66),
            "vekview needs a terminal of at least 80 x 25 (this one is 70 x 20)");
  out.clear();
  renderer.Render(p, &out);
  EXPECT_EQ(out, "") << "the line is not sent again every frame";

  renderer.Resize({100, 30});
  TerminalModel large(100, 30);
  large.Apply("x");  // leftovers of the message are cleared
  Render(renderer, large, p);
  ExpectShows(large, p, ColorMode::kTrueColor);
  EXPECT_EQ(large.At(0, 0).ch, U' ');
  EXPECT_EQ(large.At(2, 95).ch, U' ');  // the margins beside the centred screen are blank
}

TEST(TerminalRender, CursorFollowsTheAdapterCursor) {
  TerminalRenderer renderer(ColorMode::kTrueColor, {80, 25});
  TerminalModel model(80, 25);
  CellView p = PagePicture(0);
  p.cursor_visible = true;
  p.cursor_row = 12;
  p.cursor_column = 40;
  Render(renderer, model, p);
  EXPECT_TRUE(model.cursor_visible());
  EXPECT_EQ(model.cursor_row(), 12);
  EXPECT_EQ(model.cursor_column(), 40);
  ViewCell(p, 0, 0)[0] = 'q';
  Render(renderer, model, p);
  EXPECT_EQ(model.cursor_row(), 12) << "drawing leaves the cursor where the adapter has it";
  EXPECT_EQ(model.cursor_column(), 40);
  p.cursor_visible = false;
  Render(renderer, model, p);
  EXPECT_FALSE(model.cursor_visible());
}

TEST(TerminalRender, RowsAboveTheCursorStayOnTheNormalScreen) {
  CellView p = PagePicture(0);
  for (size_t i = 0; i < p.cells.size(); i += 2) p.cells[i] = ' ', p.cells[i + 1] = 0x07;
  ViewCell(p, 0, 0)[0] = 'H';
  ViewCell(p, 0, 1)[0] = 'i';
  for (int c = 0; c < 80; ++c) ViewCell(p, 1, c)[1] = 0x1F;
  ViewCell(p, 1, 0)[0] = 'X';
  ViewCell(p, 2, 0)[0] = 'Z';  // the cursor row itself is left to the shell
  p.cursor_row = 2;
  std::string out;
  AppendRowsAboveCursor(p, ColorMode::kAnsi16, &out);
  std::string row1 = "\x1b[97;44mX" + std::string(79, ' ') + "\x1b[0m\r\n";
  EXPECT_EQ(out, "\x1b[37;40mHi\x1b[0m\r\n" + row1);

  p.cursor_row = 0;
  out.clear();
  AppendRowsAboveCursor(p, ColorMode::kAnsi16, &out);
  EXPECT_EQ(out, "");
}

}  // namespace
