#include "platform/console.h"

#include <cstring>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "platform/text_page.h"

uint8_t TextAttr = 0x07;

namespace {

// The console's cursor is the BIOS cursor (1-based here), so whatever moves that one, a
// mode set for example, moves the console's too.
struct Cursor {
  int column = 1;
  int row = 1;
};

Cursor GetCursor() {
  uint8_t column = 0, row = 0;
  BiosGetCursorPosition(&column, &row);
  Cursor at{column + 1, row + 1};
  if (at.row > kTextRows) at.row = kTextRows;
  return at;
}

void SetCursor(const Cursor& at) {
  BiosSetCursorPosition(static_cast<uint8_t>(at.column - 1), static_cast<uint8_t>(at.row - 1));
}

uint32_t CellOffset(int column, int row) {
  return static_cast<uint32_t>(row - 1) * kRowBytes + static_cast<uint32_t>(column - 1) * 2u;
}

void ScrollWindowUp() {
  std::memmove(TextPage, TextPage + kRowBytes, (kTextRows - 1) * kRowBytes);
  for (int c = 1; c <= kTextColumns; ++c) PokeCell(CellOffset(c, kTextRows), 0x20, TextAttr);
}

void LineFeed(Cursor& at) {
  if (at.row < kTextRows) {
    ++at.row;
  } else {
    ScrollWindowUp();
  }
}

void PutChar(uint8_t ch, Cursor& at) {
  switch (ch) {
    case 0x07:  // bell
      ConSound(896);
      ConDelay(125);
      ConNoSound();
      return;
    case 0x08:  // backspace: the cursor moves left, nothing is erased
      if (at.column > 1) --at.column;
      return;
    case 0x0A:
      LineFeed(at);
      return;
    case 0x0D:
      at.column = 1;
      return;
    default:
      PokeCell(CellOffset(at.column, at.row), ch, TextAttr);
      if (++at.column > kTextColumns) {
        at.column = 1;
        LineFeed(at);
      }
  }
}

}  // namespace

void ConGotoXY(int column, int row) {
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
  SetCursor({column, row});
}

int ConWhereX() { return GetCursor().column; }
int ConWhereY() { return GetCursor().row; }

void ConClearScreen() {
  for (int r = 1; r <= kTextRows; ++r)
    for (int c = 1; c <= kTextColumns; ++c) PokeCell(CellOffset(c, r), 0x20, TextAttr);
  SetCursor({1, 1});
}

void ConClearToEndOfRow() {
  const Cursor at = GetCursor();
  for (int c = at.column; c <= kTextColumns; ++c) PokeCell(CellOffset(c, at.row), 0x20, TextAttr);
}

void ConWrite(std::string_view text) {
  Cursor at = GetCursor();
  for (char ch : text) PutChar(static_cast<uint8_t>(ch), at);
  SetCursor(at);
}

void ConWriteLn(std::string_view text) {
  Cursor at = GetCursor();
  for (char ch : text) PutChar(static_cast<uint8_t>(ch), at);
  PutChar(0x0D, at);
  PutChar(0x0A, at);
  SetCursor(at);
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
  SetCursor({1, 1});
}
