// Hardware smooth scrolling of the art viewer: the display start in pixel rows, and the
// momentum, friction and bounces of the scroll loop, one display frame at a time.
#pragma once

#include <cstdint>

#include "platform/text_page.h"

inline constexpr int32_t kTextRow_px = 16;  // 400-line text mode
// Rows wholly inside the 32 KB of display memory; the view never starts lower than
// (kDisplay_rows - kTextRows) text rows from the top.
inline constexpr int32_t kDisplay_rows = 204;

// ScrollDir: which end may bounce.
inline constexpr uint8_t kScrollNone = 0;
inline constexpr uint8_t kScrollUp = 1;
inline constexpr uint8_t kScrollDown = 2;

// What one view of a picture moves through, frame by frame.
struct ScrollState {
  int32_t ScrollPos_px = 0;   // pixel rows from the top of the text page; rests at 1 on top
  int8_t ScrollSpeed_px = 0;  // pixel rows per frame, positive moves down the art
  uint8_t ScrollDir = kScrollNone;
  uint16_t FrictionTick = 0;  // 0, 1, 2: the speed decays once every third frame
  int32_t BottomPos_px = 0;   // largest resting position
  uint8_t PlainKey = 0;       // last plain key read, latched until the next key
  bool TopSound = false;      // the 4 ms tones in front of the bounce clicks
  bool BottomSound = false;
  // A page wider than the screen moves sideways as the view moves down it: Left and Right
  // push it, it slows by itself and bounces off both edges with the same clicks.
  int32_t SidePos_px = 0;         // pixel columns from the page's left edge
  int8_t SideSpeed_px = 0;        // pixel columns per frame, positive moves right along the art
  uint8_t SideDir = kScrollNone;  // kScrollUp: towards the left edge, kScrollDown: the right
  int32_t RightPos_px = 0;        // largest resting position sideways; 0 for a page that fits
  bool Vertical = true;           // false: the art fits the screen's height, only sideways moves
};

struct Tone {
  uint16_t frequency_hz = 0;
  uint16_t duration_ms = 0;
};

// The speaker tones of one frame's bounces, in the order they sound.
struct FrameTones {
  Tone tones[8] = {};
  int count = 0;
};

// (row count - 25) * 16, for art that lies within the display memory; lower art rests
// where its last row in display memory (the 204th on the VGA) is the bottom row of the
// screen. In rows of the adapter's row width and cell height.
int32_t BottomPosFor(int32_t row_count);

// Shows the text page from this position: the start address before the vertical retrace,
// the preset row scan inside it, then the kit's mixer when the viewer polls it. One call
// takes one display frame. side_px, for a page wider than the screen, moves the view
// sideways: the start address takes its column, the horizontal panning its pixel.
void ScrollTo(int32_t position, int32_t side_px = 0);

// One frame of the scroll loop after its ScrollTo and key read: applies the latched plain
// key and the special key of this frame (0 for none), moves, decays the speed, and bounces
// off either end. Returns the tones to sound.
FrameTones ScrollStep(ScrollState& state, uint8_t special_code);

// The intro run down to the bottom and back, then the scroll loop until Escape, for art
// taller than the screen; for art only wider than the screen, the scroll loop alone.
// page_columns: the page's width.
void ScrollArt(int32_t row_count, int32_t page_columns = kTextColumns);
// Character rows the screen shows (its scan lines in rows of the cell height).
int32_t ScreenRows();
// Character columns the screen shows.
int32_t ScreenColumns();
