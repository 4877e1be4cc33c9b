// The kitty renderer against a model of the protocol: what the terminal shows after each
// frame is the adapter's picture, pixel for pixel; a move of the display start costs a
// placement of a few dozen bytes; new pixels go out only for what changed on the screen;
// the terminal never holds more than two images; every way out leaves none.
#include "frontend/terminal/kitty_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frontend/frame_renderer.h"
#include "kitty_model.h"
#include "platform/bios.h"
#include "platform/text_page.h"
#include "platform/vga.h"
#include "screen/palette.h"

namespace {

constexpr int kContentRows = 80;  // rows of the page with something in them

// Display memory with 80 rows of varied glyphs and colours and nothing below them.
struct Page {
  uint8_t memory[kDisplayMemoryBytes] = {};

  Page() {
    for (int row = 0; row < kContentRows; ++row) {
      for (int c = 0; c < 80; ++c) {
        const bool art = (c / 8 + row) % 3 == 0;
        uint8_t* cell = memory + (row * 80 + c) * 2;
        cell[0] = static_cast<uint8_t>(art ? 0xB0 + (c + row) % 16 : 'A' + (c * 7 + row) % 26);
        cell[1] = static_cast<uint8_t>(((row + c / 10) % 8) << 4 | (c + row) % 16);
      }
    }
  }
  uint8_t* Cell(int row, int column) { return memory + (row * 80 + column) * 2; }
};

struct Look {
  int64_t time_ms = 0;
  bool blink_on = true;
  int fade_step = 0;  // 0: the power-on colours; n: each channel n steps darker
  bool cursor = false;
  int cursor_row = 0;  // in rows of the page
  int cursor_column = 0;
  bool cursor_blink_on = true;
  int cell_width_px = 9;
};

// What the adapter shows from the start row and preset row scan, as the cell view gives
// it; the page is the display memory the renderer reads.
CellView View(const Page& page, int start_row, int preset_row_scan, const Look& look) {
  VgaResetRegisters();
  std::memcpy(TextPage, page.memory, sizeof page.memory);
  CellView v;
  v.start_address = static_cast<uint16_t>(start_row * 80);
  v.preset_row_scan = static_cast<uint8_t>(preset_row_scan);
  ReadDisplayCells(v.start_address, 26, 81, 80, v.cells.data());
  v.cell_width_px = look.cell_width_px;
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch) {
      const int value = Vga.dac[VgaColorDacIndex(static_cast<uint8_t>(i))][ch] - look.fade_step;
      v.palette[i][ch] = static_cast<uint8_t>(value > 0 ? value : 0);
    }
  v.blink_on = look.blink_on;
  v.cursor_visible = look.cursor;
  v.cursor_row = look.cursor_row - start_row;
  v.cursor_column = look.cursor_column;
  v.cursor_blink_on = look.cursor_blink_on;
  v.cursor_start_line = 13;
  v.cursor_end_line = 15;
  v.time_us = look.time_ms * 1000;
  return v;
}

// The single placement the model shows, cropped from its image, as RGB; checks that it
// covers the 80 x 25 cells at the screen's place.
std::vector<uint8_t> Shown(const KittyModel& model, int origin_row, int origin_column) {
  EXPECT_EQ(model.placements.size(), 1u) << "one placement on the screen";
  if (model.placements.size() != 1) return {};
  const auto& [key, p] = *model.placements.begin();
  EXPECT_EQ(p.row, origin_row);
  EXPECT_EQ(p.column, origin_column);
  EXPECT_EQ(p.columns, 80);
  EXPECT_EQ(p.rows, 25);
  const ModelImage& image = model.images.at(key.first);
  std::vector<uint8_t> rgb;
  for (int y = 0; y < p.height_px; ++y) {
    const uint8_t* line =
        image.rgb.data() + (static_cast<size_t>(p.y_px + y) * image.width_px + p.x_px) * 3;
    rgb.insert(rgb.end(), line, line + static_cast<size_t>(p.width_px) * 3);
  }
  return rgb;
}

std::vector<uint8_t> Expected(const CellView& view) {
  FrameImage frame;
  RenderCellView(view, &frame);
  std::vector<uint8_t> rgb(frame.pixels.size() * 3);
  uint8_t* out = rgb.data();
  for (uint8_t colour : frame.pixels) {
    std::memcpy(out, frame.palette_rgb[colour], 3);
    out += 3;
  }
  return rgb;
}

size_t DifferentPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return SIZE_MAX;
  size_t count = 0;
  for (size_t i = 0; i < a.size(); i += 3) count += std::memcmp(&a[i], &b[i], 3) != 0;
  return count;
}

enum class Sent { kNewPixels, kPlacementOnly, kNothing, kAny };

