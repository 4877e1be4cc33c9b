#include "screen/palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/vga.h"

namespace {

class Palette : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockUseVirtual(true);
    VgaResetRegisters();
  }
};

void SetDac(int colour, uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t* reg = Vga.dac[ColorToDac[colour]];
  reg[0] = red;
  reg[1] = green;
  reg[2] = blue;
}

TEST(PaletteRounding, NearestWithHalvesToEven) {
  struct {
    double value;
    uint8_t expected;
  } kCases[] = {
      {0.0, 0},    {0.5, 0},    {1.5, 2},      {31.5, 32},     {52.5, 52},    {62.5, 62},
      {0.4375, 0}, {0.5625, 1}, {61.6875, 62}, {62.34375, 62}, {40.6875, 41}, {63.0, 63},
  };
  for (const auto& c : kCases) EXPECT_EQ(DacChannelValue(c.value), c.expected) << c.value;
}

TEST_F(Palette, SaveReadsTheRegistersOfTheTextColours) {
  SaveTextPalette(SavedPalette);
  // Brown lives in register 14h, dark grey to white in 38h..3Fh.
  EXPECT_EQ(SavedPalette.rgb[6][0], 42);
  EXPECT_EQ(SavedPalette.rgb[6][1], 21);
  EXPECT_EQ(SavedPalette.rgb[6][2], 0);
  EXPECT_EQ(SavedPalette.rgb[8][0], 21);
  for (double channel : SavedPalette.rgb[15]) EXPECT_EQ(channel, 63);
  for (double channel : SavedPalette.rgb[0]) EXPECT_EQ(channel, 0);
}

// Every step's register values for three channels of the fade's edge cases: one falling
// from 63 to 42, one rising from 0 to 42 and one whose preset equals its saved value.
TEST_F(Palette, StepsRoundEachChannelAndEndOnTheSavedColours) {
  SetDac(3, 42, 42, 63);  // cyan preset (0, 63, 63): red rises, green falls, blue stays
  SaveTextPalette(SavedPalette);
  PresetFadeCyan();
  ComputeFadeIncrement();
  std::vector<int> red, green, blue;
  for (int step = 1; step <= 32; ++step) {
    FadeStep();
    red.push_back(Vga.dac[3][0]);
    green.push_back(Vga.dac[3][1]);
    blue.push_back(Vga.dac[3][2]);
    // Colour 0 (register 0) is written last within a step, so the auto-incremented write
    // index stands just past it.
    EXPECT_EQ(Vga.dac_write_index, ColorToDac[0] + 1) << step;
  }
  const std::vector<int> kRising = {1,  3,  4,  5,  7,  8,  9,  10, 12, 13, 14, 16, 17, 18, 20, 21,
                                    22, 24, 25, 26, 28, 29, 30, 32, 33, 34, 35, 37, 38, 39, 41, 42};
  const std::vector<int> kFalling = {62, 62, 61, 60, 60, 59, 58, 58, 57, 56, 56,
                                     55, 54, 54, 53, 52, 52, 51, 51, 50, 49, 49,
                                     48, 47, 47, 46, 45, 45, 44, 43, 43, 42};
  EXPECT_EQ(red, kRising);
  EXPECT_EQ(green, kFalling);
  EXPECT_EQ(blue, std::vector<int>(32, 63));
  EXPECT_EQ(green[15], 52);  // 52.5 at step 16 and 31.5 at step 24 go to the even neighbour
  EXPECT_EQ(red[23], 32);
}

TEST_F(Palette, FadeTakes32StepsOf25MsAndRestoresTheDac) {
  SaveTextPalette(SavedPalette);
  uint8_t before[16][3];
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch) before[i][ch] = Vga.dac[ColorToDac[i]][ch];
  struct {
    void (*preset)();
    double red, green, blue;
  } kPresets[] = {
      {PresetFadeWhite, 63, 63, 63}, {PresetFadeBlue, 11, 22, 63}, {PresetFadeCyan, 0, 63, 63}};
  for (const auto& p : kPresets) {
    p.preset();
    for (const auto& entry : FadePalette.rgb) {
      EXPECT_EQ(entry[0], p.red);
      EXPECT_EQ(entry[1], p.green);
      EXPECT_EQ(entry[2], p.blue);
    }
    // The preset leaves the DAC alone.
    EXPECT_EQ(Vga.dac[ColorToDac[1]][2], 42);
    int64_t start_us = ClockNowUs();
    FadeToSavedPalette();
    EXPECT_EQ(ClockNowUs() - start_us, 32 * 25 * 1000);
    for (int i = 0; i < 16; ++i)
      for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(Vga.dac[ColorToDac[i]][ch], before[i][ch]) << i << "/" << ch;
        EXPECT_EQ(FadePalette.rgb[i][ch], SavedPalette.rgb[i][ch]);
      }
  }
}

}  // namespace
