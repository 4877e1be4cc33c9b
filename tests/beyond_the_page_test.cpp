// Beyond the 80 x 200 page: art as wide as its SAUCE record says, interpreted on a page of
// that width and moved sideways by the adapter's row width, start address and panning; art
// as tall as it is; every entry of a big directory; and exports of the whole page.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "browser/scroll.h"
#include "dos_test_tree.h"
#include "e2e_util.h"
#include "frontend/cell_view.h"
#include "frontend/frame_renderer.h"
#include "frontend/terminal/kitty_renderer.h"
#include "kitty_model.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/text_page.h"
#include "platform/vga.h"
#include "screen/ansi.h"

namespace {

const char kIni[] =
    "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n[SCROLLVIEW]\r\n"
    "TOPSOUND=OFF\r\nBOTTOMSOUND=OFF\r\n[BEYONDDOS]\r\nWIDEPAGEFROMSAUCE=ON\r\n"
    "WHOLELENGTHOFTALLART=ON\r\nEVERYDIRECTORYENTRY=ON\r\n";
const char kDosIni[] = "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n";

// A SAUCE record for character art of the given width and height.
std::string Sauce(int width, int height) {
  std::string r = "SAUCE00";
  r += std::string(35 + 20 + 20, ' ');
  r += "20240101";
  r += std::string(4, '\0');
  r += '\x01';
  r += '\x01';
  r += static_cast<char>(width & 0xFF);
  r += static_cast<char>(width >> 8);
  r += static_cast<char>(height & 0xFF);
  r += static_cast<char>(height >> 8);
  r += std::string(4 + 2, '\0');
  r += std::string(22, '\0');
  return "\x1a" + r;
}

// Rows of `width` cells that wrap by themselves (no line ends): each row's glyphs
// differ, so a row shifted by any cell shows.
std::string WideArt(int width, int rows) {
  std::string art;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < width; ++c) art += static_cast<char>('A' + (r * 7 + c) % 26);
  return art;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

double NumberAfter(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\": ");
  if (at == std::string::npos) return -1;
  return std::strtod(line.c_str() + at + key.size() + 4, nullptr);
}

class BeyondThePage : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("VekVIEW.EXB", "");
    tree_.Write("VekVIEW.INI", kIni);
    setup_.cwd = tree_.root();
    setup_.drives = "C=" + tree_.root();
  }
  RunResult View(const std::string& name, const std::string& keys) {
    RunSetup run = setup_;
    run.args = {name};
    run.keys = keys;
    return RunVekview(run);
  }
  TempTree tree_;
  RunSetup setup_;
};

TEST_F(BeyondThePage, AWidePageWrapsAtItsWidthAndMovesSidewaysWithBounces) {
  tree_.Write("WIDE.ANS", WideArt(160, 30) + Sauce(160, 30));
  // Right pushes the view; it runs into the right edge and bounces with a click, then Left
  // takes it back to the left edge and another click.
  const RunResult run =
      View("WIDE.ANS", "wait=5000," + Repeat("Right,wait=30,", 60) + "wait=4000," +
                           Repeat("Left,wait=30,", 60) + "wait=4000,snap,Esc");
  // The first row holds the first 80 of 160 cells: wrapped at 160, not at 80.
  ASSERT_FALSE(run.screen.empty());
  std::string first_row;
  for (int c = 0; c < 80; ++c) first_row += static_cast<char>('A' + c % 26);
  EXPECT_EQ(run.screen[0], first_row);
  int largest_side_px = 0;
  int frames_with_width = 0;
  for (const std::string& line : run.frames) {
    if (line.find("\"row_width\"") == std::string::npos) continue;
    ++frames_with_width;
    EXPECT_EQ(NumberAfter(line, "row_width"), 160);
    const int start = static_cast<int>(NumberAfter(line, "start_address"));
    const int side_px = start % 160 * 9 + static_cast<int>(NumberAfter(line, "pan_px"));
    largest_side_px = std::max(largest_side_px, side_px);
  }
  EXPECT_GT(frames_with_width, 10);
  EXPECT_EQ(largest_side_px, 80 * 9) << "the right edge: the page's last 80 columns shown";
  int clicks = 0;
  for (const std::string& line : run.frames)
    if (line.find("\"tone_hz\"") != std::string::npos) ++clicks;
  EXPECT_GE(clicks, 2) << "a click at each edge";
  // Back at the left edge, after the run.
  EXPECT_EQ(run.screen[0], first_row);
}

