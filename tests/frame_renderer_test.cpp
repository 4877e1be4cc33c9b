#include "frontend/frame_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/vga_font.h"

namespace {

// A page of text rows, blank (00h on black) unless a test writes cells.
struct Rows {
  std::vector<uint8_t> bytes;
  explicit Rows(int count) : bytes(static_cast<size_t>(count) * sizeof(TextRow), 0) {}
  const TextRow* data() const { return reinterpret_cast<const TextRow*>(bytes.data()); }
  int count() const { return static_cast<int>(bytes.size() / sizeof(TextRow)); }
  void Put(int row, int column, uint8_t ch, uint8_t attr) {
    bytes[(static_cast<size_t>(row) * kTextColumns + static_cast<size_t>(column)) * 2] = ch;
    bytes[(static_cast<size_t>(row) * kTextColumns + static_cast<size_t>(column)) * 2 + 1] = attr;
  }
};

constexpr uint8_t kBlackPalette[16][3] = {};

FrameImage Render(const Rows& rows, const TextLook& look, int first_line = 0,
                  int height_px = kScreenHeightPx) {
  FrameImage image;
  RenderFrame(rows.data(), rows.count(), first_line, height_px, look, kBlackPalette, &image);
  return image;
}

uint8_t Pixel(const FrameImage& image, int x, int y) {
  return image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width_px) +
                      static_cast<size_t>(x)];
}

TextLook Look(int cell_width_px) {
  TextLook look;
  look.cell_width_px = cell_width_px;
  return look;
}

// The glyphs must be the VGA's own: the control pictures, shades and blocks art is made of.
TEST(VgaFont, HoldsTheVgaShapes) {
  struct {
    uint8_t ch;
    uint8_t lines[16];
  } kCases[] = {
      {0x01, {0, 0, 0x7E, 0x81, 0xA5, 0x81, 0x81, 0xBD, 0x99, 0x81, 0x81, 0x7E, 0, 0, 0, 0}},
      {0x41, {0, 0, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0, 0}},
      {0xB0,
       {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11,
        0x44}},
      {0xB1,
       {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55,
        0xAA}},
      {0xB2,
       {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD,
        0x77}},
      {0xC4, {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0xDB,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF}},
      {0xDC, {0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0x20, {}},
      {0x00, {}},
      {0xFF, {}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(std::memcmp(kVgaFont8Dot[c.ch], c.lines, 16), 0) << "8-dot " << int{c.ch};
    EXPECT_EQ(std::memcmp(kVgaFont9Dot[c.ch], c.lines, 16), 0) << "9-dot " << int{c.ch};
  }
}

TEST(VgaFont, NineDotCellsUseTheWideAlternates) {
  const uint8_t kEightDotM[16] = {0,    0,    0xC6, 0xEE, 0xFE, 0xFE, 0xD6, 0xC6,
                                  0xC6, 0xC6, 0xC6, 0xC6, 0,    0,    0,    0};
  const uint8_t kNineDotM[16] = {0,    0,    0xC3, 0xE7, 0xFF, 0xFF, 0xDB, 0xC3,
                                 0xC3, 0xC3, 0xC3, 0xC3, 0,    0,    0,    0};
  EXPECT_EQ(std::memcmp(kVgaFont8Dot['M'], kEightDotM, 16), 0);
  EXPECT_EQ(std::memcmp(kVgaFont9Dot['M'], kNineDotM, 16), 0);
  int differing = 0;
  for (int ch = 0; ch < 256; ++ch)
    differing += std::memcmp(kVgaFont8Dot[ch], kVgaFont9Dot[ch], 16) != 0;
  EXPECT_GT(differing, 10);
  EXPECT_LT(differing, 30);  // only a handful of glyphs have a 9-dot form
}

// Every pixel of an 'A' in yellow on blue, and its neighbours untouched, in both widths.
TEST(FrameRenderer, DrawsAGlyphInItsForegroundOnItsBackground) {
  for (int width : {8, 9}) {
    Rows rows(25);
    rows.Put(1, 2, 'A', 0x1E);
    const FrameImage image = Render(rows, Look(width));
    ASSERT_EQ(image.width_px, 80 * width);
    ASSERT_EQ(image.height_px, 400);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool dot = x < 8 && ((kVgaFont8Dot['A'][y] >> (7 - x)) & 1);
        EXPECT_EQ(Pixel(image, 2 * width + x, 16 + y), dot ? 14 : 1)
            << "width " << width << " x " << x << " y " << y;
      }
      EXPECT_EQ(Pixel(image, 2 * width - 1, 16 + y), 0);
      EXPECT_EQ(Pixel(image, 3 * width, 16 + y), 0);
    }
    EXPECT_EQ(Pixel(image, 2 * width + 3, 15), 0);  // the row above
    EXPECT_EQ(Pixel(image, 2 * width + 3, 32), 0);  // the row below
  }
}

