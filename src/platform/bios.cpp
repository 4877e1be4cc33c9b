#include "platform/bios.h"

#include "platform/text_page.h"
#include "platform/vga.h"

uint8_t BiosGetVideoMode() { return Vga.video_mode; }

void BiosSetVideoMode(uint8_t mode) {
  Vga.video_mode = mode;
  // The mode set blanks the whole display memory in light grey on black.
  for (uint32_t offset = 0; offset < kDisplayMemoryBytes; offset += 2) PokeCell(offset, 0x20, 0x07);
  VgaResetRegisters();
  BiosSetCursorPosition(0, 0);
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