TEST_F(BeyondThePage, WithoutTheSectionAWideRecordIsThe80ColumnPage) {
  tree_.Write("VekVIEW.INI", kDosIni);
  tree_.Write("WIDE.ANS", WideArt(160, 30) + Sauce(160, 30));
  const RunResult run = View("WIDE.ANS", "wait=5000,snap,Esc");
  ASSERT_FALSE(run.screen.empty());
  // Wrapped at 80: the second screen row is the first file row's second half.
  std::string second_half;
  for (int c = 80; c < 160; ++c) second_half += static_cast<char>('A' + c % 26);
  EXPECT_EQ(run.screen[1], second_half);
  for (const std::string& line : run.frames) EXPECT_EQ(line.find("row_width"), std::string::npos);
}

TEST_F(BeyondThePage, AWidthTheAdapterCannotHoldIsRefusedWithOneLine) {
  tree_.Write("HUGE.ANS", WideArt(80, 3) + Sauce(65535, 3));
  const RunResult run = View("HUGE.ANS", "wait=3000,snap,Esc");
  EXPECT_NE(run.err.find("65535 columns"), std::string::npos) << run.err;
  ASSERT_FALSE(run.screen.empty());
  EXPECT_EQ(run.screen[0].substr(0, 5), "ABCDE");
}

TEST_F(BeyondThePage, TallArtScrollsToItsLastRowAndEndRestsThere) {
  std::string art;
  for (int i = 1; i <= 1300; ++i) art += "row " + std::to_string(i) + "\r\n";
  tree_.Write("TALL.ANS", art);
  RunResult run = View("TALL.ANS", "wait=6000,End,wait=500,snap,Esc");
  ASSERT_GE(run.screen.size(), 25u);
  EXPECT_EQ(Trimmed(run.screen[23]), "row 1300");
  // The intro run down and back lasts about as long as for 200 rows: a few seconds.
  double last_intro_ms = 0;
  for (const std::string& line : run.frames)
    if (line.find("start_address") != std::string::npos) {
      last_intro_ms = NumberAfter(line, "t_ms");
      if (NumberAfter(line, "start_address") == 0 && NumberAfter(line, "preset_row_scan") == 1)
        break;
    }
  EXPECT_LT(last_intro_ms, 5000);
  // The DOS program stops at row 200.
  tree_.Write("VekVIEW.INI", kDosIni);
  run = View("TALL.ANS", "wait=6000,End,wait=500,snap,Esc");
  EXPECT_EQ(Trimmed(run.screen[23]), "row 200");
}

TEST_F(BeyondThePage, ArtThatGoesUpKeepsItsLastRows) {
  // 300 rows down, then back up into the top 25 rows and on again: the cursor moves keep
  // drawing after the art was 201 rows tall.
  std::string art;
  for (int i = 1; i <= 300; ++i) art += "line " + std::to_string(i) + "\r\n";
  art += "\x1b[5;1Hup here\r\n";
  for (int i = 0; i < 3; ++i) art += "after\r\n";
  tree_.Write("UP.ANS", art);
  const RunResult run = View("UP.ANS", "wait=6000,End,wait=500,snap,Esc");
  ASSERT_GE(run.screen.size(), 25u);
  // The line ends after the move still count rows, as the viewer counts them: the last
  // screen holds line 300 a few rows above its bottom.
  bool shown = false;
  for (const std::string& row : run.screen) shown = shown || Trimmed(row) == "line 300";
  EXPECT_TRUE(shown);
  const RunResult top = View("UP.ANS", "wait=6000,Home,wait=500,snap,Esc");
  EXPECT_EQ(Trimmed(top.screen[4]), "up here");
}

TEST_F(BeyondThePage, ABigDirectoryListsEveryEntryInTheDosOrder) {
  for (int i = 0; i < 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.ANS", 999 - i);
    tree_.Write(std::string("BIG/") + name, "x");
  }
  RunSetup run = setup_;
  run.args = {"C:\\BIG\\"};
  run.keys = "wait=2500,End,wait=300,snap,Esc,Esc,wait=4000";
  RunResult result = RunVekview(run);
  // The last seven of 1,000 files and the drives: End shows the drives at the bottom.
  std::vector<std::string> names = PickerNames(result);
  EXPECT_EQ(names.back(), "C:");
  run.keys = "wait=2500,End,PgUp,PgUp,PgUp,PgUp,wait=300,snap,Esc,Esc,wait=4000";
  result = RunVekview(run);
  names = PickerNames(result);
  ASSERT_FALSE(names.empty());
  // 1000 files, ".." first: F0999.ANS stands at index 1000; four pages up from the end.
  EXPECT_EQ(names[0].substr(0, 2), "F0");
  EXPECT_GT(std::atoi(names[0].c_str() + 1), 900);
  // The DOS program takes 225 entries.
  tree_.Write("VekVIEW.INI", kDosIni);
  run.keys = "wait=2500,End,wait=300,snap,Esc,Esc,wait=4000";
  result = RunVekview(run);
  names = PickerNames(result);
  bool saw_f0223 = false;
  for (const std::string& name : names) saw_f0223 = saw_f0223 || name == "F0223.ANS";
  EXPECT_TRUE(saw_f0223) << "the 225th entry after ..: F0223.ANS";
}

