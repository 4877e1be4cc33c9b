#include <gtest/gtest.h>

#include <string>

#include "frontend/cell_view.h"
#include "frontend/term_colors.h"
#include "platform/vga.h"

namespace {

TEST(TerminalColors, ModeFromOptionAndEnvironment) {
  struct {
    ColorChoice option;
    const char* colorterm;
    const char* term;
    ColorMode expected;
  } kCases[] = {
      {ColorChoice::kAuto, "truecolor", "xterm-256color", ColorMode::kTrueColor},
      {ColorChoice::kAuto, "24bit", "screen", ColorMode::kTrueColor},
      {ColorChoice::kAuto, nullptr, "xterm-direct", ColorMode::kTrueColor},
      {ColorChoice::kAuto, nullptr, "tmux-256color", ColorMode::kPalette256},
      {ColorChoice::kAuto, "", "xterm", ColorMode::kPalette256},
      {ColorChoice::kAuto, nullptr, "screen", ColorMode::kPalette256},
      {ColorChoice::kAuto, nullptr, "linux", ColorMode::kAnsi16},
      {ColorChoice::kAuto, nullptr, "vt100", ColorMode::kAnsi16},
      {ColorChoice::kAuto, nullptr, nullptr, ColorMode::kAnsi16},
      {ColorChoice::kAnsi16, "truecolor", "xterm-256color", ColorMode::kAnsi16},
      {ColorChoice::kPalette256, nullptr, "linux", ColorMode::kPalette256},
      {ColorChoice::kTrueColor, nullptr, "vt100", ColorMode::kTrueColor},
  };
  for (const auto& tc : kCases)
    EXPECT_EQ(ChooseColorMode(tc.option, tc.colorterm, tc.term), tc.expected)
        << static_cast<int>(tc.option) << " " << (tc.colorterm ? tc.colorterm : "-") << " "
        << (tc.term ? tc.term : "-");
}

// A DAC colour on the 0..255 scale every picture shows it on.
struct Rgb8 {
  uint8_t rgb[3];
  explicit Rgb8(const uint8_t dac[3])
      : rgb{DacToRgb8(dac[0]), DacToRgb8(dac[1]), DacToRgb8(dac[2])} {}
};

TEST(TerminalColors, DacColoursInEachMode) {
  struct {
    uint8_t dac[3];
    const char* truecolor_fg;
    const char* palette256_bg;
    const char* ansi16_fg;
    const char* ansi16_bg;
  } kCases[] = {
      {{0, 0, 0}, "38;2;0;0;0", "48;5;16", "30", "40"},
      {{63, 63, 63}, "38;2;255;255;255", "48;5;231", "97", "107"},
      {{42, 21, 0}, "38;2;170;85;0", "48;5;130", "33", "43"},      // brown
      {{0, 0, 42}, "38;2;0;0;170", "48;5;19", "34", "44"},         // blue
      {{42, 42, 42}, "38;2;170;170;170", "48;5;248", "37", "47"},  // light grey: grey ramp
      {{21, 21, 63}, "38;2;85;85;255", "48;5;63", "94", "104"},    // light blue
      {{32, 1, 0}, "38;2;130;4;0", "48;5;88", "31", "41"},         // rounding; nearest red
      {{10, 10, 10}, "38;2;40;40;40", "48;5;235", "30", "40"},     // a fade on its way out
  };
  for (const auto& tc : kCases) {
    std::string s;
    const Rgb8 colour(tc.dac);
    AppendSgrColor(&s, ColorMode::kTrueColor, TermColor(ColorMode::kTrueColor, colour.rgb), false);
    EXPECT_EQ(s, tc.truecolor_fg);
    s.clear();
    AppendSgrColor(&s, ColorMode::kPalette256, TermColor(ColorMode::kPalette256, colour.rgb), true);
    EXPECT_EQ(s, tc.palette256_bg);
    s.clear();
    AppendSgrColor(&s, ColorMode::kAnsi16, TermColor(ColorMode::kAnsi16, colour.rgb), false);
    EXPECT_EQ(s, tc.ansi16_fg);
    s.clear();
    AppendSgrColor(&s, ColorMode::kAnsi16, TermColor(ColorMode::kAnsi16, colour.rgb), true);
    EXPECT_EQ(s, tc.ansi16_bg);
  }
}

TEST(TerminalColors, PowerOnPaletteMapsByIndexInSixteenColours) {
  VgaResetRegisters();
  const char* kAnsi[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                           "90", "94", "92", "96", "91", "95", "93", "97"};
  for (int i = 0; i < 16; ++i) {
    std::string s;
    AppendSgrColor(&s, ColorMode::kAnsi16,
                   TermColor(ColorMode::kAnsi16, Rgb8(Vga.dac[VgaColorDacIndex(static_cast<uint8_t>(i))]).rgb), false);
    EXPECT_EQ(s, kAnsi[i]) << "text colour " << i;
  }
}

TEST(TerminalColors, EveryDacLevelShowsAsTheWindowShowsIt) {
  // The cell view's palette goes to the terminal as it is: one rule for every picture.
  for (int level = 0; level < 64; ++level) {
    CellView view;
    for (auto& colour : view.palette)
      for (uint8_t& channel : colour) channel = static_cast<uint8_t>(level);
    uint8_t rgb[16][3];
    ViewPaletteRgb(view, rgb);
    const uint32_t color = TermColor(ColorMode::kTrueColor, rgb[7]);
    const uint32_t window = DacToRgb8(static_cast<uint8_t>(level));
    EXPECT_EQ(color, window << 16 | window << 8 | window) << level;
  }
  const uint8_t dac_15[3] = {15, 15, 15};
  EXPECT_EQ(Rgb8(dac_15).rgb[0], 60);  // not 61, as rounding 15 * 255 / 63 would give
  EXPECT_EQ(DacToRgb8(63), 255);
  EXPECT_EQ(DacToRgb8(21), 85);
}

}  // namespace
