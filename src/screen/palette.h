// The 16 text colours in the DAC and the flash-and-fade that brings each screen in: save
// the colours, preset a flat colour, draw, then fade back in 32 steps of 25 ms.
#pragma once

#include <cstdint>

// The DAC register that shows each text colour 0..15 (through the attribute palette).
extern const uint8_t ColorToDac[16];

// Red, green and blue of each text colour on the DAC's 0..63 scale. Every value a fade
// produces is a multiple of 1/32, which doubles hold exactly.
struct PaletteRecord {
  double rgb[16][3] = {};
};

extern PaletteRecord SavedPalette;   // the colours a fade ends on
extern PaletteRecord FadePalette;    // the working colours, preset flat and then faded
extern PaletteRecord FadeIncrement;  // the change of every channel per step

// Reads the DAC registers of text colours 0..15 into the record.
void SaveTextPalette(PaletteRecord& palette);

// The presets change FadePalette only; the DAC keeps its colours until the first step.
void PresetFadeWhite();  // (63, 63, 63)
void PresetFadeBlue();   // (11, 22, 63)
void PresetFadeCyan();   // (0, 63, 63)

// 32 steps from FadePalette to SavedPalette, 25 ms apart; returns when the DAC holds the
// saved colours.
void FadeToSavedPalette();

// The fade in its parts, as FadeToSavedPalette runs them.
// FadeIncrement := (SavedPalette - FadePalette) / 32.
void ComputeFadeIncrement();
// One step: colours 15 down to 0 move by their increment and their DAC register is written
// with each channel rounded to the nearest whole number, halves to the even one.
void FadeStep();
// Rounding of one channel as the DAC receives it.
uint8_t DacChannelValue(double value);
