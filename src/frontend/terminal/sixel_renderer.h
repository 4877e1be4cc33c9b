// The VGA picture in a terminal that draws sixels but has no way to move an image: the
// picture itself while the view rests and while its colours fade, and the cell picture
// while it moves, since a sixel picture a frame would outrun most links. The cursor
// stands still in the sixel picture: each phase of its blinking would cost a picture.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/cell_view.h"
#include "frontend/frame_renderer.h"
#include "frontend/terminal/picture.h"
#include "frontend/terminal/renderer.h"

// Appends the frame as sixels, scaled to width_px x height_px (each target pixel takes
// the frame pixel under its top-left corner), in the frame's 16 colours, below top_px and
// right of left_px pixels that it leaves unset. The sixel picture declares square pixels
// and its size, so the terminal draws it as it is.
void AppendSixels(const FrameImage& frame, int width_px, int height_px, int left_px, int top_px,
                  std::string* out);

// Puts back the sixel scrolling mode the terminal starts with.
extern const char kSixelLeaveSequence[];

class SixelRenderer : public TerminalPicture {
 public:
  // The view rests once its position has not changed for this long.
  static constexpr int64_t kRest_us = 100000;

  // cell_width_px: the adapter's dots a character. The picture's 80 x 25 cells are scaled
  // to the terminal's cells, of the size that the terminal's size gives.
  SixelRenderer(ColorMode mode, const TerminalSize& size);

  void Resize(const TerminalSize& size) override;
  // True when the view has come to rest and the terminal shows cells.
  bool WantsRender(const CellView& picture) const override;
  void Render(const CellView& picture, std::string* out) override;
  const char* LeaveSequence() const override { return kSixelLeaveSequence; }

 private:
  TerminalSize size_;
  TerminalRenderer cells_;
  bool sixels_shown_ = false;  // the terminal shows the sixel picture, not the cells
  ShownScreen drawn_;          // what the sixel picture shown was drawn from
  ViewMotion motion_;
};
