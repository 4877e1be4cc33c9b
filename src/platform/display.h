// The host renderer: the one interface between the emulated adapter and a front end.
#pragma once

#include <cstdint>

// What the adapter shows at the end of a vertical retrace.
struct Picture {
  uint8_t cells[26][80][2] = {};  // 26 rows from the display start: the 26th shows while
                                  // the preset row scan hides part of the first
  uint16_t start_address = 0;     // CRTC start, in cells
  uint8_t preset_row_scan = 0;    // pixel rows of the first row hidden above the screen
  uint8_t palette[16][3] = {};    // DAC colours of text colours 0..15, 0..63
  bool blink_on = true;           // phase of attribute-bit-7 blinking: true = foreground shown
  int cursor_column = 0;          // 0-based
  int cursor_row = 0;
  bool cursor_visible = false;
  uint8_t video_mode = 3;
  int64_t time_us = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  // Shows the picture. Called at the end of a vertical retrace, only when something
  // visible differs from the previous call.
  virtual void Present(const Picture& picture) = 0;
  // Waits at most timeout_us of host time for input and queues any keys that arrived
  // (KeyboardPush*). Returns true when a key was queued. Must not block when timeout_us is 0.
  // A front end whose keys come from a script may end the run here (exit code 125).
  virtual bool PollInput(int64_t timeout_us) = 0;
  // The run is ending with this exit code: write dumps, restore the host terminal.
  // Called once, with the final picture.
  virtual void Close(int exit_code, const Picture& picture) = 0;
};

void SetDisplay(Display* display);
Display* CurrentDisplay();

// Captures what the adapter shows right now.
Picture CapturePicture(int64_t time_us);
// Called by the clock at the end of each vertical retrace.
void PresentFrame(int64_t time_us);
// Forces the next PresentFrame to present even when nothing changed (after a resize).
void InvalidatePresented();
