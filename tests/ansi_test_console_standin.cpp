// STAND-IN, to be deleted once the platform console (src/platform/console.cpp) is in the
// build: the few console operations the ANSI interpreter uses, so its tests link. It keeps
// the console's contract where the tests can see it (the attribute, the clear screen over
// rows 1..25 of the text page) and records the speaker calls instead of sounding them.
// The bell test below goes with it.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/text_page.h"
#include "screen/ansi.h"

uint8_t TextAttr = 0x07;

namespace {
std::string speaker_calls;
}  // namespace

void ConClearScreen() {
  for (uint32_t offset = 0; offset < 25 * kRowBytes; offset += 2) PokeCell(offset, 0x20, TextAttr);
}

void ConSound(uint32_t frequency_hz) {
  speaker_calls += "sound " + std::to_string(frequency_hz) + ";";
}

void ConDelay(uint32_t delay_ms) { speaker_calls += "delay " + std::to_string(delay_ms) + ";"; }

void ConNoSound() { speaker_calls += "nosound;"; }

void ConReset() { TextAttr = 0x07; }

TEST(AnsiStandin, BellSoundsTheSpeakerAt2000HzFor75Ms) {
  AnsiReset();
  AnsiSetCursor(3, 4);
  speaker_calls.clear();
  AnsiWriteText("\x07");
  EXPECT_EQ(speaker_calls, "sound 2000;delay 75;nosound;");
  speaker_calls.clear();
  AnsiWriteText("\x1b[\x07");  // inside a sequence the bell only ends it
  EXPECT_EQ(speaker_calls, "");
}
