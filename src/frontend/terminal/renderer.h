// The picture in text cells: the adapter's cells drawn as the terminal's own, sending
// only what changed. It keeps a copy of what the terminal shows and writes escape
// sequences into a string; the caller sends the string in one write.
//
// The 80 x 25 screen sits in the middle of the terminal. A terminal cannot move
// its rows by pixels, so a preset row scan shows as whole rows: from 8 pixel rows hidden
// on, the screen starts at the second text row (the one that fills most of the top).
#pragma once

#include <cstdint>
#include <string>

#include "frontend/cell_view.h"
#include "frontend/terminal/picture.h"
#include "frontend/terminal/term_colors.h"
#include "platform/text_page.h"

class TerminalRenderer : public TerminalPicture {
 public:
  TerminalRenderer(ColorMode mode, const TerminalSize& size);

  void Resize(const TerminalSize& size) override;
  bool WantsRender(const CellView&) const override { return false; }
  void Render(const CellView& picture, std::string* out) override;
  const char* LeaveSequence() const override { return nullptr; }

 private:
  struct Cell {
    uint32_t fg = 0;  // terminal colours (see TermColor); kAnyColor for blanks
    uint32_t bg = 0;
    uint8_t ch = ' ';  // code page 437
    bool known = false;
    bool operator==(const Cell&) const = default;
  };

  void RenderTooSmall(std::string* out);
  void Want(const CellView& picture, int row_offset, int column_offset);
  int Differences(int shift) const;
  void ScrollIfCheaper(int64_t top_cell, int row_width_cells, std::string* out);
  void MoveTo(int row, int column, std::string* out);
  void SetPen(const Cell& cell, std::string* out);
  void Put(int row, int column, std::string* out);
  void SetCursor(const CellView& picture, int row_offset, std::string* out);

  // A file's own font shows in the code page's glyphs nearest each of its own.
  void FollowFont(const CellView& picture);

  ColorMode mode_;
  uint8_t glyph_map_[2][256] = {};  // by attribute bit 3: the map the glyph comes from
  uint32_t map_generation_ = UINT32_MAX;
  const uint8_t* map_font_a_ = nullptr;
  const uint8_t* map_font_b_ = nullptr;
  TerminalSize size_;
  int origin_row_ = 0;  // terminal row and column of the screen's top-left cell
  int origin_column_ = 0;
  bool contents_known_ = false;          // false: clear the terminal and draw everything
  bool message_shown_ = false;           // the "terminal too small" line is on the terminal
  Cell shown_[kTextRows][kTextColumns];  // what the terminal shows
  Cell want_[kTextRows][kTextColumns];   // what the picture being rendered shows
  int64_t shown_top_cell_ = 0;             // text page cell at the top-left of shown_
  int cursor_row_ = -1;                  // terminal cursor; -1: unknown
  int cursor_column_ = -1;
  uint32_t pen_fg_ = 0;
  uint32_t pen_bg_ = 0;
  bool pen_known_ = false;
  bool cursor_shown_ = false;
};

// The rows of the picture above its cursor row, as the normal screen keeps them after
// the run: colours as on screen, attributes reset at the end of each row, blanks with
// the black background left off at the ends of rows.
void AppendRowsAboveCursor(const CellView& picture, ColorMode mode, std::string* out);