// Bright backgrounds do not exist while bit 7 blinks: background colours stay 0..7.
TEST(FrameRenderer, BackgroundTakesBitsFourToSix) {
  Rows rows(25);
  rows.Put(0, 0, ' ', 0xF0);
  rows.Put(0, 1, ' ', 0x70);
  const FrameImage image = Render(rows, Look(9));
  EXPECT_EQ(Pixel(image, 4, 4), 7);
  EXPECT_EQ(Pixel(image, 13, 4), 7);
}

TEST(FrameRenderer, NinthDotRepeatsTheEighthOnlyForLineDrawingGlyphs) {
  struct {
    uint8_t ch;
    int line;
    bool ninth_lit;
  } kCases[] = {
      {0xC4, 7, true},    // horizontal line: borders join across cells
      {0xC4, 6, false},   // ... but only where the 8th dot is set
      {0xDB, 0, true},    // full block: a solid run
      {0xDF, 3, true},    // upper half block, top half
      {0xDF, 12, false},  // ... bottom half
      {0xC0, 7, true},    // first of the range
      {0xB1, 0, false},   // medium shade ends in a set dot but is outside C0h..DFh
      {0xB2, 0, false},   // dark shade likewise
      {0xE0, 7, false},   // just past the range
  };
  for (const auto& c : kCases) {
    Rows rows(25);
    rows.Put(0, 0, c.ch, 0x4A);  // light green on red
    const FrameImage image = Render(rows, Look(9));
    EXPECT_EQ(Pixel(image, 8, c.line), c.ninth_lit ? 10 : 4)
        << std::hex << int{c.ch} << " line " << std::dec << c.line;
  }
  // With 8-dot cells the next cell starts where the 9th dot would be.
  Rows rows(25);
  rows.Put(0, 0, 0xDB, 0x0A);
  const FrameImage image = Render(rows, Look(8));
  EXPECT_EQ(image.width_px, 640);
  EXPECT_EQ(Pixel(image, 7, 0), 10);
  EXPECT_EQ(Pixel(image, 8, 0), 0);
}

TEST(FrameRenderer, BlinkingCellsShowTheirForegroundOnlyInTheOnPhase) {
  Rows rows(25);
  rows.Put(0, 0, 0xDB, 0x9F);  // blinking white on blue
  rows.Put(0, 1, 0xDB, 0x1F);  // the same, not blinking
  TextLook look = Look(9);
  look.blink_on = true;
  const FrameImage on = Render(rows, look);
  look.blink_on = false;
  const FrameImage off = Render(rows, look);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(Pixel(on, x, y), 15);
      EXPECT_EQ(Pixel(off, x, y), 1);
      EXPECT_EQ(Pixel(off, 9 + x, y), 15);
    }
  }
}

// Rows with a distinct glyph each, so any misplaced scan line shows.
Rows NumberedRows(int count) {
  Rows rows(count);
  for (int r = 0; r < count; ++r)
    for (int c = 0; c < 80; ++c)
      rows.Put(r, c, static_cast<uint8_t>(0x30 + (r + c) % 75), static_cast<uint8_t>(1 + r % 15));
  return rows;
}

TEST(FrameRenderer, PresetRowScanShiftsThePictureUpByPixelRows) {
  const Rows rows = NumberedRows(26);
  const FrameImage tall = Render(rows, Look(9), 0, 26 * 16);
  for (int preset : {0, 1, 7, 15}) {
    const FrameImage shifted = Render(rows, Look(9), preset);
    ASSERT_EQ(shifted.height_px, 400);
    const size_t line_bytes = static_cast<size_t>(tall.width_px);
    EXPECT_EQ(std::memcmp(shifted.pixels.data(),
                          tall.pixels.data() + static_cast<size_t>(preset) * line_bytes,
                          shifted.pixels.size()),
              0)
        << "preset row scan " << preset;
  }
}

// A preset above the maximum scan line makes the counter run to 31 and wrap: the first
// row shows 32 - preset blank lines in its background and then all 16 of its lines.
TEST(FrameRenderer, PresetRowScanAboveTheCellHeightWrapsTheRowCounter) {
  const Rows rows = NumberedRows(26);
  const FrameImage tall = Render(rows, Look(9), 0, 26 * 16);
  const FrameImage wrapped = Render(rows, Look(9), 20);
  const int blank_lines = 12;
  for (int y = 0; y < blank_lines; ++y)
    for (int x = 0; x < wrapped.width_px; x += 37) EXPECT_EQ(Pixel(wrapped, x, y), 0) << y;
  for (int y = blank_lines; y < 400; ++y)
    for (int x = 0; x < wrapped.width_px; x += 7)
      ASSERT_EQ(Pixel(wrapped, x, y), Pixel(tall, x, y - blank_lines)) << x << "," << y;
}

