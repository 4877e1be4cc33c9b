#include "screen/palette.h"

#include <cmath>

#include "platform/console.h"
#include "platform/vga.h"

const uint8_t ColorToDac[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

PaletteRecord SavedPalette;
PaletteRecord FadePalette;
PaletteRecord FadeIncrement;

namespace {

constexpr int kFadeSteps = 32;
constexpr uint32_t kFadeStepDelay_ms = 25;

void PresetFade(double red, double green, double blue) {
  for (auto& entry : FadePalette.rgb) {
    entry[0] = red;
    entry[1] = green;
    entry[2] = blue;
  }
}

}  // namespace

uint8_t DacChannelValue(double value) {
  // Nearest whole number with exact halves going to the even neighbour, whatever the
  // floating-point rounding mode happens to be.
  double whole = std::floor(value);
  double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<uint8_t>(whole);
}

void SaveTextPalette(PaletteRecord& palette) {
  for (int i = 0; i < 16; ++i) {
    PortOut(kPortDacReadIndex, ColorToDac[i]);
    for (double& channel : palette.rgb[i]) channel = PortIn(kPortDacData);
  }
}

void PresetFadeWhite() {
  PresetFade(63, 63, 63);
}
void PresetFadeBlue() {
  PresetFade(11, 22, 63);
}
void PresetFadeCyan() {
  PresetFade(0, 63, 63);
}

void ComputeFadeIncrement() {
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch)
      FadeIncrement.rgb[i][ch] = (SavedPalette.rgb[i][ch] - FadePalette.rgb[i][ch]) / kFadeSteps;
}

void FadeStep() {
  for (int i = 15; i >= 0; --i) {
    for (int ch = 0; ch < 3; ++ch) FadePalette.rgb[i][ch] += FadeIncrement.rgb[i][ch];
    PortOut(kPortDacWriteIndex, ColorToDac[i]);
    for (double channel : FadePalette.rgb[i]) PortOut(kPortDacData, DacChannelValue(channel));
  }
}

void FadeToSavedPalette() {
  ComputeFadeIncrement();
  for (int step = 0; step < kFadeSteps; ++step) {
    FadeStep();
    ConDelay(kFadeStepDelay_ms);
  }
}
