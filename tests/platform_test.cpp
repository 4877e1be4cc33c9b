// The emulated PC: adapter ports, retrace timing, console and keyboard.
#include <gtest/gtest.h>
#include <time.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/text_page.h"
#include "platform/vga.h"
#include "platform/vga_timing.h"

namespace {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockUseVirtual(true);
    BiosSetVideoMode(3);
    Vga.last_status_phase = -1;
    Vga.status_repeats = 0;
    ConReset();
    KeyboardClear();
  }
};

TEST_F(PlatformTest, DacWritesAndReadsAutoIncrementAcrossRegisters) {
  PortOut(kPortDacWriteIndex, 14);
  const uint8_t values[] = {1, 2, 3, 4, 5, 6, 0x7F};
  for (uint8_t v : values) PortOut(kPortDacData, v);
  EXPECT_EQ(Vga.dac[14][0], 1);
  EXPECT_EQ(Vga.dac[15][2], 6);
  EXPECT_EQ(Vga.dac[16][0], 0x3F);  // six bits per channel
  EXPECT_EQ(PortIn(kPortDacWriteIndex), 16);

  PortOut(kPortDacReadIndex, 15);
  EXPECT_EQ(PortIn(kPortDacData), 4);
  EXPECT_EQ(PortIn(kPortDacData), 5);
  EXPECT_EQ(PortIn(kPortDacData), 6);
  EXPECT_EQ(PortIn(kPortDacData), 0x3F);  // on to register 16
}

TEST_F(PlatformTest, DefaultPaletteIsTheVgaTextPalette) {
  struct {
    int reg;
    uint8_t r, g, b;
  } kCases[] = {{0, 0, 0, 0},     {1, 0, 0, 42},    {20, 42, 21, 0}, {7, 42, 42, 42},
                {56, 21, 21, 21}, {62, 63, 63, 21}, {63, 63, 63, 63}};
  for (const auto& c : kCases) {
    EXPECT_EQ(Vga.dac[c.reg][0], c.r) << c.reg;
    EXPECT_EQ(Vga.dac[c.reg][1], c.g) << c.reg;
    EXPECT_EQ(Vga.dac[c.reg][2], c.b) << c.reg;
  }
}

TEST_F(PlatformTest, CrtcWordWritesSetIndexThenValue) {
  PortOutWord(kPortCrtcIndex, 0x120C);
  PortOutWord(kPortCrtcIndex, 0x340D);
  PortOutWord(kPortCrtcIndex, 0x0508);
  EXPECT_EQ(VgaStartAddress(), 0x1234);
  EXPECT_EQ(VgaPresetRowScan(), 5);
  PortOut(kPortCrtcIndex, 0x0C);
  EXPECT_EQ(PortIn(kPortCrtcData), 0x12);
}

bool InRetrace() {
  return (PortIn(kPortInputStatus1) & kStatusRetrace) != 0;
}

void BusyWaitRetrace() {
  while (!InRetrace()) {
  }
}

void BusyWaitRetraceEnd() {
  BusyWaitRetrace();
  while (InRetrace()) {
  }
}

TEST_F(PlatformTest, RetraceStatusFollowsTheFrameTimeline) {
  // Busy loops on 3DAh see the beam move on and pass time only by waiting for it.
  BusyWaitRetrace();
  EXPECT_EQ(ClockNowUs(), FrameStartUs(1) - kRetrace_us);
  BusyWaitRetrace();  // already in the retrace: at once
  EXPECT_EQ(ClockNowUs(), FrameStartUs(1) - kRetrace_us);
  BusyWaitRetraceEnd();
  EXPECT_EQ(ClockNowUs(), FrameStartUs(1));
  BusyWaitRetraceEnd();  // the next retrace's end
  EXPECT_EQ(ClockNowUs(), FrameStartUs(2));
  // Waits in a row inside one retrace: the waits for it return at once, the one for its
  // end returns when it ends.
  BusyWaitRetrace();
  BusyWaitRetrace();
  BusyWaitRetrace();
  EXPECT_EQ(ClockNowUs(), FrameStartUs(3) - kRetrace_us);
  BusyWaitRetraceEnd();
  EXPECT_EQ(ClockNowUs(), FrameStartUs(3));
  // 70.086 frames a second.
  EXPECT_EQ(FrameStartUs(70086), 1000000000LL);
  EXPECT_EQ(FrameAtUs(FrameStartUs(5) - 1), 4);
  EXPECT_EQ(FrameAtUs(FrameStartUs(5)), 5);
}

