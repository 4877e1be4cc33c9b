// Colours of the text page in a terminal: the colour of each text colour (the DAC's, on
// the 0..255 scale every picture uses) sent as 24-bit colour, or the nearest colour a 256-
// or 16-colour terminal has. One rule for the terminal front end and for the text the
// export and --cat write, so the art shows in the same colours in both.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/options.h"

enum class ColorMode { kTrueColor, kPalette256, kAnsi16 };

// The mode for --colors=OPTION; auto looks at COLORTERM and TERM (either may be null).
ColorMode ChooseColorMode(ColorChoice option, const char* colorterm, const char* term);

// The terminal colour for a colour of the picture (0..255 per channel, see DacToRgb8):
// 0xRRGGBB for true colour, the xterm palette index (16..255) for 256 colours, the
// standard VGA text colour (0..15) nearest to it for 16 colours.
uint32_t TermColor(ColorMode mode, const uint8_t rgb[3]);

// Appends the SGR parameters (no CSI, no final m) that select the colour.
void AppendSgrColor(std::string* out, ColorMode mode, uint32_t color, bool background);