struct RgbImage {
  int width = 0, height = 0;
};

bool PngSize(const std::string& path, RgbImage* image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  png_image_free(&png);
  return true;
}

TEST_F(BeyondThePage, TheExportHoldsTheWholeWideAndTallPage) {
  TempTree out;
  tree_.Write("WIDE.ANS", WideArt(160, 30) + Sauce(160, 30));
  std::string tall;
  for (int i = 1; i <= 1300; ++i) tall += "row " + std::to_string(i) + "\r\n";
  tree_.Write("TALL.ANS", tall);
  struct {
    const char* name;
    int width_px;
    int height_px;
  } kCases[] = {{"WIDE.ANS", 160 * 9, 30 * 16}, {"TALL.ANS", 80 * 9, 1300 * 16}};
  for (const auto& c : kCases) {
    RunSetup run = setup_;
    run.automation = false;
    const std::string png = out.Path(std::string(c.name) + ".png");
    run.args = {"--export=" + png, tree_.Path(c.name)};
    const RunResult result = RunVekview(run);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    RgbImage image;
    ASSERT_TRUE(PngSize(png, &image)) << c.name;
    EXPECT_EQ(image.width, c.width_px) << c.name;
    EXPECT_EQ(image.height, c.height_px) << c.name;
  }
}

// In process: ScrollTo writes the registers and the picture follows them: pixel columns
// 0, 1, 8, 9 and 80 cells of 9 dots move it by as many pixels.
TEST(BeyondThePageScroll, SidewaysPositionsMoveThePictureByTheirPixels) {
  ClockUseVirtual(true);
  MachineSetup setup;
  setup.extended = true;
  PowerOn(setup);
  AnsiSetPageColumns(160);
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 160; ++c)
      PokeCell((r * 160 + c) * 2, static_cast<uint8_t>('A' + (r * 7 + c) % 26),
               static_cast<uint8_t>(0x07 + ((c / 3) % 7 << 4)));
  PortOutWord(kPortCrtcIndex, static_cast<uint16_t>(80 << 8 | kCrtcOffset));
  ScrollTo(0, 0);
  FrameImage at_rest;
  RenderCellView(CaptureCellView(ClockNowUs()), &at_rest);
  for (int side_px : {1, 8, 9, 720}) {
    ScrollTo(0, side_px);
    const CellView view = CaptureCellView(ClockNowUs());
    EXPECT_EQ(static_cast<int>(view.start_address % 160) * 9 + view.pan_px, side_px);
    FrameImage moved;
    RenderCellView(view, &moved);
    // What shows at x came from x + side_px of a picture 160 cells wide: compare within the
    // part both show.
    for (int y = 0; y < 400; y += 23)
      for (int x = 0; x + side_px < 720; x += 11)
        ASSERT_EQ(moved.pixels[static_cast<size_t>(y) * 720 + static_cast<size_t>(x)],
                  at_rest.pixels[static_cast<size_t>(y) * 720 + static_cast<size_t>(x + side_px)])
            << side_px << " px at " << x << "," << y;
  }
  AnsiSetPageColumns(80);
}

// In kitty a sideways frame costs what a vertical one costs: a placement of the image
// already sent, within 100 bytes.
TEST(BeyondThePageScroll, KittySidewaysFramesArePlacements) {
  ClockUseVirtual(true);
  MachineSetup setup;
  setup.extended = true;
  PowerOn(setup);
  for (int r = 0; r < 60; ++r)
    for (int c = 0; c < 160; ++c)
      PokeCell((r * 160 + c) * 2, static_cast<uint8_t>('A' + (r + c) % 26), 0x1E);
  PortOutWord(kPortCrtcIndex, static_cast<uint16_t>(80 << 8 | kCrtcOffset));
  KittyRenderer kitty({80, 25});
  KittyModel model;
  size_t largest = 0;
  int64_t time_us = 0;
  for (int side_px = 0; side_px <= 720; side_px += 7) {
    ScrollTo(16, side_px);
    CellView view = CaptureCellView(ClockNowUs());
    view.time_us = time_us += 14000;
    std::string out;
    kitty.Render(view, &out);
    model.Apply(out);
    if (side_px > 0) {
      EXPECT_EQ(out.find("a=t"), std::string::npos) << "no pixels sent at " << side_px;
      largest = std::max(largest, out.size());
    }
    ASSERT_EQ(model.placements.size(), 1u);
    EXPECT_EQ(model.placements.begin()->second.x_px, side_px % 9 + side_px / 9 * 9);
  }
  EXPECT_LE(largest, 100u);
}

}  // namespace