TEST_F(PlatformTest, RetraceInProgressReadsAsSetAtOnce) {
  ClockSleepUntilUs(FrameStartUs(3) - kRetrace_us / 2);
  int64_t now = ClockNowUs();
  EXPECT_EQ(PortIn(kPortInputStatus1) & kStatusRetrace, kStatusRetrace);
  EXPECT_EQ(ClockNowUs(), now);
}

std::string RowText(int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += static_cast<char>(TextPage[(row - 1) * 160 + c * 2]);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST_F(PlatformTest, ConsoleWrapsScrollsAndActsOnControlBytes) {
  TextAttr = 0x1E;
  ConGotoXY(79, 1);
  ConWrite("ABC");
  EXPECT_EQ(TextPage[78 * 2], 'A');
  EXPECT_EQ(TextPage[79 * 2 + 1], 0x1E);
  EXPECT_EQ(TextPage[160], 'C');  // wrapped to row 2
  EXPECT_EQ(ConWhereX(), 2);
  EXPECT_EQ(ConWhereY(), 2);

  ConGotoXY(5, 3);
  ConWrite("xy\x08Z\rQ");  // backspace moves back without erasing, CR to column 1
  EXPECT_EQ(RowText(3), "Q   xZ");

  ConGotoXY(1, 25);
  ConWrite("last");
  ConWrite("\n");  // at the bottom, a line feed scrolls the window
  EXPECT_EQ(RowText(24), "last");
  EXPECT_EQ(RowText(1), "C");
  EXPECT_EQ(ConWhereY(), 25);
}

TEST_F(PlatformTest, ClearScreenTouchesOnlyTheWindow) {
  TextPage[25 * 160] = 'K';
  TextAttr = 0x4F;
  ConClearScreen();
  EXPECT_EQ(TextPage[0], ' ');
  EXPECT_EQ(TextPage[24 * 160 + 159], 0x4F);
  EXPECT_EQ(TextPage[25 * 160], 'K');
}

TEST_F(PlatformTest, ConsoleCursorFollowsTheBiosCursor) {
  ConGotoXY(30, 20);
  BiosSetVideoMode(3);  // homes the BIOS cursor, and with it the console's
  EXPECT_EQ(ConWhereX(), 1);
  EXPECT_EQ(ConWhereY(), 1);
  ConWrite("x");
  EXPECT_EQ(TextPage[0], 'x');
  BiosSetCursorPosition(9, 4);
  ConWrite("y");
  EXPECT_EQ(TextPage[4 * 160 + 9 * 2], 'y');
  EXPECT_EQ(ConWhereX(), 11);
  EXPECT_EQ(ConWhereY(), 5);
}

TEST_F(PlatformTest, TextColourAndBackgroundChangeTheirBitsOnly) {
  TextAttr = 0x07;
  ConTextBackground(1);
  EXPECT_EQ(TextAttr, 0x17);
  ConTextColor(14);
  EXPECT_EQ(TextAttr, 0x1E);
  ConTextColor(8);
  EXPECT_EQ(TextAttr, 0x18);
}

TEST_F(PlatformTest, KeyTestWithoutAKeyLetsOneMillisecondPass) {
  int64_t before = ClockNowUs();
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(ClockNowUs() - before, 1000);
  KeyboardPush(SpecialKey(kScanPgDn));
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), kScanPgDn);
  EXPECT_TRUE(KeyboardEmpty());
}

// A display on the real clock that counts what the clock asks of it: the frames it is
// told to present, and its looks at host input, each of which waits as a real one would.
class CountingDisplay : public Display {
 public:
  void Present(int64_t time_us) override { presented.push_back(time_us); }
  bool PollInput(int64_t timeout_us) override {
    ++looks;
    if (timeout_us > 0) {
      timespec pause = {static_cast<time_t>(timeout_us / 1000000),
                        static_cast<long>(timeout_us % 1000000 * 1000)};
      nanosleep(&pause, nullptr);
    }
    return false;
  }
  void Close(int) override {}

  std::vector<int64_t> presented;
  int looks = 0;
};

// The real clock, counted (no timing asserted: a slow machine only adds looks and frames
// where the counts allow them).
class RealClockTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    PowerOn(3);
    SetDisplay(&display);
    ClockUseVirtual(false);
  }
  void TearDown() override {
    SetDisplay(nullptr);
    ClockUseVirtual(true);
  }
  CountingDisplay display;
};

