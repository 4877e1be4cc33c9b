#include "frontend/cell_view.h"

#include <cstring>

#include "platform/text_page.h"
#include "platform/vga.h"
#include "platform/vga_timing.h"

namespace {

// Character blink: attribute bit 7 shows the foreground for 16 frames, then hides it for
// 16; the cursor blinks twice as fast.
constexpr int64_t kBlinkFrames = 16;
constexpr int64_t kCursorBlinkFrames = 8;

int ShownRows(const CellView& view) {
  return view.preset_row_scan ? 26 : 25;
}

}  // namespace

CellView CaptureCellView(int64_t time_us) {
  CellView v;
  v.start_address = VgaStartAddress();
  v.preset_row_scan = VgaPresetRowScan();
  for (int r = 0; r < 26; ++r) {
    for (int c = 0; c < 80; ++c) {
      uint32_t offset =
          (v.start_address + static_cast<uint32_t>(r) * 80u + static_cast<uint32_t>(c)) * 2u;
      // Addresses past the display memory show nothing.
      if (offset + 1 < kDisplayMemoryBytes) {
        v.cells[r][c][0] = TextPage[offset];
        v.cells[r][c][1] = TextPage[offset + 1];
      }
    }
  }
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch) v.palette[i][ch] = Vga.dac[VgaColorDacIndex(static_cast<uint8_t>(i))][ch];
  const int64_t frame = FrameAtUs(time_us);
  v.blink_on = (frame / kBlinkFrames) % 2 == 0;
  v.cursor_blink_on = (frame / kCursorBlinkFrames) % 2 == 0;
  // The cursor relative to the display start; off the screen it is not visible, and its
  // row is then above 0 or below 24.
  int cursor = static_cast<int>(VgaCursorAddress()) - static_cast<int>(v.start_address);
  v.cursor_visible = VgaCursorVisible() && cursor >= 0 && cursor < 25 * 80;
  v.cursor_row = cursor >= 0 ? cursor / 80 : -((-cursor + 79) / 80);
  v.cursor_column = cursor - v.cursor_row * 80;
  v.cursor_start_line = Vga.crtc[kCrtcCursorStart] & 0x1F;
  v.cursor_end_line = Vga.crtc[kCrtcCursorEnd] & 0x1F;
  v.video_mode = Vga.video_mode;
  v.time_us = time_us;
  return v;
}

bool SameScreen(const CellView& a, const CellView& b) {
  // The 26th row shows only while the preset row scan hides part of the first.
  const size_t shown_bytes = static_cast<size_t>(ShownRows(a)) * sizeof a.cells[0];
  return a.start_address == b.start_address && a.preset_row_scan == b.preset_row_scan &&
         std::memcmp(a.cells, b.cells, shown_bytes) == 0 &&
         std::memcmp(a.palette, b.palette, sizeof a.palette) == 0 &&
         a.cursor_visible == b.cursor_visible &&
         (!a.cursor_visible ||
          (a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row));
}

bool AnyBlinkingCell(const CellView& view) {
  for (int r = 0; r < ShownRows(view); ++r)
    for (int c = 0; c < 80; ++c)
      if (view.cells[r][c][1] & 0x80) return true;
  return false;
}

bool ShownScreen::NeedsPresent(const CellView& view) const {
  if (!valid_ || !SameScreen(view, shown_)) return true;
  return view.blink_on != shown_.blink_on && AnyBlinkingCell(view);
}

void ShownScreen::Shown(const CellView& view) {
  shown_ = view;
  valid_ = true;
}
