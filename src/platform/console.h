// The text console: an 80 x 25 window over the top of the text page, a cursor, and the
// current text attribute that all console output uses. The ANSI interpreter and the
// colour-code writer read and change the same attribute byte.
#pragma once

#include <cstdint>
#include <string_view>

extern uint8_t TextAttr;

// Positions are (column, row), both from 1, inside the window.
void ConGotoXY(int column, int row);
int ConWhereX();
int ConWhereY();
void ConClearScreen();       // blanks in the current attribute, cursor to (1, 1)
void ConClearToEndOfRow();   // from the cursor to column 80, in the current attribute
// Writes at the cursor, wrapping at column 80 and scrolling at row 25. Acts on
// 07h (bell), 08h (backspace), 0Ah (line feed) and 0Dh (carriage return) as DOS does.
void ConWrite(std::string_view text);
void ConWriteLn(std::string_view text = {});
void ConTextColor(uint8_t colour);       // bits 0-3, and bit 4 sets blink
void ConTextBackground(uint8_t colour);  // bits 4-6
void ConDelay(uint32_t delay_ms);
void ConSound(uint32_t frequency_hz);
void ConNoSound();
// Back to the state of a fresh run (attribute 07h, cursor home).
void ConReset();