TEST(FrameRenderer, RowsPastTheSourceAreBlack) {
  Rows rows(2);
  rows.Put(1, 0, 0xDB, 0x7F);
  const FrameImage image = Render(rows, Look(9), 0, 4 * 16);
  EXPECT_EQ(Pixel(image, 0, 31), 15);
  EXPECT_EQ(Pixel(image, 0, 32), 0);
  EXPECT_EQ(Pixel(image, 0, 63), 0);
}

TEST(FrameRenderer, CursorFillsItsScanLinesInTheCellsForeground) {
  struct {
    int start_line, end_line;
    bool on;
    int column;
    int lit_lines;  // lines of the cursor cell drawn in the foreground
  } kCases[] = {
      {14, 15, true, 3, 2},                          // the underline cursor of text mode
      {0, 15, true, 3, 16},                          // the block cursor
      {6, 6, true, 3, 1},    {14, 15, false, 3, 0},  // hidden or in the off half of its blink
      {15, 14, true, 3, 0},   // start below the end: no cursor, as on the VGA
      {14, 15, true, 80, 0},  // off the right edge
  };
  for (const auto& c : kCases) {
    for (int width : {8, 9}) {
      Rows rows(25);
      for (int col = 0; col < 80; ++col) rows.Put(1, col, ' ', 0x1C);  // light red on blue
      TextLook look = Look(width);
      look.cursor_on = c.on;
      look.cursor_row = 1;
      look.cursor_column = c.column;
      look.cursor_start_line = c.start_line;
      look.cursor_end_line = c.end_line;
      const FrameImage image = Render(rows, look);
      int lit = 0;
      for (int y = 0; y < 16; ++y) {
        const int column = c.column < 80 ? c.column : 79;
        const bool in_cursor = c.lit_lines > 0 && y >= c.start_line && y <= c.end_line;
        for (int x = 0; x < width; ++x)
          EXPECT_EQ(Pixel(image, column * width + x, 16 + y), in_cursor ? 12 : 1);
        lit += Pixel(image, column * width, 16 + y) == 12;
        // Neighbouring cells and rows stay as they were.
        EXPECT_EQ(Pixel(image, (column ? column - 1 : 1) * width, 16 + y), 1);
        EXPECT_EQ(Pixel(image, column * width, y), 0);
      }
      EXPECT_EQ(lit, c.lit_lines) << "cursor " << c.start_line << ".." << c.end_line;
    }
  }
}

// The cursor follows the preset row scan with its row.
TEST(FrameRenderer, CursorMovesWithThePresetRowScan) {
  Rows rows(26);
  TextLook look = Look(9);
  look.cursor_on = true;
  look.cursor_row = 1;
  look.cursor_column = 0;
  look.cursor_start_line = 14;
  look.cursor_end_line = 15;
  for (int col = 0; col < 80; ++col) rows.Put(1, col, ' ', 0x07);
  const FrameImage image = Render(rows, look, 5);
  EXPECT_EQ(Pixel(image, 0, 16 + 14 - 5), 7);
  EXPECT_EQ(Pixel(image, 0, 16 + 15 - 5), 7);
  EXPECT_EQ(Pixel(image, 0, 16 + 13 - 5), 0);
  EXPECT_EQ(Pixel(image, 0, 16 + 16 - 5), 0);
}

TEST(FrameRenderer, DacChannelsScaleToEightBitsRepeatingTheTopBits) {
  struct {
    uint8_t dac;
    uint8_t rgb;
  } kCases[] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {21, 85}, {32, 130}, {42, 170}, {63, 255}};
  for (const auto& c : kCases) EXPECT_EQ(DacToRgb8(c.dac), c.rgb) << int{c.dac};

  // The cell view's DAC colours reach the picture by that rule.
  CellView view;
  for (int i = 0; i < 16; ++i) {
    view.palette[i][0] = static_cast<uint8_t>(i * 4);
    view.palette[i][1] = 42;
    view.palette[i][2] = 63;
  }
  FrameImage image;
  RenderCellView(view, &image);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(image.palette_rgb[i][0], DacToRgb8(static_cast<uint8_t>(i * 4)));
    EXPECT_EQ(image.palette_rgb[i][1], 170);
    EXPECT_EQ(image.palette_rgb[i][2], 255);
  }
}

}  // namespace
