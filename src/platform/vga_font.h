// The VGA BIOS's character ROM: the IBM VGA 8 x 16 font in code page 437 order,
// 16 scan lines per glyph, bit 7 of a line the leftmost dot. The tables are generated at
// build time (tools/font_table.cpp) from Debian's fonts-pc. A mode set loads it into the
// adapter's font memory, which is what the picture is drawn from.
#pragma once

#include <cstdint>

// The font as loaded for 8-dot cells (640 x 400).
extern const uint8_t kVgaFont8Dot[256][16];
// The font as loaded for 9-dot cells (720 x 400): the same glyphs except the few for which
// the BIOS loads its alternate 9 x 16 shapes (M, T, V, W and others drawn wider).
extern const uint8_t kVgaFont9Dot[256][16];

// In 9-dot cells the VGA repeats the 8th dot as the 9th for the line-drawing glyphs
// C0h..DFh, so box borders join; every other glyph gets a blank 9th dot.
inline constexpr bool RepeatsEighthDot(uint8_t ch) {
  return ch >= 0xC0 && ch <= 0xDF;
}
