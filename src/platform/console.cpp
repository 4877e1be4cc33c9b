#include "platform/console.h"

#include <cstring>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "platform/text_page.h"

uint8_t TextAttr = 0x07;

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
int cursor_column = 1;
int cursor_row = 1;

void SyncHardwareCursor() {
  BiosSetCursorPosition(static_cast<uint8_t>(cursor_column - 1),
                        static_cast<uint8_t>(cursor_row - 1));
}

uint32_t CellOffset(int column, int row) {
  return static_cast<uint32_t>(row - 1) * kRowBytes + static_cast<uint32_t>(column - 1) * 2u;
}

void ScrollWindowUp() {
  std::memmove(TextPage, TextPage + kRowBytes, (kRows - 1) * kRowBytes);
  for (int c = 1; c <= kColumns; ++c) PokeCell(CellOffset(c, kRows), 0x20, TextAttr);
}

void LineFeed() {
  if (cursor_row < kRows) {
    ++cursor_row;
  } else {
    ScrollWindowUp();
  }
}

void PutChar(uint8_t ch) {
  switch (ch) {
    case 0x07:  // bell
      ConSound(896);
      ConDelay(125);
      ConNoSound();
      return;
    case 0x08:  // backspace: the cursor moves left, nothing is erased
      if (cursor_column > 1) --cursor_column;
      return;
    case 0x0A:
      LineFeed();
      return;
    case 0x0D:
      cursor_column = 1;
      return;
    default:
      PokeCell(CellOffset(cursor_column, cursor_row), ch, TextAttr);
      if (++cursor_column > kColumns) {
        cursor_column = 1;
        LineFeed();
      }
  }
}

}  // namespace

void ConGotoXY(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  cursor_column = column;
  cursor_row = row;
  SyncHardwareCursor();
}

int ConWhereX() { return cursor_column; }
int ConWhereY() { return cursor_row; }

void ConClearScreen() {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c) PokeCell(CellOffset(c, r), 0x20, TextAttr);
  cursor_column = 1;
  cursor_row = 1;
  SyncHardwareCursor();
}

void ConClearToEndOfRow() {
  for (int c = cursor_column; c <= kColumns; ++c) PokeCell(CellOffset(c, cursor_row), 0x20, TextAttr);
}

void ConWrite(std::string_view text) {
  for (char ch : text) PutChar(static_cast<uint8_t>(ch));
  SyncHardwareCursor();
}

void ConWriteLn(std::string_view text) {
  ConWrite(text);
  PutChar(0x0D);
  PutChar(0x0A);
  SyncHardwareCursor();
}

void ConTextColor(uint8_t colour) {
  TextAttr = static_cast<uint8_t>((TextAttr & 0x70) | (colour & 0x0F) | ((colour & 0x90) ? 0x80 : 0));
}

void ConTextBackground(uint8_t colour) {
  TextAttr = static_cast<uint8_t>((TextAttr & 0x8F) | ((colour & 0x07) << 4));
}

void ConDelay(uint32_t delay_ms) { ClockSleepUs(static_cast<int64_t>(delay_ms) * 1000); }

void ConSound(uint32_t frequency_hz) { SpeakerOn(frequency_hz); }

void ConNoSound() { SpeakerOff(); }

void ConReset() {
  TextAttr = 0x07;
  cursor_column = 1;
  cursor_row = 1;
}
