#include "screen/color_writer.h"

#include <cstdint>
#include <string>

#include "platform/console.h"

void WriteColorCoded(std::string_view text) {
  // The estimate counts three characters less for every caret, in 8-bit arithmetic.
  uint8_t estimate = static_cast<uint8_t>(text.size());
  for (char ch : text)
    if (ch == '^') estimate = static_cast<uint8_t>(estimate - 3);
  if (estimate >= 80) {
    TextAttr = 0x0C;
    ConWriteLn("Your string length was " + std::to_string(estimate) + " characters, " +
               std::to_string(estimate - 79) + " characters to long.");
    TextAttr = 0x04;
    ConWrite("Note: string length estimate disregards all color codes. =)");
    return;
  }
  size_t p = 0;
  while (p < text.size()) {
    if (text[p] != '^') {
      ConWrite(text.substr(p, 1));
      ++p;
      continue;
    }
    // A code cut short by the end of the text does nothing.
    if (p + 2 < text.size()) {
      char a = text[p + 1];
      char b = text[p + 2];
      if (a >= '0' && a <= '9') {
        TextAttr = (b >= '0' && b <= '9') ? static_cast<uint8_t>((a - '0') * 10 + (b - '0')) : 0;
      } else if (a == 'L' && b == 'N') {
        ConWriteLn();
      }
    }
    p += 3;
  }
}
