#include "platform/bios.h"

#include <cstring>

#include "platform/text_page.h"
#include "platform/vga.h"
#include "platform/vga_font.h"

namespace {

int text_cell_width_px = 9;

}  // namespace

uint8_t BiosGetVideoMode() { return Vga.video_mode; }

void BiosSetVideoMode(uint8_t mode) {
  Vga.video_mode = mode;
  // The mode set blanks the whole display memory in light grey on black; the extended
  // page starts again at its first size.
  if (TextPageExtended()) TextPageClear();
  for (uint32_t offset = 0; offset < DisplayMemoryBytes(); offset += 2) PokeCell(offset, 0x20, 0x07);
  VgaResetRegisters();
  if (text_cell_width_px == 8) {
    Vga.seq[kSeqClockingMode] |= 0x01;
    Vga.attr[kAttrHorizontalPanning] = 0x00;  // no panning in 8-dot cells
  }
  BiosLoadRomFont(0);
  BiosSetCursorPosition(0, 0);
}

void BiosSetTextCellWidth(int dots) {
  text_cell_width_px = dots == 8 ? 8 : 9;
}

int BiosTextCellWidth() {
  return text_cell_width_px;
}

void BiosLoadUserFont(int map, int first, int count, int bytes_per_glyph, const uint8_t* glyphs) {
  if (bytes_per_glyph < 1 || bytes_per_glyph > kGlyphBytes || first < 0 || count < 0) return;
  const uint32_t base = VgaFontMapOffset(map);
  for (int i = 0; i < count && first + i < 256; ++i)
    std::memcpy(Vga.font + base + static_cast<uint32_t>(first + i) * kGlyphBytes,
                glyphs + static_cast<size_t>(i) * static_cast<size_t>(bytes_per_glyph),
                static_cast<size_t>(bytes_per_glyph));
  ++Vga.font_generation;
  Vga.rom_font = false;
}

void BiosLoadRomFont(int map) {
  const uint8_t(*rom)[16] = VgaCellWidth_px() == 9 ? kVgaFont9Dot : kVgaFont8Dot;
  const uint32_t base = VgaFontMapOffset(map);
  std::memset(Vga.font + base, 0, 256 * kGlyphBytes);
  BiosLoadUserFont(map, 0, 256, 16, &rom[0][0]);
  Vga.rom_font = map == 0;
}

void BiosSetCharacterMaps(uint8_t select) {
  Vga.seq[kSeqCharMapSelect] = select;
}

void BiosSetCursorShape(uint8_t start_line, uint8_t end_line) {
  Vga.crtc[kCrtcCursorStart] = start_line;
  Vga.crtc[kCrtcCursorEnd] = end_line;
}

void BiosSetCursorPosition(uint8_t column, uint8_t row) {
  uint16_t address = static_cast<uint16_t>(row * kTextColumns + column);
  Vga.crtc[kCrtcCursorHigh] = static_cast<uint8_t>(address >> 8);
  Vga.crtc[kCrtcCursorLow] = static_cast<uint8_t>(address & 0xFF);
}

void BiosGetCursorPosition(uint8_t* column, uint8_t* row) {
  const uint16_t address =
      static_cast<uint16_t>(Vga.crtc[kCrtcCursorHigh] << 8 | Vga.crtc[kCrtcCursorLow]);
  *column = static_cast<uint8_t>(address % kTextColumns);
  *row = static_cast<uint8_t>(address / kTextColumns > 255 ? 255 : address / kTextColumns);
}
