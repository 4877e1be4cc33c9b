#include "platform/display.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/frame_log.h"
#include "platform/text_page.h"
#include "platform/vga.h"

namespace {

Display* current_display = nullptr;
Picture presented;         // what the front end was last given
bool presented_valid = false;
Picture logged;            // what the frame log last recorded
bool logged_valid = false;

// Character blink: attribute bit 7 shows the foreground for 16 frames, then hides it for 16.
constexpr int64_t kBlinkFrames = 16;

bool AnyBlinkingCell(const Picture& p) {
  int rows = p.preset_row_scan ? 26 : 25;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 80; ++c)
      if (p.cells[r][c][1] & 0x80) return true;
  return false;
}

bool SameScreen(const Picture& a, const Picture& b) {
  // The 26th row shows only while the preset row scan hides part of the first.
  const size_t shown_bytes = (a.preset_row_scan ? 26 : 25) * sizeof a.cells[0];
  return a.start_address == b.start_address && a.preset_row_scan == b.preset_row_scan &&
         std::memcmp(a.cells, b.cells, shown_bytes) == 0 &&
         std::memcmp(a.palette, b.palette, sizeof a.palette) == 0 &&
         a.cursor_visible == b.cursor_visible &&
         (!a.cursor_visible || (a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row));
}

}  // namespace

void SetDisplay(Display* display) {
  current_display = display;
  presented_valid = false;
}

Display* CurrentDisplay() { return current_display; }

Picture CapturePicture(int64_t time_us) {
  Picture p;
  p.start_address = VgaStartAddress();
  p.preset_row_scan = VgaPresetRowScan();
  for (int r = 0; r < 26; ++r) {
    for (int c = 0; c < 80; ++c) {
      uint32_t offset =
          (p.start_address + static_cast<uint32_t>(r) * 80u + static_cast<uint32_t>(c)) * 2u;
      // Addresses past the display memory show nothing.
      if (offset + 1 < kDisplayMemoryBytes) {
        p.cells[r][c][0] = TextPage[offset];
        p.cells[r][c][1] = TextPage[offset + 1];
      }
    }
  }
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch) p.palette[i][ch] = Vga.dac[Vga.attr_palette[i]][ch];
  p.blink_on = (FrameAtUs(time_us) / kBlinkFrames) % 2 == 0;
  // The cursor relative to the display start; off the screen it is not visible, and its
  // row is then above 0 or below 24.
  int cursor = static_cast<int>(VgaCursorAddress()) - static_cast<int>(p.start_address);
  p.cursor_visible = VgaCursorVisible() && cursor >= 0 && cursor < 25 * 80;
  p.cursor_row = cursor >= 0 ? cursor / 80 : -((-cursor + 79) / 80);
  p.cursor_column = cursor - p.cursor_row * 80;
  p.video_mode = Vga.video_mode;
  p.time_us = time_us;
  return p;
}

void PresentFrame(int64_t time_us) {
  Picture p = CapturePicture(time_us);
  if (!logged_valid || !SameScreen(p, logged)) {
    bool dac_changed =
        logged_valid && std::memcmp(p.palette, logged.palette, sizeof p.palette) != 0;
    FrameLogFrame(time_us, p.start_address, p.preset_row_scan, dac_changed);
    logged = p;
    logged_valid = true;
  }
  if (current_display == nullptr) return;
  bool blink_matters = AnyBlinkingCell(p) && (!presented_valid || p.blink_on != presented.blink_on);
  if (presented_valid && SameScreen(p, presented) && !blink_matters) return;
  current_display->Present(p);
  presented = p;
  presented_valid = true;
}

void InvalidatePresented() { presented_valid = false; }
