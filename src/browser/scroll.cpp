#include "browser/scroll.h"

#include "browser/browser_state.h"
#include "music/music.h"
#include "platform/keyboard.h"
#include "platform/text_page.h"
#include "platform/vga.h"
#include "screen/display_helpers.h"

namespace {

// The panning register was moved by a sideways view and not yet put back.
bool panning_used = false;

int32_t CellWidth_px() {
  PortOut(kPortSeqIndex, kSeqClockingMode);
  return (PortIn(kPortSeqData) & 0x01) ? 8 : 9;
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
// The rows the intro run takes one a frame: as many as the VGA's display memory scrolls.
constexpr int32_t kIntroRows = kDisplay_rows - kTextRows;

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

void SetSideSpeed(ScrollState& s, int speed) {
  s.SideSpeed_px = static_cast<int8_t>(speed);
}

void ApplyKeys(ScrollState& s, uint8_t special_code) {
  switch (s.PlainKey) {
    case kKeyEnter:
      s.ScrollSpeed_px = 0;
      s.SideSpeed_px = 0;
      break;
    case kKeySpace:
      s.ScrollSpeed_px = 0;
      s.ScrollDir = kScrollNone;
      s.SideSpeed_px = 0;
      s.SideDir = kScrollNone;
      break;
    default:
      break;
  }
  // Sideways, Left and Right push as Up and Down do.
  if (special_code == kScanRight && s.SidePos_px < s.RightPos_px &&
      s.SideSpeed_px < kKeySpeedLimit_px) {
    SetSideSpeed(s, s.SideSpeed_px + kArrowStep_px);
    s.SideDir = kScrollDown;
  }
  if (special_code == kScanLeft && s.SidePos_px > 0 && s.SideSpeed_px > -kKeySpeedLimit_px) {
    SetSideSpeed(s, s.SideSpeed_px - kArrowStep_px);
    s.SideDir = kScrollUp;
  }
  if (!s.Vertical) return;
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
// A key ends the run where it stands; it is left waiting for the scroll loop. Art taller
// than the VGA's display memory takes more rows a frame, so the run lasts no longer than
// it does for the tallest art the VGA holds.
void IntroRun(ScrollState& s) {
  s.ScrollPos_px = 0;
  s.ScrollSpeed_px = 0;
  const int32_t row_px = CellHeight_px();
  const int32_t limit = s.BottomPos_px / row_px;
  const int32_t step = limit > kIntroRows ? (limit + kIntroRows - 1) / kIntroRows : 1;
  for (int32_t k = 0;; k = k + step < limit ? k + step : limit) {
    s.ScrollDir = kScrollDown;
    if (KeyPressed()) {
      s.ScrollPos_px = k * row_px;
      return;
    }
    ScrollTo(k * row_px);
    if (k == limit) break;
  }
  int32_t k = limit;
  for (;;) {
    if (KeyPressed()) break;
    ScrollTo(k * row_px);
    if (k <= 1) break;
    k = k - 2 * step > 1 ? k - 2 * step : 1;
  }
  s.ScrollPos_px = kTopRest_px;
  s.ScrollSpeed_px = 0;
  s.ScrollDir = kScrollNone;
}

}  // namespace

int32_t ScreenRows() {
  PortOut(kPortCrtcIndex, kCrtcVerticalDisplayEnd);
  int32_t end = PortIn(kPortCrtcData);
  PortOut(kPortCrtcIndex, kCrtcOverflow);
  const uint8_t overflow = PortIn(kPortCrtcData);
  end |= ((overflow >> 1) & 1) << 8 | ((overflow >> 6) & 1) << 9;
  const int32_t cell_height_px = CellHeight_px();
  return (end + 1 + cell_height_px - 1) / cell_height_px;
}

int32_t ScreenColumns() {
  PortOut(kPortCrtcIndex, kCrtcHorizontalDisplayEnd);
  return PortIn(kPortCrtcData) + 1;
}

int32_t BottomPosFor(int32_t row_count) {
  // The rows wholly inside the display memory: 204 of the VGA's 32 KB in the text mode.
  const int64_t row_bytes = static_cast<int64_t>(RowWidthCells()) * 2;
  const int32_t display_rows =
      TextPageExtended() ? static_cast<int32_t>(DisplayMemoryBytes() / row_bytes) : kDisplay_rows;
  const int32_t rows = row_count < display_rows ? row_count : display_rows;
  return (rows - ScreenRows()) * CellHeight_px();
}

void ScrollTo(int32_t position, int32_t side_px) {
  // The row and its pixel rows in the adapter's character rows and row width: 16 and 80
  // in the text mode; sideways the column and its pixel in cells of the cell width.
  const int32_t cell_height_px = CellHeight_px();
  const int32_t cell_width_px = CellWidth_px();
  const uint32_t start =
      static_cast<uint32_t>(position / cell_height_px) * static_cast<uint32_t>(RowWidthCells()) +
      static_cast<uint32_t>(side_px / cell_width_px);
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
  // The pixel within the column, for a view that moves sideways: the VGA counts 9-dot
  // panning from 8 (no move), then 0..7 for 1..8 pixels.
  if (side_px != 0 || panning_used) {
    const int32_t pixel = side_px % cell_width_px;
    const int32_t value = cell_width_px == 9 ? (pixel == 0 ? 8 : pixel - 1) : pixel;
    PortIn(kPortInputStatus1);
    PortOut(kPortAttrIndexData, kAttrPaletteAddressSource | kAttrHorizontalPanning);
    PortOut(kPortAttrIndexData, static_cast<uint8_t>(value));
    panning_used = side_px != 0;
  }
  while ((PortIn(kPortInputStatus1) & kStatusRetrace) != 0) {
  }
  if (Music.PollMixView) PollMixer();
}

FrameTones ScrollStep(ScrollState& s, uint8_t special_code) {
  FrameTones tones;
  ApplyKeys(s, special_code);
  s.ScrollPos_px += s.ScrollSpeed_px;
  s.SidePos_px += s.SideSpeed_px;
  if (++s.FrictionTick == kFrictionFrames) {
    s.FrictionTick = 0;
    if (s.ScrollSpeed_px > 0) SetSpeed(s, s.ScrollSpeed_px - 1);
    if (s.ScrollSpeed_px < 0) SetSpeed(s, s.ScrollSpeed_px + 1);
    if (s.SideSpeed_px > 0) SetSideSpeed(s, s.SideSpeed_px - 1);
    if (s.SideSpeed_px < 0) SetSideSpeed(s, s.SideSpeed_px + 1);
  }
  // Sideways: a bounce off the right edge and off the left one, with the clicks of the
  // bottom and the top.
  if (s.SideSpeed_px > 0) s.SideDir = kScrollDown;
  if (s.SideSpeed_px < 0) s.SideDir = kScrollUp;
  if (s.SidePos_px > s.RightPos_px && s.SideDir == kScrollDown) {
    if (s.BottomSound) AddTone(tones, kBottomSound);
    s.SidePos_px = s.RightPos_px;
    SetSideSpeed(s, -(s.SideSpeed_px / 2));
    s.SideDir = kScrollUp;
    AddTone(tones, kBottomClick);
  }
  if (s.SidePos_px < 0 && s.SideDir == kScrollUp) {
    if (s.TopSound) AddTone(tones, kTopSound);
    s.SidePos_px = 0;
    SetSideSpeed(s, -(s.SideSpeed_px / 2));
    s.SideDir = kScrollDown;
    AddTone(tones, kTopClick);
  }
  if (!s.Vertical) return tones;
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

void ScrollArt(int32_t row_count, int32_t page_columns) {
  ScrollState s;
  s.TopSound = Browser.TopSound != 0;
  s.BottomSound = Browser.BottomSound != 0;
  const int32_t hidden_columns = page_columns - ScreenColumns();
  s.RightPos_px = hidden_columns > 0 ? hidden_columns * CellWidth_px() : 0;
  s.Vertical = row_count > ScreenRows();
  if (s.Vertical) {
    s.BottomPos_px = BottomPosFor(row_count);
    IntroRun(s);
  }
  // The key that ended the intro, if any; after a special key its code is read as a plain
  // character in the first frame below.
  s.PlainKey = KeyPressed() ? ReadKey() : 0;
  if (Music.PollMixView) {
    WaitRetrace();
    SetPolling(true);
  }
  s.FrictionTick = 0;
  do {
    ScrollTo(s.ScrollPos_px, s.SidePos_px);
    uint8_t special_code = 0;
    if (KeyPressed()) {
      s.PlainKey = ReadKey();
      if (s.PlainKey == 0) special_code = ReadKey();
    }
    PlayTones(ScrollStep(s, special_code));
  } while (s.PlainKey != kKeyEscape);
}