TEST(KittyRenderer, EachFrameShowsThePictureAndMovesCostAPlacement) {
  Page page;
  KittyRenderer renderer({80, 25});
  KittyModel model;
  struct Step {
    const char* what;
    int start_row;
    int preset_row_scan;
    Look look;
    Sent sent;
    void (*change)(Page*);
  };
  const Step kSteps[] = {
      {"first picture at rest", 0, 0, {0}, Sent::kNewPixels, nullptr},
      {"nothing changed", 0, 0, {14}, Sent::kNothing, nullptr},
      {"a fade step at rest", 0, 0, {28, true, 5}, Sent::kNewPixels, nullptr},
      {"the view starts to move", 1, 0, {1500, true, 5}, Sent::kNewPixels, nullptr},
      {"one pixel row", 1, 1, {1514, true, 5}, Sent::kPlacementOnly, nullptr},
      {"last scan line", 3, 15, {1528, true, 5}, Sent::kPlacementOnly, nullptr},
      {"a long way down", 40, 7, {1542, true, 5}, Sent::kPlacementOnly, nullptr},
      {"back to the top", 0, 1, {1556, true, 5}, Sent::kPlacementOnly, nullptr},
      {"the last rows with art", 55, 0, {1570, true, 5}, Sent::kPlacementOnly, nullptr},
      {"below the art", 70, 9, {1584, true, 5}, Sent::kAny, nullptr},
      {"a blinking cell comes into view",
       20,
       4,
       {1598, true, 5},
       Sent::kNewPixels,
       [](Page* p) { p->Cell(30, 5)[1] |= 0x80; }},
      {"blink phase turns", 20, 4, {1612, false, 5}, Sent::kNewPixels, nullptr},
      {"and back: the other phase is still there",
       20,
       4,
       {1626, true, 5},
       Sent::kPlacementOnly,
       nullptr},
      {"and again, while moving", 21, 4, {1640, false, 5}, Sent::kPlacementOnly, nullptr},
      {"a cell of the screen changes",
       21,
       4,
       {1654, false, 5},
       Sent::kNewPixels,
       [](Page* p) { p->Cell(35, 70)[0] = '#'; }},
      {"a cell below the screen changes",
       21,
       4,
       {1668, false, 5},
       Sent::kAny,
       [](Page* p) { p->Cell(60, 1)[0] = '#'; }},
      {"the cursor shows", 21, 4, {1682, false, 5, true, 30, 12}, Sent::kNewPixels, nullptr},
      {"the cursor moves", 21, 4, {1696, false, 5, true, 31, 12}, Sent::kNewPixels, nullptr},
      {"the cursor blinks off",
       21,
       4,
       {1703, false, 5, true, 31, 12, false},
       Sent::kNewPixels,
       nullptr},
      {"and on: the other phase is still there",
       21,
       4,
       {1710, false, 5, true, 31, 12, true},
       Sent::kPlacementOnly,
       nullptr},
      {"a preset row scan past the last line", 10, 20, {1717, true, 5}, Sent::kNewPixels, nullptr},
      {"back to a row scan within the rows", 10, 0, {1724, true, 5}, Sent::kAny, nullptr},
      {"at rest a while, fading", 10, 0, {4000, true, 6}, Sent::kNewPixels, nullptr},
  };
  int start_row = 0;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    if (step.change != nullptr) step.change(&page);
    start_row = step.start_row;
    const CellView view = View(page, start_row, step.preset_row_scan, step.look);
    std::string out;
    renderer.Render(view, &out);
    model.Apply(out);
    const bool sent_pixels = out.find("a=t") != std::string::npos;
    switch (step.sent) {
      case Sent::kNewPixels:
        EXPECT_TRUE(sent_pixels);
        break;
      case Sent::kPlacementOnly:
        EXPECT_FALSE(sent_pixels);
        EXPECT_LE(out.size(), 100u) << out;
        EXPECT_GT(out.size(), 0u);
        break;
      case Sent::kNothing:
        EXPECT_EQ(out, "");
        break;
      case Sent::kAny:
        break;
    }
    EXPECT_FALSE(model.loading);
    EXPECT_EQ(model.failed_loads, 0);
    EXPECT_LE(model.images.size(), 2u) << "images the terminal no longer needs are deleted";
    EXPECT_EQ(DifferentPixels(Shown(model, 0, 0), Expected(view)), 0u);
  }
  // The page image of the moving view holds the art's rows, not the blank memory below.
  bool page_image = false;
  for (const auto& [id, image] : model.images) {
    EXPECT_LE(image.height_px, 205 * 16);
    page_image = page_image || image.height_px >= kContentRows * 16;
  }
  EXPECT_FALSE(page_image) << "at rest only a screen is kept";
}

// The largest difference of a channel between two RGB pictures of one size.
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return 256;
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

