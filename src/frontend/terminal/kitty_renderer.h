// The VGA picture in a terminal that speaks the kitty graphics protocol. The display
// memory goes to the terminal as one tall image; while only the display start and the
// preset row scan change, a frame re-places that image with another source rectangle,
// as the adapter shows another part of its memory without drawing anything. New pixels
// are sent only when something shown in them changed (cells, colours, blink phase,
// cursor), and the image they replace is deleted, so the terminal keeps two at most: the
// one shown, and while blinking cells or the cursor are shown, the same memory in the
// other phase.
//
// A step of a fade moves all 16 colours of the picture shown the same part of the way
// towards one colour (or back from it): the terminal composes it as that colour laid
// over the picture at that opacity. So while the DAC's colours are such a blend of the
// colours the picture was drawn in, the picture stays (new cells are drawn in its colours)
// and a one-pixel image of the fade's colour, stretched over the screen above it, changes
// its opacity a step at a time: a hundred bytes a step instead of the picture. Any other
// change of the colours is sent as pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/cell_view.h"
#include "frontend/terminal/picture.h"

// Deletes every image and placement; sent on every way out. It first ends whatever a
// signal cut in half: a control string (ESC backslash) and a chunked transmission (a last,
// empty chunk).
extern const char kKittyLeaveSequence[];

class KittyRenderer : public TerminalPicture {
 public:
  explicit KittyRenderer(const TerminalSize& size);

  // The terminal's images and text are unknown: everything is sent again, the placement
  // in the middle of the terminal.
  void Resize(const TerminalSize& size) override;
  bool WantsRender(const CellView&) const override { return false; }
  // The display memory around the picture is read through the cell view.
  void Render(const CellView& picture, std::string* out) override;
  const char* LeaveSequence() const override { return kKittyLeaveSequence; }

 private:
  // An image of ours in the terminal and what its pixels were drawn from.
  struct Image {
    uint32_t id = 0;             // 0: none
    int64_t base_cell = 0;       // display memory cell of its top-left corner
    int rows = 0;                // text rows it holds
    int columns_stored = 0;      // cells a row of it holds (the row width and one more)
    int first_line = 0;          // preset row scan drawn at its top (below the cell: one
                                 // screen only, as the view showed it)
    std::vector<uint8_t> cells;  // the cells drawn, rows x columns_stored x (character, attribute)
    uint8_t palette[16][3] = {};
    bool blink_on = true;
    bool cursor_drawn = false;
    int64_t cursor_cell = 0;
    int cursor_start_line = 0;
    int cursor_end_line = 0;
    // The adapter's set-up it was drawn with.
    int cell_width_px = 9;
    int cell_height_px = 16;
    int row_width_cells = 80;
    uint32_t font_generation = 0;
    const uint8_t* font_a = nullptr;
    const uint8_t* font_b = nullptr;
    bool blink_enabled = true;
    bool line_graphics = true;
    int pan_px = 0;    // of the one-screen picture
    int columns = 80;  // of the one-screen picture
  };

  static bool Covers(const Image& image, const CellView& picture, int* source_x_px,
                     int* source_y_px);
  // Whether the two show the same memory in two phases of blinking: of the blinking
  // cells, of the cursor, or both.
  static bool OtherPhase(const Image& a, const Image& b);
  void Transmit(const CellView& picture, bool moving, Image* image, std::string* out) const;
  void Place(const Image& image, const CellView& picture, int source_x_px, int source_y_px,
             std::string* out);
  void Delete(Image* image, bool keep_data, std::string* out);
  // The overlay of a fade step: the colour and opacity laid over the picture (opacity 0:
  // none).
  struct Overlay {
    uint8_t rgba[4] = {};
    bool operator==(const Overlay&) const = default;
  };
  void ShowOverlay(const Overlay& wanted, std::string* out);

  TerminalSize size_;
  bool contents_known_ = false;  // false: clear the terminal and its images first
  Image images_[2];
  int placed_ = -1;  // which of them the placement shows; -1: none
  int placed_x_px_ = 0;
  int placed_y_px_ = 0;
  int placed_width_px_ = 0;
  int placed_height_px_ = 0;
  bool message_shown_ = false;  // the terminal is too small, and says so
  // The image sent for new pixels is the whole display memory while the view moves, one
  // screen while it rests.
  ViewMotion motion_;
  Overlay overlay_;  // what the terminal shows over the picture
};
