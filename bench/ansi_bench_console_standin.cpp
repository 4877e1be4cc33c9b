// STAND-IN, to be deleted once the platform console (src/platform/console.cpp) is in the
// build: the console operations the ANSI interpreter links against. The benchmark's art
// uses none of them beyond the attribute.
#include "platform/console.h"
#include "platform/text_page.h"

uint8_t TextAttr = 0x07;

void ConClearScreen() {
  for (uint32_t offset = 0; offset < 25 * kRowBytes; offset += 2) PokeCell(offset, 0x20, TextAttr);
}

void ConSound(uint32_t) {}
void ConDelay(uint32_t) {}
void ConNoSound() {}
