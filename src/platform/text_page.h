// The colour text memory as the program addresses it: segment B800h, 65536 byte offsets.
// Row r (from 1) starts at offset (r - 1) * 160; a cell is the glyph byte then the attribute byte.
// Only the first 32768 bytes are display memory (rows 1 to 204 and 64 cells of row 205).
#pragma once

#include <cstdint>

// The text mode's screen as the adapter shows it: 25 rows of 80 columns, each row 160
// bytes of the page.
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

inline constexpr uint32_t kTextPageBytes = 65536;
inline constexpr uint32_t kDisplayMemoryBytes = 32768;
inline constexpr uint32_t kRowBytes = kTextColumns * 2;

extern uint8_t TextPage[kTextPageBytes];

// Stores one cell; the offset wraps at 65536 like the segment does.
inline void PokeCell(uint32_t offset, uint8_t glyph, uint8_t attr) {
  TextPage[offset & 0xFFFFu] = glyph;
  TextPage[(offset + 1) & 0xFFFFu] = attr;
}
