/*
 * Turns a picture's RGB colour into what a terminal can show, in three steps that share one
 * ColorMode. ChooseColorMode settles the mode from the option and the environment, TermColor
 * reduces a colour to a number in that mode, and AppendSgrColor writes that number as SGR
 * parameters. The number means something different in each mode, so the last two calls must be
 * given the same one.
 */
#include "frontend/term_colors.h"

#include <cstring>

#include "frontend/cell_view.h"
#include "platform/text_colors.h"
#include "platform/vga.h"

namespace {

// The 16 text colours of the VGA text mode as its BIOS loads them, on the 0..255 scale:
// the colours a 16-colour terminal is taken to have.
struct TextColors {
  uint8_t rgb[16][3] = {};
  TextColors() {
    for (int i = 0; i < 16; ++i) {
      uint8_t dac[3];
      VgaDefaultDacColor(kDefaultAttrPalette[i], dac);
      for (int channel = 0; channel < 3; ++channel) rgb[i][channel] = DacToRgb8(dac[channel]);
    }
  }
};
// Filled during static initialisation, so TermColor in 16-colour mode must not be called from
// another file's static initialiser.
const TextColors kVgaColors;

// The six levels of each channel in the xterm 6 x 6 x 6 colour cube (indices 16..231).
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Square(int v) {
  return v * v;
}

// The strict comparison leaves a tie with the lower step: 115 is 20 away from both 95 and 135 and
// gives step 1.
int NearestCubeStep(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (Square(kCubeLevels[i] - v) < Square(kCubeLevels[best] - v)) best = i;
  return best;
}

bool Contains(const char* haystack, const char* needle) {
  return haystack != nullptr && std::strstr(haystack, needle) != nullptr;
}

}  // namespace

// An explicit option wins over the environment, and a true-colour hint in either variable is
// tested before the weaker 256color match.
ColorMode ChooseColorMode(ColorChoice option, const char* colorterm, const char* term) {
  if (option == ColorChoice::kTrueColor) return ColorMode::kTrueColor;
  if (option == ColorChoice::kPalette256) return ColorMode::kPalette256;
  if (option == ColorChoice::kAnsi16) return ColorMode::kAnsi16;
  if (Contains(colorterm, "truecolor") || Contains(colorterm, "24bit") || Contains(term, "-direct"))
    return ColorMode::kTrueColor;
  if (Contains(term, "256color")) return ColorMode::kPalette256;
  // Plain xterm and screen are what most terminal emulators and multiplexers call
  // themselves, and nearly all of them show 256 colours.
  if (term != nullptr && (std::strcmp(term, "xterm") == 0 || std::strcmp(term, "screen") == 0))
    return ColorMode::kPalette256;
  return ColorMode::kAnsi16;
}

uint32_t TermColor(ColorMode mode, const uint8_t rgb[3]) {
  const int r = rgb[0];
  const int g = rgb[1];
  const int b = rgb[2];
  switch (mode) {
    case ColorMode::kTrueColor:
      return static_cast<uint32_t>(r << 16 | g << 8 | b);
    case ColorMode::kPalette256: {
      int cr = NearestCubeStep(r), cg = NearestCubeStep(g), cb = NearestCubeStep(b);
      int cube_distance =
          Square(kCubeLevels[cr] - r) + Square(kCubeLevels[cg] - g) + Square(kCubeLevels[cb] - b);
      // The grey ramp (232..255) holds 8, 18, .. 238.
      int grey = ((r + g + b) / 3 - 8 + 5) / 10;
      if (grey < 0) grey = 0;
      // White gives (255 - 8 + 5) / 10 = 25, past the end of the ramp.
      if (grey > 23) grey = 23;
      int level = 8 + 10 * grey;
      int grey_distance = Square(level - r) + Square(level - g) + Square(level - b);
      // A tie goes to the cube. For 128,128,128 the cube's 135 is 147 away in squares but grey
      // step 12 is exact, so the result is 244.
      if (grey_distance < cube_distance) return static_cast<uint32_t>(232 + grey);
      return static_cast<uint32_t>(16 + 36 * cr + 6 * cg + cb);
    }
    case ColorMode::kAnsi16: {
      uint32_t best = 0;
      // Above the largest possible distance, 3 * 255 * 255 = 195075, so entry 0 is always taken
      // first.
      int best_distance = 1 << 30;
      for (uint32_t i = 0; i < 16; ++i) {
        int distance = Square(kVgaColors.rgb[i][0] - r) + Square(kVgaColors.rgb[i][1] - g) +
                       Square(kVgaColors.rgb[i][2] - b);
        if (distance < best_distance) {
          best = i;
          best_distance = distance;
        }
      }
      return best;
    }
  }
  return 0;
}

void AppendSgrColor(std::string* out, ColorMode mode, uint32_t color, bool background) {
  switch (mode) {
    case ColorMode::kTrueColor:
      *out += background ? "48;2;" : "38;2;";
      *out += std::to_string(color >> 16 & 0xFF);
      *out += ';';
      *out += std::to_string(color >> 8 & 0xFF);
      *out += ';';
      *out += std::to_string(color & 0xFF);
      return;
    case ColorMode::kPalette256:
      *out += background ? "48;5;" : "38;5;";
      *out += std::to_string(color);
      return;
    case ColorMode::kAnsi16: {
      // The table is indexed by text colour here, which holds only while it is its own inverse, as
      // a swap of the red and blue bits is. Light red, 12, has low bits 4, which become ANSI 1,
      // giving 91 as foreground and 101 as background.
      int ansi = kAnsiToTextColor[color & 7];
      int base = color < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
      *out += std::to_string(base + ansi);
      return;
    }
  }
}
