// --export end to end: the real binary renders an art file into a PNG, and the picture,
// read back cell by cell, holds exactly the cells the viewer shows for the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "platform/vga_font.h"

namespace {

constexpr int kArtLines = 40;

// Art of the usual kind: colour changes, shades and blocks, box lines, text, blinking
// cells, a cursor move, all in CR LF lines.
std::string TallArt() {
  std::string art;
  for (int line = 0; line < kArtLines; ++line) {
    art +=
        "\x1b[0;" + std::to_string(30 + line % 8) + ";" + std::to_string(40 + (line / 8) % 8) + "m";
    for (int i = 0; i < 12; ++i) art += static_cast<char>(0xB0 + (line + i) % 3);
    art += "\x1b[1m\xDB\xDC\xDF\xDB";
    art += "\x1b[3C\xC4\xC4\xC5\xC4\xB3\xDA\xBF";
    if (line % 5 == 0) art += "\x1b[5;33m*blink*\x1b[25m";
    art += "\x1b[0;37m row " + std::to_string(line + 1) + " \x1b[1;36;45mvekview";
    art += "\r\n";
  }
  return art;
}

uint8_t Rgb8(uint8_t dac) {
  return static_cast<uint8_t>((dac << 2) | (dac >> 4));
}

bool CellLinesShow(const RgbPicture& image, int top_px, int column, uint8_t ch, uint8_t attr,
                   const uint8_t palette[16][3], int first_line, int end_line) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  for (int y = first_line; y < end_line; ++y) {
    // Whether the picture from pixel row top_px shows lines first_line..end_line - 1 of the
    // cell at `column`: each dot in the foreground where the VGA font sets it (the 9th repeating
    // the 8th for the line-drawing glyphs), else in the background; blinking cells in their shown
    // phase.
    for (int x = 0; x < 9; ++x) {
      const uint8_t bits = kVgaFont9Dot[ch][y];
      const bool dot =
          x < 8 ? ((bits >> (7 - x)) & 1) != 0 : (ch >= 0xC0 && ch <= 0xDF && (bits & 1) != 0);
      const int colour = dot ? fg : bg;
      const size_t at =
          (static_cast<size_t>(top_px + y - first_line) * static_cast<size_t>(image.width) +
           static_cast<size_t>(column * 9 + x)) *
          3;
      for (int channel = 0; channel < 3; ++channel)
        if (image.rgb[at + static_cast<size_t>(channel)] != Rgb8(palette[colour][channel]))
          return false;
    }
  }
  return true;
}

bool CellShows(const RgbPicture& image, int row, int column, uint8_t ch, uint8_t attr,
               const uint8_t palette[16][3]) {
  return CellLinesShow(image, row * 16, column, ch, attr, palette, 0, 16);
}

class ExportE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("VekVIEW.EXB", "");
    tree_.Write("VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n");
    tree_.Write("TALL.ANS", TallArt());
    setup_.cwd = tree_.root();
    setup_.drives = "C=" + tree_.root();
  }

  // The viewer's screen after the given keys, as its JSON dump tells it.
  DumpCells ViewerScreen(const std::string& keys) {
    RunSetup view = setup_;
    view.args = {tree_.Path("TALL.ANS")};
    view.keys = keys;
    const RunResult run = RunVekview(view);
    EXPECT_EQ(run.exit_code, 125) << run.err;
    DumpCells dump;
    EXPECT_TRUE(ParseDump(run.json, &dump));
    return dump;
  }

  TempTree tree_;
  TempTree out_;
  RunSetup setup_;
};

