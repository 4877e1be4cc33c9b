// The sixel picture: decoded again, it is the adapter's picture scaled to the terminal's
// cells, in the DAC's colours, with the margins left as they were; and the sixel renderer
// draws it while the view rests and the cells while it moves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/frame_renderer.h"
#include "frontend/terminal/sixel_renderer.h"
#include "platform/vga.h"

namespace {

// A decoder of the sixels the encoder writes: raster attributes, colour registers in
// percent, colour choices, repeats, carriage returns and new lines. -1: no colour set.
struct Decoded {
  int width_px = 0, height_px = 0;
  std::vector<int> pixels;  // register numbers
  int registers[256][3] = {};
};

Decoded DecodeSixels(const std::string& text) {
  Decoded d;
  const size_t start = text.find("\x1bP");
  const size_t q = text.find('q', start);
  const size_t end = text.find("\x1b\\", q);
  EXPECT_NE(start, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  if (start == std::string::npos || end == std::string::npos) return d;
  EXPECT_EQ(text.substr(start, q - start), "\x1bP0;1;0") << "unset pixels stay as they are";
  size_t i = q + 1;
  auto number = [&]() {
    int n = 0;
    while (i < end && text[i] >= '0' && text[i] <= '9') n = n * 10 + (text[i++] - '0');
    return n;
  };
  int x = 0, band = 0, colour = 0;
  while (i < end) {
    const char c = text[i];
    if (c == '"') {
      ++i;
      const int pan = number();
      ++i;
      const int pad = number();
      EXPECT_EQ(pan, 1);
      EXPECT_EQ(pad, 1);
      ++i;
      d.width_px = number();
      ++i;
      d.height_px = number();
      d.pixels.assign(static_cast<size_t>(d.width_px * d.height_px), -1);
    } else if (c == '#') {
      ++i;
      colour = number();
      if (i < end && text[i] == ';') {
        ++i;
        EXPECT_EQ(number(), 2) << "RGB";
        for (int ch = 0; ch < 3; ++ch) {
          ++i;
          d.registers[colour][ch] = number();
        }
      }
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int count = 1;
      if (c == '!') {
        ++i;
        count = number();
      }
      const int bits = text[i++] - '?';
      for (int k = 0; k < count; ++k, ++x)
        for (int line = 0; line < 6; ++line) {
          const int y = band * 6 + line;
          if ((bits >> line) & 1) {
            EXPECT_TRUE(x < d.width_px && y < d.height_px) << "outside the raster";
            if (x < d.width_px && y < d.height_px)
              d.pixels[static_cast<size_t>(y * d.width_px + x)] = colour;
          }
        }
    } else {
      ADD_FAILURE() << "unexpected byte " << int{c};
      ++i;
    }
  }
  return d;
}

CellView Picture(int start_row, int preset_row_scan, int64_t time_ms) {
  VgaResetRegisters();
  CellView v;
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch) v.palette[i][ch] = Vga.dac[VgaColorDacIndex(static_cast<uint8_t>(i))][ch];
  v.start_address = static_cast<uint16_t>(start_row * 80);
  v.preset_row_scan = static_cast<uint8_t>(preset_row_scan);
  for (int r = 0; r < 26; ++r)
    for (int c = 0; c < 80; ++c) {
      ViewCell(v, r, c)[0] = static_cast<uint8_t>(0xB0 + (c + r + start_row) % 20);
      ViewCell(v, r, c)[1] = static_cast<uint8_t>(((r + start_row) % 8) << 4 | (c % 16));
    }
  v.time_us = time_ms * 1000;
  return v;
}

TEST(Sixel, DecodesToTheScaledPictureInTheDacColours) {
  struct {
    int width_px, height_px, left_px, top_px;
  } kCases[] = {
      {720, 400, 0, 0},    // the adapter's own size
      {720, 450, 0, 0},    // taller cells (9 x 18), the last band cut short
      {640, 325, 18, 36},  // smaller cells, inside margins
      {1440, 800, 0, 0},   // twice the size
  };
  CellView view = Picture(3, 5, 0);
  view.palette[1][2] = 40;  // a colour of the DAC's own
  FrameImage frame;
  RenderCellView(view, &frame);
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width_px) + " x " + std::to_string(c.height_px));
    std::string out;
    AppendSixels(frame, c.width_px, c.height_px, c.left_px, c.top_px, &out);
    const Decoded d = DecodeSixels(out);
    ASSERT_EQ(d.width_px, c.left_px + c.width_px);
    ASSERT_EQ(d.height_px, c.top_px + c.height_px);
    for (int i = 0; i < 16; ++i)
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(d.registers[i][ch], frame.palette_rgb[i][ch] * 100 / 255.0, 0.5);
    int wrong = 0;
    for (int y = 0; y < d.height_px; ++y)
      for (int x = 0; x < d.width_px; ++x) {
        int want = -1;
        if (x >= c.left_px && y >= c.top_px) {
          const int sx = (x - c.left_px) * frame.width_px / c.width_px;
          const int sy = (y - c.top_px) * frame.height_px / c.height_px;
          want = frame.pixels[static_cast<size_t>(sy * frame.width_px + sx)];
        }
        if (d.pixels[static_cast<size_t>(y * d.width_px + x)] != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Sixel, PictureAtRestCellsWhileMoving) {
  SixelRenderer renderer(ColorMode::kTrueColor, {80, 25, 9, 16});
  auto is_sixel = [](const std::string& out) { return out.find("\x1bP") != std::string::npos; };
  std::string out;
  renderer.Render(Picture(0, 0, 0), &out);
  EXPECT_TRUE(is_sixel(out)) << "the first picture rests";
  EXPECT_FALSE(renderer.WantsRender(Picture(0, 0, 14)));

  out.clear();
  renderer.Render(Picture(0, 3, 28), &out);
  EXPECT_FALSE(is_sixel(out)) << "moving: cells";
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "the cells are drawn whole over it";
  out.clear();
  renderer.Render(Picture(1, 0, 42), &out);
  EXPECT_FALSE(is_sixel(out));
  EXPECT_FALSE(renderer.WantsRender(Picture(1, 0, 42 + 50))) << "not at rest yet";
  EXPECT_TRUE(renderer.WantsRender(Picture(1, 0, 42 + 101))) << "at rest";
  out.clear();
  renderer.Render(Picture(1, 0, 42 + 101), &out);
  EXPECT_TRUE(is_sixel(out));
  EXPECT_FALSE(renderer.WantsRender(Picture(1, 0, 42 + 200))) << "drawn once";

  // A fade step at rest is a new picture.
  CellView faded = Picture(1, 0, 300);
  faded.palette[4][0] = 10;
  out.clear();
  renderer.Render(faded, &out);
  EXPECT_TRUE(is_sixel(out));

  // The cursor stands still in the picture: its blinking sends nothing, its shape does.
  CellView cursor = faded;
  cursor.cursor_visible = true;
  cursor.cursor_row = 5;
  cursor.cursor_column = 9;
  cursor.cursor_start_line = 13;
  cursor.cursor_end_line = 15;
  out.clear();
  renderer.Render(cursor, &out);
  EXPECT_TRUE(is_sixel(out));
  cursor.cursor_blink_on = false;
  out.clear();
  renderer.Render(cursor, &out);
  EXPECT_EQ(out, "") << "a picture a blink phase";
  cursor.cursor_blink_on = true;
  cursor.cursor_start_line = 0;
  out.clear();
  renderer.Render(cursor, &out);
  EXPECT_TRUE(is_sixel(out)) << "a new shape";

  // Too small: the cells say so.
  renderer.Resize({60, 20, 9, 16});
  EXPECT_FALSE(renderer.WantsRender(Picture(1, 0, 400)));
  out.clear();
  renderer.Render(Picture(1, 0, 400), &out);
  EXPECT_NE(out.find("vekview needs a terminal of at least 80 x 25"), std::string::npos);
}

}  // namespace
