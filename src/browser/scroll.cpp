#include "browser/scroll.h"

#include "browser/browser_state.h"
#include "music/music.h"
#include "platform/keyboard.h"
#include "platform/text_page.h"
#include "platform/vga.h"
#include "screen/display_helpers.h"

namespace {

// Speed limits of the keys, in pixel rows per frame.
constexpr int kKeySpeedLimit_px = 16;
constexpr int kArrowStep_px = 3;
constexpr int kPageStep_px = 13;
// Up moves one pixel row per press this close to the top.
constexpr int32_t kFineUpBelow_px = 10;
// PgUp acts only below this position.
constexpr int32_t kPageUpFrom_px = 150;
// The top bounces once a moving view comes this close.
constexpr int32_t kTopBounceBelow_px = 20;
constexpr int32_t kTopRest_px = 1;
constexpr uint16_t kFrictionFrames = 3;

constexpr Tone kBottomSound = {1500, 4};
constexpr Tone kBottomClick = {1200, 2};
constexpr Tone kTopSound = {500, 4};
constexpr Tone kTopClick = {200, 2};

// ScrollSpeed_px is a signed byte; sums are formed in int and stored back as one.
void SetSpeed(ScrollState& s, int speed) {
  s.ScrollSpeed_px = static_cast<int8_t>(speed);
}

// -(speed div 2), the division truncating towards zero.
void Rebound(ScrollState& s) {
  SetSpeed(s, -(s.ScrollSpeed_px / 2));
}

void AddTone(FrameTones& tones, Tone tone) {
  tones.tones[tones.count++] = tone;
}

void ApplyKeys(ScrollState& s, uint8_t special_code) {
  switch (s.PlainKey) {
    case kKeyEnter:
      s.ScrollSpeed_px = 0;
      break;
    case kKeySpace:
      s.ScrollSpeed_px = 0;
      s.ScrollDir = kScrollNone;
      break;
    default:
      break;
  }
  switch (special_code) {
    case kScanHome:
      s.ScrollPos_px = kTopRest_px;
      s.ScrollSpeed_px = 0;
      s.ScrollDir = kScrollNone;
      break;
    case kScanEnd:
      s.ScrollPos_px = s.BottomPos_px;
      s.ScrollSpeed_px = 0;
      s.ScrollDir = kScrollNone;
      break;
    case kScanUp:
      if (s.ScrollPos_px > kTopRest_px && s.ScrollSpeed_px > -kKeySpeedLimit_px) {
        SetSpeed(s, s.ScrollSpeed_px - kArrowStep_px);
        s.ScrollDir = kScrollUp;
        if (s.ScrollPos_px < kFineUpBelow_px) {
          s.ScrollSpeed_px = 0;
          s.ScrollDir = kScrollNone;
          s.ScrollPos_px -= 1;
        }
      }
      break;
    case kScanPgUp:
      if (s.ScrollPos_px > kPageUpFrom_px && s.ScrollSpeed_px > -kKeySpeedLimit_px) {
        int speed = s.ScrollSpeed_px - kPageStep_px;
        SetSpeed(s, speed < -kKeySpeedLimit_px ? -kKeySpeedLimit_px : speed);
        s.ScrollDir = kScrollUp;
      }
      break;
    case kScanDown:
      if (s.ScrollPos_px < s.BottomPos_px && s.ScrollSpeed_px < kKeySpeedLimit_px) {
        SetSpeed(s, s.ScrollSpeed_px + kArrowStep_px);
        s.ScrollDir = kScrollDown;
      }
      break;
    case kScanPgDn:
      // No clamp: from just under the limit this reaches 28.
      if (s.ScrollPos_px < s.BottomPos_px && s.ScrollSpeed_px < kKeySpeedLimit_px) {
        SetSpeed(s, s.ScrollSpeed_px + kPageStep_px);
        s.ScrollDir = kScrollDown;
      }
      break;
    default:
      break;
  }
}

void PlayTones(const FrameTones& tones) {
  for (int i = 0; i < tones.count; ++i)
    Beep(tones.tones[i].frequency_hz, tones.tones[i].duration_ms);
}

// Down one text row per frame to the bottom, then back up two rows per frame to the top.
// A key ends the run where it stands; it is left waiting for the scroll loop.
void IntroRun(ScrollState& s) {
  s.ScrollPos_px = 0;
  s.ScrollSpeed_px = 0;
  const int32_t limit = s.BottomPos_px / kTextRow_px;
  for (int32_t k = 0; k <= limit; ++k) {
    s.ScrollDir = kScrollDown;
    if (KeyPressed()) {
      s.ScrollPos_px = k * kTextRow_px;
      return;
    }
    ScrollTo(k * kTextRow_px);
  }
  int32_t k = limit;
  for (;;) {
    if (KeyPressed()) break;
    ScrollTo(k * kTextRow_px);
    if (k > 2) --k;
    if (k == 1) break;
    --k;
  }
  s.ScrollPos_px = kTopRest_px;
  s.ScrollSpeed_px = 0;
  s.ScrollDir = kScrollNone;
}

}  // namespace

