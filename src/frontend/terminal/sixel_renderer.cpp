#include "frontend/terminal/sixel_renderer.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kBandLines = 6;  // a sixel is a column of six pixels

// A run of one sixel character: repeated with ! when that is shorter.
void AppendRun(char sixel, int count, std::string* out) {
  if (count >= 4) {
    *out += '!';
    AppendDecimal(out, count);
    *out += sixel;
  } else {
    out->append(static_cast<size_t>(count), sixel);
  }
}

}  // namespace

void AppendSixels(const FrameImage& frame, int width_px, int height_px, int left_px, int top_px,
                  std::string* out) {
  if (frame.width_px <= 0 || frame.height_px <= 0 || width_px <= 0 || height_px <= 0) return;
  left_px = left_px > 0 ? left_px : 0;
  top_px = top_px > 0 ? top_px : 0;
  const int total_width_px = left_px + width_px;
  const int total_height_px = top_px + height_px;
  constexpr uint8_t kUnset = 0xFF;  // a margin pixel: no colour sets it
  // The frame scaled to the target: the source column of each target pixel.
  std::vector<int> source_x(static_cast<size_t>(width_px));
  for (int x = 0; x < width_px; ++x)
    source_x[static_cast<size_t>(x)] =
        static_cast<int>(static_cast<int64_t>(x) * frame.width_px / width_px);
  std::vector<uint8_t> band(static_cast<size_t>(total_width_px) * kBandLines, kUnset);
  std::vector<uint8_t> bits(static_cast<size_t>(total_width_px));

  // DCS q with pixels that no colour sets left as they are; raster attributes: square
  // pixels, the picture's size. Then the colour registers, in percent.
  *out += "\x1bP0;1;0q\"1;1;";
  AppendDecimal(out, total_width_px);
  *out += ';';
  AppendDecimal(out, total_height_px);
  for (int i = 0; i < 16; ++i) {
    *out += '#';
    AppendDecimal(out, i);
    *out += ";2";
    for (int channel = 0; channel < 3; ++channel) {
      *out += ';';
      AppendDecimal(out, (frame.palette_rgb[i][channel] * 100 + 127) / 255);
    }
  }
  for (int top = 0; top < total_height_px; top += kBandLines) {
    const int lines = total_height_px - top < kBandLines ? total_height_px - top : kBandLines;
    bool colour_used[16] = {};
    for (int k = 0; k < kBandLines; ++k) {
      uint8_t* row = band.data() + static_cast<size_t>(k) * static_cast<size_t>(total_width_px);
      const int y = top + k;
      if (k >= lines || y < top_px) {
        std::fill(row, row + total_width_px, kUnset);
        continue;
      }
      const int sy =
          static_cast<int>(static_cast<int64_t>(y - top_px) * frame.height_px / height_px);
      const uint8_t* in =
          frame.pixels.data() + static_cast<size_t>(sy) * static_cast<size_t>(frame.width_px);
      for (int x = 0; x < width_px; ++x) {
        const auto colour = static_cast<uint8_t>(in[source_x[static_cast<size_t>(x)]] & 0x0F);
        row[left_px + x] = colour;
        colour_used[colour] = true;
      }
    }
    bool first_colour = true;
    for (int colour = 0; colour < 16; ++colour) {
      if (!colour_used[colour]) continue;
      int last = -1;  // the last column that has this colour in the band
      for (int x = 0; x < total_width_px; ++x) {
        uint8_t b = 0;
        for (int k = 0; k < lines; ++k)
          if (band[static_cast<size_t>(k) * static_cast<size_t>(total_width_px) +
                   static_cast<size_t>(x)] == colour)
            b |= static_cast<uint8_t>(1 << k);
        bits[static_cast<size_t>(x)] = b;
        if (b != 0) last = x;
      }
      if (!first_colour) *out += '$';  // back to the band's first column
      first_colour = false;
      *out += '#';
      AppendDecimal(out, colour);
      char run_sixel = 0;
      int run = 0;
      for (int x = 0; x <= last; ++x) {
        const char sixel = static_cast<char>('?' + bits[static_cast<size_t>(x)]);
        if (run > 0 && sixel != run_sixel) {
          AppendRun(run_sixel, run, out);
          run = 0;
        }
        run_sixel = sixel;
        ++run;
      }
      if (run > 0) AppendRun(run_sixel, run, out);
    }
    if (top + kBandLines < total_height_px) *out += '-';  // the next band
  }
  *out += "\x1b\\";
}

const char kSixelLeaveSequence[] = "\x1b[?80l";

SixelRenderer::SixelRenderer(ColorMode mode, const TerminalSize& size) : cells_(mode, size) {
  Resize(size);
}

void SixelRenderer::Resize(const TerminalSize& size) {
  size_ = size;
  cells_.Resize(size);
  sixels_shown_ = false;
}

bool SixelRenderer::WantsRender(const CellView& picture) const {
  return !sixels_shown_ && motion_.StillFor_us(picture) >= kRest_us && ScreenFits(size_);
}

void SixelRenderer::Render(const CellView& picture, std::string* out) {
  const bool resting = motion_.StillFor_us(picture) >= kRest_us;
  motion_.Note(picture);
  if (!resting || !ScreenFits(size_)) {
    if (sixels_shown_) {
      // The cells are drawn whole again over the picture (a full redraw clears it).
      cells_.Resize(size_);
      sixels_shown_ = false;
    }
    cells_.Render(picture, out);
    return;
  }
  // A picture that differs from the one shown only in the cursor's blink phase is not
  // sent again.
  CellView steady = picture;
  steady.cursor_blink_on = true;
  if (sixels_shown_ && !drawn_.NeedsPresent(steady)) return;
  drawn_.Shown(steady);
  FrameImage frame;
  RenderCellView(steady, &frame);
  const int origin_row = ScreenOriginRow(size_);
  const int origin_column = ScreenOriginColumn(size_);
  if (!sixels_shown_) {
    // Whatever the cells showed is cleared first, so no text stands over the picture.
    *out += "\x1b[0m\x1b[?25l\x1b[2J";
  }
  // Sixel display mode: the picture is drawn from the screen's top-left corner and never
  // scrolls it, also when it ends on the terminal's last row; the margins above and left
  // of the 80 x 25 cells are pixels the picture leaves as they are.
  *out += "\x1b[?80h";
  AppendSixels(frame, kTextColumns * size_.cell_width_px, kTextRows * size_.cell_height_px,
               origin_column * size_.cell_width_px, origin_row * size_.cell_height_px, out);
  sixels_shown_ = true;
  // The cells are drawn whole when they come back.
  cells_.Resize(size_);
}
