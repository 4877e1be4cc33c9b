#include "browser/scroll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/vga.h"
#include "platform/vga_timing.h"

namespace {

constexpr int32_t kBottom = 1000;

ScrollState Moving(int32_t pos, int speed, uint8_t dir) {
  ScrollState s;
  s.ScrollPos_px = pos;
  s.ScrollSpeed_px = static_cast<int8_t>(speed);
  s.ScrollDir = dir;
  s.BottomPos_px = kBottom;
  return s;
}

std::string TonesText(const FrameTones& tones) {
  std::string text;
  for (int i = 0; i < tones.count; ++i)
    text += std::to_string(tones.tones[i].frequency_hz) + "/" +
            std::to_string(tones.tones[i].duration_ms) + " ";
  return text;
}

// One frame from FrictionTick 0, so the speed does not decay in it: the keys act, the
// view moves by the new speed, and the direction follows a non-zero speed.
TEST(ScrollStep, KeysActAsTheirTableSays) {
  struct {
    const char* what;
    int32_t pos;
    int speed;
    uint8_t dir;
    uint8_t plain, special;
    int32_t end_pos;
    int end_speed;
    uint8_t end_dir;
  } kCases[] = {
      {"Enter stops", 500, 10, kScrollDown, kKeyEnter, 0, 500, 0, kScrollDown},
      {"Space stops and clears the direction", 500, 10, kScrollDown, kKeySpace, 0, 500, 0,
       kScrollNone},
      {"Escape alone changes nothing", 500, 10, kScrollDown, kKeyEscape, 0, 510, 10, kScrollDown},
      {"another plain key changes nothing", 500, -4, kScrollUp, 'x', 0, 496, -4, kScrollUp},
      {"another special key changes nothing", 500, 0, kScrollNone, 0, kScanLeft, 500, 0,
       kScrollNone},
      {"Home rests at 1", 500, 10, kScrollDown, 0, kScanHome, 1, 0, kScrollNone},
      {"End rests at the bottom", 500, -10, kScrollUp, 0, kScanEnd, kBottom, 0, kScrollNone},
      {"Up from rest", 500, 0, kScrollNone, 0, kScanUp, 497, -3, kScrollUp},
      {"Up reaches -18", 500, -15, kScrollUp, 0, kScanUp, 482, -18, kScrollUp},
      {"Up at -16 does nothing", 500, -16, kScrollUp, 0, kScanUp, 484, -16, kScrollUp},
      {"Up near the top moves one pixel row", 5, 0, kScrollNone, 0, kScanUp, 4, 0, kScrollNone},
      {"Up at 9 moves one pixel row", 9, 0, kScrollNone, 0, kScanUp, 8, 0, kScrollNone},
      {"Up at the top does nothing", 1, 0, kScrollNone, 0, kScanUp, 1, 0, kScrollNone},
      {"PgUp at 150 does nothing", 150, 0, kScrollNone, 0, kScanPgUp, 150, 0, kScrollNone},
      {"PgUp at 151", 151, 0, kScrollNone, 0, kScanPgUp, 138, -13, kScrollUp},
      {"PgUp stops at -16", 500, -10, kScrollUp, 0, kScanPgUp, 484, -16, kScrollUp},
      {"PgUp at -16 does nothing", 500, -16, kScrollUp, 0, kScanPgUp, 484, -16, kScrollUp},
      {"Down from rest", 500, 0, kScrollNone, 0, kScanDown, 503, 3, kScrollDown},
      {"Down reaches 18", 500, 15, kScrollDown, 0, kScanDown, 518, 18, kScrollDown},
      {"Down against upward speed turns the direction", 500, -3, kScrollUp, 0, kScanDown, 500, 0,
       kScrollDown},
      {"Down at the bottom does nothing", kBottom, 0, kScrollNone, 0, kScanDown, kBottom, 0,
       kScrollNone},
      {"PgDn from rest", 500, 0, kScrollNone, 0, kScanPgDn, 513, 13, kScrollDown},
      {"PgDn twice gives 26", 500, 13, kScrollDown, 0, kScanPgDn, 526, 26, kScrollDown},
      {"PgDn reaches 28 unclamped", 500, 15, kScrollDown, 0, kScanPgDn, 528, 28, kScrollDown},
      {"PgDn at 16 does nothing", 500, 16, kScrollDown, 0, kScanPgDn, 516, 16, kScrollDown},
  };
  for (const auto& c : kCases) {
    ScrollState s = Moving(c.pos, c.speed, c.dir);
    s.PlainKey = c.plain;
    FrameTones tones = ScrollStep(s, c.special);
    EXPECT_EQ(s.ScrollPos_px, c.end_pos) << c.what;
    EXPECT_EQ(s.ScrollSpeed_px, c.end_speed) << c.what;
    EXPECT_EQ(s.ScrollDir, c.end_dir) << c.what;
    EXPECT_EQ(s.FrictionTick, 1) << c.what;
    EXPECT_EQ(tones.count, 0) << c.what;
  }
}

TEST(ScrollStep, SpeedDecaysByOneEveryThirdFrame) {
  ScrollState s = Moving(1, 26, kScrollDown);
  s.BottomPos_px = 3000;
  std::vector<int> advances;
  for (int frame = 0; frame < 90; ++frame) {
    const int32_t before = s.ScrollPos_px;
    ScrollStep(s, 0);
    advances.push_back(s.ScrollPos_px - before);
  }
  for (int frame = 0; frame < 78; ++frame) EXPECT_EQ(advances[frame], 26 - frame / 3) << frame;
  for (int frame = 78; frame < 90; ++frame) EXPECT_EQ(advances[frame], 0) << frame;
  EXPECT_EQ(s.ScrollPos_px, 1 + 3 * (26 * 27 / 2));
  EXPECT_EQ(s.ScrollDir, kScrollDown);  // a stopped view keeps its last direction

  // Upward speeds decay towards zero from below.
  ScrollState up = Moving(2000, -5, kScrollUp);
  up.FrictionTick = 2;
  ScrollStep(up, 0);
  EXPECT_EQ(up.ScrollPos_px, 1995);
  EXPECT_EQ(up.ScrollSpeed_px, -4);
  EXPECT_EQ(up.FrictionTick, 0);
}

TEST(ScrollStep, BouncesOffBothEndsWithTheirTones) {
  struct {
    const char* what;
    int32_t bottom;
    int32_t pos;
    int speed;
    uint8_t special;
    bool top_sound, bottom_sound;
    int32_t end_pos;
    int end_speed;
    uint8_t end_dir;
    const char* tones;
  } kCases[] = {
      {"bottom", kBottom, 990, 15, 0, false, false, kBottom, -7, kScrollUp, "1200/2 "},
      {"bottom with its sound", kBottom, 990, 15, 0, false, true, kBottom, -7, kScrollUp,
       "1500/4 1200/2 "},
      {"bottom at 28 rebounds at 14", kBottom, 980, 28, 0, true, false, kBottom, -14, kScrollUp,
       "1200/2 "},
      {"top", kBottom, 30, -15, 0, false, false, 1, 7, kScrollDown, "200/2 "},
      {"top with its sound", kBottom, 30, -15, 0, true, false, 1, 7, kScrollDown, "500/4 200/2 "},
      {"top at -1 stops", kBottom, 20, -1, 0, false, false, 1, 0, kScrollDown, "200/2 "},
      {"Up at 10 overshoots into the top bounce", kBottom, 10, 0, kScanUp, false, false, 1, 1,
       kScrollDown, "200/2 "},
      // Row count 26: the bottom is so close to the top that one frame bounces off both.
      {"both ends in one frame", 16, 14, 13, 0, false, false, 1, 3, kScrollDown, "1200/2 200/2 "},
      {"both ends with both sounds", 16, 14, 13, 0, true, true, 1, 3, kScrollDown,
       "1500/4 1200/2 500/4 200/2 "},
      {"End with row count 26 rests at 16", 16, 1, 5, kScanEnd, true, true, 16, 0, kScrollNone, ""},
      {"at the bottom without speed nothing bounces", kBottom, kBottom, 0, 0, true, true, kBottom,
       0, kScrollNone, ""},
  };
  for (const auto& c : kCases) {
    ScrollState s = Moving(c.pos, c.speed,
                           c.speed > 0   ? kScrollDown
                           : c.speed < 0 ? kScrollUp
                                         : kScrollNone);
    s.BottomPos_px = c.bottom;
    s.TopSound = c.top_sound;
    s.BottomSound = c.bottom_sound;
    FrameTones tones = ScrollStep(s, c.special);
    EXPECT_EQ(s.ScrollPos_px, c.end_pos) << c.what;
    EXPECT_EQ(s.ScrollSpeed_px, c.end_speed) << c.what;
    EXPECT_EQ(s.ScrollDir, c.end_dir) << c.what;
    EXPECT_EQ(TonesText(tones), c.tones) << c.what;
  }
}

TEST(ScrollStep, BottomPosStaysWithinTheDisplayMemory) {
  VgaResetRegisters();  // the text mode: 25 rows of 16 scan lines, rows of 80 cells
  struct {
    int32_t rows;
    int32_t bottom;
  } kCases[] = {{26, 16}, {100, 1200}, {201, 2816}, {204, 2864}, {205, 2864}, {456, 2864}};
  for (const auto& c : kCases) EXPECT_EQ(BottomPosFor(c.rows), c.bottom) << c.rows;
}

TEST(ScrollTo, SetsStartAndRowScanAndEndsAtTheNextFrame) {
  ClockUseVirtual(true);
  VgaResetRegisters();
  struct {
    int32_t pos;
    uint16_t start;
    uint8_t row_scan;
  } kCases[] = {{0, 0, 0},    {1, 0, 1},        {15, 0, 15},      {16, 80, 0},
                {37, 160, 5}, {2864, 14320, 0}, {2863, 14240, 15}};
  for (const auto& c : kCases) {
    const int64_t frame = FrameAtUs(ClockNowUs());
    ScrollTo(c.pos);
    EXPECT_EQ(VgaStartAddress(), c.start) << c.pos;
    EXPECT_EQ(VgaPresetRowScan(), c.row_scan) << c.pos;
    EXPECT_EQ(ClockNowUs(), FrameStartUs(frame + 1)) << c.pos;
  }
}

}  // namespace