TEST_F(ExportE2E, PictureHoldsTheCellsTheViewerShows) {
  const std::string png = out_.Path("tall.png");
  RunSetup exporting = setup_;
  exporting.automation = false;
  exporting.args = {"--export=" + png, tree_.Path("TALL.ANS")};
  const RunResult run = RunVekview(exporting);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  RgbPicture image;
  ASSERT_TRUE(ReadRgbPng(png, &image));
  // The art's whole height: every line of the file, and not the empty row after the last.
  EXPECT_EQ(image.width, 720);
  EXPECT_EQ(image.height, kArtLines * 16);

  // The top of the art as the viewer rests after its intro run, then the bottom after End.
  for (const char* keys : {"wait=5000", "wait=5000,End,wait=500"}) {
    const DumpCells screen = ViewerScreen(keys);
    ASSERT_EQ(screen.cells.size(), 25u * 80u * 2u);
    int wrong = 0;
    int compared = 0;
    for (int r = 0; r < 25; ++r) {
      const int row = screen.start_row + r;
      if (row >= kArtLines) break;
      for (int c = 0; c < 80; ++c) {
        const size_t at = (static_cast<size_t>(r) * 80 + static_cast<size_t>(c)) * 2;
        ++compared;
        if (!CellShows(image, row, c, screen.cells[at], screen.cells[at + 1], screen.palette)) {
          if (++wrong <= 5)
            ADD_FAILURE() << keys << ": cell at row " << row + 1 << ", column " << c + 1;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << keys;
    EXPECT_GE(compared, 24 * 80) << keys;
  }
  EXPECT_GT(ViewerScreen("wait=5000,End,wait=500").start_row, 0);
}

TEST_F(ExportE2E, EightDotCellsAndBadTargets) {
  const std::string png = out_.Path("narrow.png");
  RunSetup exporting = setup_;
  exporting.automation = false;
  exporting.args = {"--export=" + png, "--cell-width=8", tree_.Path("TALL.ANS")};
  RunResult run = RunVekview(exporting);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  RgbPicture image;
  ASSERT_TRUE(ReadRgbPng(png, &image));
  EXPECT_EQ(image.width, 640);

  out_.Link("/dev/full", "full.png");
  struct {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  } kCases[] = {
      {{"--export=" + out_.Path("none/x.png"), tree_.Path("TALL.ANS")}, 2, "cannot write"},
      {{"--export=" + out_.Path("x.png"), tree_.Path("MISSING.ANS")},
       2,
       "cannot read the art file"},
      {{"--export=" + out_.Path("x.png"), tree_.root()}, 2, "not a regular file"},
      {{"--export=" + out_.Path("x.png")}, 2, "exactly one art file"},
      // The disk fills in the middle of the picture: the words every output uses.
      {{"--export=" + out_.Path("full.png"), tree_.Path("TALL.ANS")},
       2,
       ": No space left on device"},
  };
  for (const auto& c : kCases) {
    RunSetup bad = setup_;
    bad.automation = false;
    bad.args = c.args;
    run = RunVekview(bad);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[0];
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// Smooth scrolling in the picture itself: at scroll position 7 a PNG dump hides the 7 top
// pixel rows of the first text row, and the 26th row shows its 7 top lines at the bottom.
TEST_F(ExportE2E, PngDumpAtScrollPositionSevenHidesSevenPixelRows) {
  // From rest near the top: Down, stopped at position 9, then two single pixel rows up.
  const std::string keys = "wait=5000,Down,wait=45,Space,wait=100,Up,wait=100,Up,wait=500";
  const DumpCells screen = ViewerScreen(keys);
  RunSetup view = setup_;
  view.automation = false;
  const std::string png = out_.Path("seven.png");
  view.args = {"--display=headless", "--keys=" + keys, "--dump=" + png, tree_.Path("TALL.ANS")};
  ASSERT_EQ(RunVekview(view).exit_code, 125);
  RgbPicture image;
  ASSERT_TRUE(ReadRgbPng(png, &image));
  ASSERT_EQ(image.height, 400);
  ASSERT_EQ(screen.preset_row_scan, 7);
  ASSERT_EQ(screen.start_row, 0);
  // The dump shows blinking cells in whichever phase the moment had: their foreground, or
  // the background in its place.
  auto shows = [&](int top_px, int c, size_t at, int first_line, int end_line) {
    const uint8_t ch = screen.cells[at];
    const uint8_t attr = screen.cells[at + 1];
    const uint8_t hidden = static_cast<uint8_t>((attr & 0xF0) | ((attr >> 4) & 0x07));
    return CellLinesShow(image, top_px, c, ch, attr, screen.palette, first_line, end_line) ||
           ((attr & 0x80) != 0 &&
            CellLinesShow(image, top_px, c, ch, hidden, screen.palette, first_line, end_line));
  };
  int wrong = 0;
  for (int c = 0; c < 80; ++c) {
    // Lines 7..15 of row 1 at the top, then row 2 from its first line.
    wrong += !shows(0, c, static_cast<size_t>(c) * 2, 7, 16);
    wrong += !shows(9, c, (80 + static_cast<size_t>(c)) * 2, 0, 16);
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