TEST_F(RealClockTest, TheFirstWaitShowsTheFirstFrameAtOnce) {
  // The first picture is ready when the program first waits: it is not held back until the
  // first frame's place in the timeline, 14 ms into the run.
  ClockSleepUs(200);
  ASSERT_FALSE(display.presented.empty());
  EXPECT_EQ(display.presented.front(), FrameStartUs(1));
  EXPECT_GE(ClockNowUs(), FrameStartUs(1));
  // The frames after it keep their places.
  ClockSleepUntilUs(FrameStartUs(3));
  EXPECT_EQ(display.presented.back(), FrameStartUs(3));
}

TEST_F(RealClockTest, ALoopOfKeyTestsLooksAtTheHostOnceAFrame) {
  while (display.presented.size() < 5) EXPECT_FALSE(KeyPressed());
  // A look at each frame start and one or two more; a look at every key test would be
  // dozens a frame.
  EXPECT_LE(display.looks, static_cast<int>(display.presented.size()) + 3);
}

TEST_F(RealClockTest, AFrameOfRetraceWaitsAndAKeyTestStopsTheHostOnce) {
  // The scroll loop at rest: the retrace, the preset row scan in it, its end, a key test.
  ClockSleepUs(0);
  const size_t first = display.presented.size();
  int frames = 0;
  while (display.presented.size() < first + 8) {
    BusyWaitRetrace();
    BusyWaitRetraceEnd();
    EXPECT_FALSE(KeyPressed());
    ++frames;
  }
  // One frame a round; a loaded host may now and then pass two frame starts in one round,
  // but a loop that always took two frames a round (4 rounds) would not pass.
  EXPECT_GT(frames, 4);
  // The wait for the retrace stops the host; its end and the key test's millisecond run
  // ahead, and the key test does not ask the host again so soon after it looked.
  EXPECT_LE(display.looks, 2 * frames + 2);
}

TEST_F(PlatformTest, KeyboardBufferHoldsFifteenKeysAndDropsTheRest) {
  KeyboardPush(SpecialKey(kScanDown));  // a special key takes one place, read as two bytes
  for (int i = 1; i < 15; ++i) EXPECT_TRUE(KeyboardPush(PlainKey(static_cast<uint8_t>('a' + i))));
  EXPECT_FALSE(KeyboardPush(PlainKey('X')));
  EXPECT_FALSE(KeyboardPush(SpecialKey(kScanUp)));
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_FALSE(KeyboardPush(PlainKey('Y')));  // the scan code still holds its place
  EXPECT_EQ(ReadKey(), kScanDown);
  EXPECT_TRUE(KeyboardPush(PlainKey('Z')));
  std::string rest;
  while (!KeyboardEmpty()) rest += static_cast<char>(ReadKey());
  EXPECT_EQ(rest, "bcdefghijklmnoZ");
}

TEST(Utf8, EachCharacterDecodedAndEachBrokenByteRefusedAlone) {
  struct {
    const char* what;
    std::string text;
    std::vector<int32_t> decoded;  // -1 for each byte refused
  } kCases[] = {
      {"ASCII and one of each length",
       "a\xc3\xa9\xe2\x96\x91\xf0\x9f\x98\x80",
       {'a', 0xE9, 0x2591, 0x1F600}},
      {"a stray continuation byte", "\x80z", {-1, 'z'}},
      {"a sequence broken by a plain byte", "\xe2\x82(", {-1, -1, '('}},
      {"a sequence cut short at the end", "\xe2\x82", {-1, -1}},
      {"overlong forms", "\xc0\xaf\xe0\x80\xaf", {-1, -1, -1, -1, -1}},
      {"a surrogate", "\xed\xa0\x80", {-1, -1, -1}},
      {"beyond U+10FFFF, and a byte that begins nothing",
       "\xf4\x90\x80\x80\xff",
       {-1, -1, -1, -1, -1}},
  };
  for (const auto& c : kCases) {
    std::vector<int32_t> decoded;
    size_t at = 0;
    while (at < c.text.size()) decoded.push_back(DecodeUtf8(c.text, &at));
    EXPECT_EQ(decoded, c.decoded) << c.what;
  }
  EXPECT_EQ(Utf8SequenceLength('a'), 1);
  EXPECT_EQ(Utf8SequenceLength(0xC3), 2);
  EXPECT_EQ(Utf8SequenceLength(0xE2), 3);
  EXPECT_EQ(Utf8SequenceLength(0xF0), 4);
  EXPECT_EQ(Utf8SequenceLength(0x80), 0);
  EXPECT_EQ(Utf8SequenceLength(0xFF), 0);
}

}  // namespace