// One DAC step on the 0..255 scale a terminal composes in (255 / 63, a little over 4).
constexpr int kOneDacStep = 4;

// A fade, as the program runs it on the adapter (its colours saved, a flat colour preset,
// 32 steps back): each step the terminal shows is the picture the headless dump holds at
// that step, within one DAC step, and after the first step it costs an overlay's opacity,
// never the picture again. Any other change of the colours goes out as pixels.
TEST(KittyRenderer, AFadeIsAnOverlayOverThePictureWithinOneDacStep) {
  struct {
    const char* what;
    void (*preset)();
    bool new_cells;  // the page is drawn anew as the fade starts, as the viewer does
  } kCases[] = {
      {"from white, over the same cells", PresetFadeWhite, false},
      {"from blue, over cells drawn as it starts", PresetFadeBlue, true},
      {"from cyan, over cells drawn as it starts", PresetFadeCyan, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Page page;
    BiosSetVideoMode(3);  // the registers and the ROM font
    Vga.crtc[kCrtcCursorStart] = 0x20;  // no cursor
    std::memcpy(TextPage, page.memory, sizeof page.memory);
    KittyRenderer renderer({80, 25});
    KittyModel model;
    int64_t time_us = 0;
    std::string out;
    renderer.Render(CaptureCellView(time_us), &out);
    model.Apply(out);

    SaveTextPalette(SavedPalette);
    c.preset();
    if (c.new_cells)
      for (int row = 0; row < 25; ++row) page.Cell(row, row)[0] = '*';
    std::memcpy(TextPage, page.memory, sizeof page.memory);
    ComputeFadeIncrement();
    for (int step = 1; step <= 32; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      FadeStep();
      time_us += 25000;
      const CellView view = CaptureCellView(time_us);
      out.clear();
      renderer.Render(view, &out);
      model.Apply(out);
      EXPECT_LE(LargestDifference(model.Composite(720, 400), Expected(view)), kOneDacStep);
      EXPECT_LE(model.images.size(), 3u) << "two images and the overlay at most";
      const bool picture_sent = out.find("f=100") != std::string::npos;
      if (step == 1) {
        EXPECT_EQ(picture_sent, c.new_cells) << "new cells are drawn in the picture's colours";
      } else {
        EXPECT_FALSE(picture_sent);
        EXPECT_LE(out.size(), 200u) << out;
      }
    }
    // At its end the DAC holds the picture's own colours: the overlay is gone, and the
    // picture is the dump's, pixel for pixel.
    EXPECT_EQ(model.placements.size(), 1u);
    EXPECT_EQ(DifferentPixels(Shown(model, 0, 0), Expected(CaptureCellView(time_us))), 0u);
  }
}

TEST(KittyRenderer, AChangeOfColoursThatIsNoFadeGoesOutAsPixels) {
  struct {
    const char* what;
    void (*change)(int step);
  } kCases[] = {
      {"one colour changes", [](int step) {
         PortOut(kPortDacWriteIndex, ColorToDac[4]);
         for (int ch = 0; ch < 3; ++ch) PortOut(kPortDacData, static_cast<uint8_t>(step * 7 % 64));
       }},
      {"fifteen colours fade, white stays", [](int) {
         FadeStep();
         PortOut(kPortDacWriteIndex, ColorToDac[15]);
         for (int ch = 0; ch < 3; ++ch) PortOut(kPortDacData, 63);
       }},
      {"each colour darker by the same amount", [](int step) {
         for (int i = 0; i < 16; ++i) {
           PortOut(kPortDacWriteIndex, ColorToDac[i]);
           for (int ch = 0; ch < 3; ++ch)
             PortOut(kPortDacData, static_cast<uint8_t>(std::max(0, static_cast<int>(SavedPalette.rgb[i][ch]) - 3 * step)));
         }
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Page page;
    BiosSetVideoMode(3);  // the registers and the ROM font
    Vga.crtc[kCrtcCursorStart] = 0x20;
    std::memcpy(TextPage, page.memory, sizeof page.memory);
    KittyRenderer renderer({80, 25});
    KittyModel model;
    std::string out;
    renderer.Render(CaptureCellView(0), &out);
    model.Apply(out);
    SaveTextPalette(SavedPalette);
    PresetFadeCyan();
    ComputeFadeIncrement();
    for (int step = 1; step <= 8; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      c.change(step);
      const CellView view = CaptureCellView(step * 25000);
      out.clear();
      renderer.Render(view, &out);
      model.Apply(out);
      EXPECT_NE(out.find("f=100"), std::string::npos) << "the picture is sent";
      EXPECT_EQ(DifferentPixels(Shown(model, 0, 0), Expected(view)), 0u);
    }
  }
}

TEST(KittyRenderer, ALongBrowseKeepsAtMostTwoImages) {
  Page page;
  KittyRenderer renderer({80, 25});
  KittyModel model;
  std::mt19937 random(12);
  int row = 0, scan = 0;
  size_t placement_bytes_max = 0;
  for (int frame = 0; frame < 600; ++frame) {
    Look look;
    look.time_ms = frame * 14;
    look.blink_on = (frame / 16) % 2 == 0;
    const int what = static_cast<int>(random() % 20);
    if (what < 14) {
      row = static_cast<int>(random() % 60);
      scan = static_cast<int>(random() % 16);
    }
    if (what == 14) page.Cell(row + 3, 7)[1] ^= 0x80;
    if (what == 15) page.Cell(row + 5, 9)[0]++;
    if (what == 16) look.fade_step = static_cast<int>(random() % 60);
    look.cell_width_px = 8;
    const CellView view = View(page, row, scan, look);
    std::string out;
    renderer.Render(view, &out);
    model.Apply(out);
    ASSERT_LE(model.images.size(), 2u) << "frame " << frame;
    if (out.find("a=t") == std::string::npos && out.size() > placement_bytes_max)
      placement_bytes_max = out.size();
    if (frame % 50 == 0) {
      FrameImage expected;
      RenderCellView(view, &expected);
      std::vector<uint8_t> rgb;
      for (uint8_t colour : expected.pixels)
        rgb.insert(rgb.end(), expected.palette_rgb[colour], expected.palette_rgb[colour] + 3);
      ASSERT_EQ(DifferentPixels(Shown(model, 0, 0), rgb), 0u) << "frame " << frame;
    }
  }
  EXPECT_LE(placement_bytes_max, 100u);
}

TEST(KittyRenderer, ResizeMovesThePictureAndTooSmallSaysSo) {
  Page page;
  KittyRenderer renderer({80, 25});
  KittyModel model;
  const CellView view = View(page, 5, 3, {});
  std::string out;
  renderer.Render(view, &out);
  model.Apply(out);

  renderer.Resize({100, 40});  // the screen's top-left cell is now row 7, column 10
  out.clear();
  renderer.Render(view, &out);
  model.Apply(out);
  EXPECT_EQ(DifferentPixels(Shown(model, 7, 10), Expected(view)), 0u);

  renderer.Resize({70, 20});
  out.clear();
  renderer.Render(view, &out);
  model.Apply(out);
  EXPECT_TRUE(model.placements.empty());
  EXPECT_TRUE(model.images.empty());
  EXPECT_NE(model.text.find("vekview needs a terminal of at least 80 x 25"), std::string::npos)
      << model.text;

  renderer.Resize({80, 25});
  out.clear();
  renderer.Render(view, &out);
  model.Apply(out);
  EXPECT_EQ(DifferentPixels(Shown(model, 0, 0), Expected(view)), 0u);
  EXPECT_EQ(model.text, "") << "the message is cleared";
}

TEST(KittyRenderer, AfterASuspendEverythingIsSentAgain) {
  Page page;
  KittyRenderer renderer({80, 25});
  const CellView view = View(page, 2, 0, {});
  std::string out;
  renderer.Render(view, &out);
  // The suspend's leave sequence deleted the images; the model of the terminal after fg
  // holds none.
  KittyModel model;
  renderer.Resize({80, 25});  // as the front end tells it after fg
  out.clear();
  renderer.Render(view, &out);
  model.Apply(out);
  EXPECT_NE(out.find("a=t"), std::string::npos);
  EXPECT_EQ(DifferentPixels(Shown(model, 0, 0), Expected(view)), 0u);
}

TEST(KittyRenderer, TheLeaveSequenceDeletesEverythingEvenInTheMiddleOfAChunk) {
  Page page;
  KittyRenderer renderer({80, 25});
  // Something that does not compress to one chunk: every cell differs.
  std::mt19937 random(3);
  for (uint8_t& byte : page.memory) byte = static_cast<uint8_t>(random());
  const CellView view = View(page, 0, 0, {});
  std::string out;
  renderer.Render(view, &out);
  const size_t second_chunk = out.find("\x1b_Gm=1;");
  ASSERT_NE(second_chunk, std::string::npos) << "the picture goes in chunks";
  struct {
    const char* what;
    size_t cut;  // bytes the terminal got before the signal
  } kCases[] = {
      {"all of it", out.size()},
      {"cut after a whole chunk", second_chunk},
      {"cut inside a chunk's payload", second_chunk + 100},
      {"cut inside the first chunk's keys", out.find("a=t") + 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    KittyModel model;
    model.Apply(out.substr(0, c.cut) + kKittyLeaveSequence);
    EXPECT_TRUE(model.images.empty());
    EXPECT_TRUE(model.placements.empty());
    EXPECT_FALSE(model.loading) << "no transmission left open";
  }
}

}  // namespace
