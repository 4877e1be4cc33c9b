// The colour text memory as the program addresses it: segment B800h, 65536 byte offsets.
// Row r (from 1) starts at offset (r - 1) * 160; a cell is the glyph byte then the attribute byte.
// Only the first 32768 bytes are display memory (rows 1 to 204 and 64 cells of row 205).
//
// On the extended machine (see platform/vga.h) the page is display memory as a whole and
// as large as what is written into it: a store beyond its end makes it grow (in powers of
// two, up to kMaxTextPageBytes), so a tall picture never wraps into its own top. Offsets
// below 0 wrap at the page's size on both machines, which the DOS rules rely on (a cursor
// restored before it was saved, the header sliding up off the screen).
#pragma once

#include <cstdint>

// The text mode's screen as the adapter shows it: 25 rows of 80 columns, each row 160
// bytes of the page.
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

inline constexpr uint32_t kTextPageBytes = 65536;
inline constexpr uint32_t kDisplayMemoryBytes = 32768;
inline constexpr uint32_t kRowBytes = kTextColumns * 2;
// The extended machine's largest page: 16 M cells, as many as the 24 bits of its start
// address reach, and more than the cells of the largest file the viewer reads.
inline constexpr uint32_t kMaxTextPageBytes = 32u << 20;

// The page's bytes. The pointer and the mask change only when the extended page grows
// or is cleared; nothing may keep them across a store.
extern uint8_t* TextPage;
extern uint32_t TextPageMask;  // the page's size - 1

uint32_t TextPageBytes();
// The bytes of the page the adapter shows: 32 KB, or the whole extended page.
uint32_t DisplayMemoryBytes();

// The page of the VGA (fixed, 64 KB, 32 KB of it shown) or of the extended machine.
// Zeroes it.
void TextPageUseExtended(bool extended);
bool TextPageExtended();
// Every byte 0; the extended page shrinks back to 64 KB.
void TextPageClear();
// A store at offset (at least 0, at or past the end) may go ahead: the VGA's page wraps,
// the extended page grows to hold it. False when the extended page cannot grow that far:
// the store is dropped.
bool TextPageRoomFor(int64_t offset);

// Stores one cell.
inline void PokeCell(int64_t offset, uint8_t glyph, uint8_t attr) {
  if (offset >= 0 && static_cast<uint64_t>(offset) + 2 > static_cast<uint64_t>(TextPageMask) + 1 &&
      !TextPageRoomFor(offset))
    return;
  const uint32_t at = static_cast<uint32_t>(offset);
  TextPage[at & TextPageMask] = glyph;
  TextPage[(at + 1) & TextPageMask] = attr;
}

// The rows of a screen at first_offset (row_bytes apart) moved up one row, the top one
// lost, the bottom one blanks in attr: how a terminal scrolls.
void TextPageScrollUp(int64_t first_offset, int64_t row_bytes, int rows, uint8_t attr);

// The byte at an offset as the adapter reads display memory: 0 past its end.
inline uint8_t DisplayByte(uint64_t offset) {
  return offset < DisplayMemoryBytes() ? TextPage[offset] : 0;
}
