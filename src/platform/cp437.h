// Code page 437, the character set of the text page, and its Unicode equivalents.
#pragma once

#include <cstdint>
#include <string>

// The glyph that a text-mode screen shows for the byte. 00h and FFh show as blanks.
char32_t Cp437ToUnicode(uint8_t ch);
// The byte whose glyph is this code point; false when code page 437 has none.
// Control-picture glyphs (U+263A and the like) map back to 01h..1Fh, 7Fh.
bool UnicodeToCp437(char32_t code_point, uint8_t* ch);
void AppendUtf8(std::string& out, char32_t code_point);
