// How the picture reaches the terminal: in text cells, as kitty images or in sixels. The
// terminal front end chooses one of them at start and knows it only by this interface;
// what the three share (where the screen stands in the terminal, how long the view has
// stood still, numbers in escape sequences, the line that says the terminal is too
// small) is here as well.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/cell_view.h"
#include "frontend/frame_renderer.h"

// The terminal's size in cells, and the size of one of its cells in pixels (as the
// system or the terminal tells it, else the adapter's own 9 x 16), to which the sixel
// picture is scaled.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
  int cell_width_px = 9;  // the adapter's 9-dot cells
  int cell_height_px = kCellHeightPx;
};

// Whether the 80 x 25 screen fits into the terminal.
bool ScreenFits(const TerminalSize& size);
// The terminal row and column (from 0) of the screen's top-left cell: a larger terminal
// shows the screen in its middle.
int ScreenOriginRow(const TerminalSize& size);
int ScreenOriginColumn(const TerminalSize& size);

class TerminalPicture {
 public:
  virtual ~TerminalPicture() = default;

  // The terminal's size: given before the first picture, and again after a resize or a
  // return from a suspend. What the terminal shows is unknown then: the next picture is
  // drawn whole.
  virtual void Resize(const TerminalSize& size) = 0;
  // True when a picture is due although the screen did not change (the view has come to
  // rest and the picture shown is not the one drawn at rest).
  virtual bool WantsRender(const CellView& picture) const = 0;
  // Appends to *out what turns the terminal's contents into the picture.
  virtual void Render(const CellView& picture, std::string* out) = 0;
  // A constant sequence sent on every way out before the terminal's modes are restored
  // (the pictures' images deleted, their modes reset); nullptr for none.
  virtual const char* LeaveSequence() const = 0;
};

// How long the view has stood still at the position (display start and preset row scan)
// of the pictures drawn: the kitty picture sends more of the display memory while the
// view moves, the sixel picture draws cells until it rests.
class ViewMotion {
 public:
  // A view not seen moving has stood still for this long.
  static constexpr int64_t kNeverMoved_us = INT64_MAX;

  // The picture is drawn: its position is noted, and a change of it as motion at its time.
  void Note(const CellView& picture);
  // How long the view has stood at the picture's position by the picture's time: 0 when
  // that position is not the one last noted.
  int64_t StillFor_us(const CellView& picture) const;

 private:
  bool seen_ = false;
  bool moved_ = false;
  uint32_t start_address_ = 0;
  uint8_t preset_row_scan_ = 0;
  int64_t moved_us_ = 0;  // when the position last changed
};

// Appends the decimal digits of n (an escape sequence's parameter).
void AppendDecimal(std::string* out, long n);

// Appends what clears the terminal and says that it is too small for the screen.
void AppendTooSmallMessage(const TerminalSize& size, std::string* out);
