// Code page 437, the character set of the text page, and its Unicode equivalents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The glyph that a text-mode screen shows for the byte. 00h and FFh show as blanks.
char32_t Cp437ToUnicode(uint8_t ch);
// The byte whose glyph is this code point; false when code page 437 has none.
// Control-picture glyphs (U+263A and the like) map back to 01h..1Fh, 7Fh.
bool UnicodeToCp437(char32_t code_point, uint8_t* ch);
void AppendUtf8(std::string& out, char32_t code_point);

// UTF-8, the host's text (file names, typed text), read back: the one decoder of the
// program. How many bytes the sequence that begins with this byte has (1 to 4); 0 for a
// byte that begins none (a continuation byte, F8h to FFh).
int Utf8SequenceLength(uint8_t lead);
// Decodes the character at text[*pos] and moves *pos past it. -1 for a byte that begins
// no valid character (a sequence cut short or broken, an overlong form, a surrogate, a
// code point beyond U+10FFFF): *pos then moves by that one byte only.
int32_t DecodeUtf8(std::string_view text, size_t* pos);
// A host text in code page 437: each character that it has, the replacement for the rest
// (and for bytes that begin no valid character).
std::string Utf8ToCp437(std::string_view text, char replacement = '?');
