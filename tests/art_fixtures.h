// Small art files of the scene's other formats, made by the tests.
#pragma once

#include <string>

// An XBin of 80 x 2 cells with a palette and a font of 16 lines: glyph 41h ("A") is a full
// block, every other glyph blank; text colour 1 is pure red.
inline std::string XBin() {
  std::string x = "XBIN\x1a";
  auto word = [&](int v) {
    x += static_cast<char>(v & 0xFF);
    x += static_cast<char>(v >> 8);
  };
  word(80);
  word(2);
  x += '\x10';  // 16 lines a glyph
  x += '\x03';  // a palette and a font, uncompressed, blinking
  for (int i = 0; i < 16; ++i) {
    const bool red = i == 1;
    x += static_cast<char>(red ? 63 : 0);
    x += static_cast<char>(0);
    x += static_cast<char>(red ? 0 : i * 4 % 64);
  }
  for (int glyph = 0; glyph < 256; ++glyph)
    for (int line = 0; line < 16; ++line) x += static_cast<char>(glyph == 'A' ? 0xFF : 0x00);
  for (int cell = 0; cell < 160; ++cell) {
    x += 'A';
    x += '\x01';  // colour 1 on black
  }
  return x;
}