int32_t BottomPosFor(int32_t row_count) {
  const int32_t rows = row_count < kDisplay_rows ? row_count : kDisplay_rows;
  return (rows - kTextRows) * kTextRow_px;
}

int32_t CellHeight_px() {
  PortOut(kPortCrtcIndex, kCrtcMaxScanLine);
  return (PortIn(kPortCrtcData) & 0x1F) + 1;
}

int32_t RowWidthCells() {
  PortOut(kPortCrtcIndex, kCrtcOffset);
  int32_t words = PortIn(kPortCrtcData);
  if (TextPageExtended()) {
    PortOut(kPortCrtcIndex, kCrtcOffsetExtension);
    words |= ((PortIn(kPortCrtcData) >> 4) & 0x03) << 8;
  }
  return words * 2;
}

void ScrollTo(int32_t position) {
  // The row and its pixel rows in the adapter's character rows and row width: 16 and 80
  // in the text mode.
  const int32_t cell_height_px = CellHeight_px();
  const uint32_t start =
      static_cast<uint32_t>(position / cell_height_px) * static_cast<uint32_t>(RowWidthCells());
  // CRTC index in the low byte, value in the high byte: start address high (0Ch), low (0Dh).
  PortOutWord(kPortCrtcIndex, static_cast<uint16_t>((start & 0xFF00u) | kCrtcStartHigh));
  PortOutWord(kPortCrtcIndex, static_cast<uint16_t>((start & 0x00FFu) << 8 | kCrtcStartLow));
  // The extended adapter's start reaches past 64 K cells through its extension register.
  if (TextPageExtended())
    PortOutWord(kPortCrtcIndex,
                static_cast<uint16_t>(((start >> 16) & 0xFFu) << 8 | kCrtcStartExtension));
  WaitRetrace();
  // Preset row scan (08h) inside the retrace, so it shows together with the new start.
  const uint32_t row_scan = static_cast<uint32_t>(position % cell_height_px) & 0x1Fu;
  PortOutWord(kPortCrtcIndex, static_cast<uint16_t>(row_scan << 8 | kCrtcPresetRowScan));
  while ((PortIn(kPortInputStatus1) & kStatusRetrace) != 0) {
  }
  if (Music.PollMixView) PollMixer();
}

FrameTones ScrollStep(ScrollState& s, uint8_t special_code) {
  FrameTones tones;
  ApplyKeys(s, special_code);
  s.ScrollPos_px += s.ScrollSpeed_px;
  if (++s.FrictionTick == kFrictionFrames) {
    s.FrictionTick = 0;
    if (s.ScrollSpeed_px > 0) SetSpeed(s, s.ScrollSpeed_px - 1);
    if (s.ScrollSpeed_px < 0) SetSpeed(s, s.ScrollSpeed_px + 1);
  }
  if (s.ScrollSpeed_px > 0) s.ScrollDir = kScrollDown;
  if (s.ScrollSpeed_px < 0) s.ScrollDir = kScrollUp;
  if (s.ScrollPos_px > s.BottomPos_px && s.ScrollDir == kScrollDown) {
    if (s.BottomSound) AddTone(tones, kBottomSound);
    s.ScrollPos_px = s.BottomPos_px;
    Rebound(s);
    s.ScrollDir = kScrollUp;
    AddTone(tones, kBottomClick);
  }
  if (s.ScrollPos_px < kTopBounceBelow_px && s.ScrollDir == kScrollUp) {
    if (s.TopSound) AddTone(tones, kTopSound);
    s.ScrollPos_px = kTopRest_px;
    Rebound(s);
    s.ScrollDir = kScrollDown;
    AddTone(tones, kTopClick);
  }
  return tones;
}

void ScrollArt(int32_t row_count) {
  ScrollState s;
  s.BottomPos_px = BottomPosFor(row_count);
  s.TopSound = Browser.TopSound != 0;
  s.BottomSound = Browser.BottomSound != 0;
  IntroRun(s);
  // The key that ended the intro, if any; after a special key its code is read as a plain
  // character in the first frame below.
  s.PlainKey = KeyPressed() ? ReadKey() : 0;
  if (Music.PollMixView) {
    WaitRetrace();
    SetPolling(true);
  }
  s.FrictionTick = 0;
  do {
    ScrollTo(s.ScrollPos_px);
    uint8_t special_code = 0;
    if (KeyPressed()) {
      s.PlainKey = ReadKey();
      if (s.PlainKey == 0) special_code = ReadKey();
    }
    PlayTones(ScrollStep(s, special_code));
  } while (s.PlainKey != kKeyEscape);
}
