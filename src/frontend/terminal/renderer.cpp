#include "frontend/terminal/renderer.h"

#include <bit>

#include "platform/cp437.h"
#include "platform/vga_font.h"

namespace {

// The ROM glyph whose dots are nearest those of a glyph of height_px lines: a terminal
// shows the code page's glyphs, so a file's own font shows as the nearest of them.
uint8_t NearestRomGlyph(const uint8_t* glyph, int height_px) {
  int best = 0x20;
  int best_distance = 1 << 30;
  for (int ch = 0; ch < 256; ++ch) {
    int distance = 0;
    for (int line = 0; line < 16 && distance < best_distance; ++line) {
      const uint8_t dots = glyph[line * height_px / 16];
      distance += std::popcount(static_cast<unsigned>(dots ^ kVgaFont8Dot[ch][line]));
    }
    if (distance < best_distance) {
      best_distance = distance;
      best = ch;
    }
  }
  return static_cast<uint8_t>(best);
}

// A cell of the view as the terminal's 80 x 25 screen shows it; cells the view does not
// reach (a smaller screen, taller cells) are blank.
const uint8_t* ShownCell(const CellView& picture, int row, int column) {
  static constexpr uint8_t kNothing[2] = {0, 0};
  if (row < 0 || column < 0 || row > picture.rows || column > picture.columns) return kNothing;
  return ViewCell(picture, row, column);
}

// A blank cell shows no foreground, so any pen colour draws it.
constexpr uint32_t kAnyColor = 0xFFFFFFFF;

// Reprinting a few unchanged cells is shorter than a cursor move over them.
constexpr int kMaxReprintCells = 3;
// A scroll (region, moves, line feeds) costs about as much as this many cells.
constexpr int kScrollCostCells = 8;

bool IsBlank(uint8_t ch) {
  return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

void AppendGlyph(std::string* out, uint8_t ch) {
  if (ch >= 0x20 && ch < 0x7F) {
    *out += static_cast<char>(ch);
  } else {
    AppendUtf8(*out, Cp437ToUnicode(ch));
  }
}

}  // namespace

TerminalRenderer::TerminalRenderer(ColorMode mode, const TerminalSize& size) : mode_(mode) {
  Resize(size);
}

void TerminalRenderer::Resize(const TerminalSize& size) {
  size_ = size;
  origin_row_ = ScreenOriginRow(size);
  origin_column_ = ScreenOriginColumn(size);
  contents_known_ = false;
  message_shown_ = false;
}

void TerminalRenderer::RenderTooSmall(std::string* out) {
  if (message_shown_) return;
  AppendTooSmallMessage(size_, out);
  message_shown_ = true;
  contents_known_ = false;
  pen_known_ = false;
  cursor_shown_ = false;
  cursor_row_ = cursor_column_ = -1;
}

void TerminalRenderer::FollowFont(const CellView& picture) {
  if (picture.rom_font || (picture.font_generation == map_generation_ &&
                           picture.font_a == map_font_a_ && picture.font_b == map_font_b_))
    return;
  for (int map = 0; map < 2; ++map) {
    const uint8_t* font = map == 0 ? picture.font_b : picture.font_a;
    for (int ch = 0; ch < 256; ++ch)
      glyph_map_[map][ch] = font == nullptr ? static_cast<uint8_t>(ch)
                                            : NearestRomGlyph(font + static_cast<size_t>(ch) * 32,
                                                              picture.cell_height_px);
  }
  map_generation_ = picture.font_generation;
  map_font_a_ = picture.font_a;
  map_font_b_ = picture.font_b;
}

void TerminalRenderer::Want(const CellView& picture, int row_offset, int column_offset) {
  FollowFont(picture);
  uint8_t palette_rgb[16][3];
  ViewPaletteRgb(picture, palette_rgb);
  uint32_t colors[16];
  for (int i = 0; i < 16; ++i) colors[i] = TermColor(mode_, palette_rgb[i]);
  const uint8_t background_bits = picture.blink_enabled ? 0x07 : 0x0F;
  for (int r = 0; r < kTextRows; ++r) {
    for (int c = 0; c < kTextColumns; ++c) {
      const uint8_t* shown = ShownCell(picture, r + row_offset, c + column_offset);
      uint8_t attr = shown[1];
      uint8_t ch = picture.rom_font ? shown[0] : glyph_map_[(attr >> 3) & 1][shown[0]];
      Cell& cell = want_[r][c];
      cell.known = true;
      // Bit 7 blinks, or with blinking off gives the bright backgrounds.
      cell.bg = colors[(attr >> 4) & background_bits];
      cell.fg = colors[attr & 15];
      cell.ch = ch;
      // In the hidden phase of blinking the foreground takes the background colour.
      if (IsBlank(ch) || (picture.blink_enabled && (attr & 0x80) && !picture.blink_on)) {
        cell.ch = ' ';
        cell.fg = kAnyColor;
      }
    }
  }
}

// Cells of want_ that differ from what the terminal would show after its rows moved up
// by shift (down for a negative shift).
int TerminalRenderer::Differences(int shift) const {
  int count = 0;
  for (int r = 0; r < kTextRows; ++r) {
    int from = r + shift;
    if (from < 0 || from >= kTextRows) {
      count += kTextColumns;
      continue;
    }
    for (int c = 0; c < kTextColumns; ++c)
      if (!(want_[r][c] == shown_[from][c])) ++count;
  }
  return count;
}

void TerminalRenderer::ScrollIfCheaper(int64_t top_cell, int row_width_cells, std::string* out) {
  // The display start moved by whole rows, or the text moved up a row in place (the
  // console scrolling at its bottom row).
  int candidates[2] = {0, 1};
  const int64_t delta = top_cell - shown_top_cell_;
  const int64_t width = row_width_cells > 0 ? row_width_cells : kTextColumns;
  if (delta % width == 0 && delta / width > -kTextRows && delta / width < kTextRows)
    candidates[0] = static_cast<int>(delta / width);
  int best_shift = 0;
  int best_cost = Differences(0);
  for (int shift : candidates) {
    if (shift == 0 || shift == best_shift) continue;
    int cost = Differences(shift) + kScrollCostCells;
    if (cost < best_cost) {
      best_cost = cost;
      best_shift = shift;
    }
  }
  if (best_shift == 0) return;

  // Rows that come in take the current background on some terminals: reset it first.
  *out += "\x1b[0m";
  pen_known_ = false;
  // The rows of the screen are the scroll region; the margins beside them are blank, so
  // whole terminal rows may move.
  bool region = size_.rows != kTextRows;
  if (region) {
    *out += "\x1b[";
    AppendDecimal(out, origin_row_ + 1);
    *out += ';';
    AppendDecimal(out, origin_row_ + kTextRows);
    *out += 'r';
  }
  if (best_shift > 0) {
    *out += "\x1b[";
    AppendDecimal(out, origin_row_ + kTextRows);
    *out += 'H';
    for (int i = 0; i < best_shift; ++i) *out += '\n';  // line feed at the bottom margin
  } else {
    *out += "\x1b[";
    if (origin_row_ > 0) AppendDecimal(out, origin_row_ + 1);
    *out += 'H';
    for (int i = 0; i < -best_shift; ++i) *out += "\x1bM";  // reverse index at the top
  }
  if (region) *out += "\x1b[r";
  cursor_row_ = cursor_column_ = -1;

  if (best_shift > 0) {
    for (int r = 0; r < kTextRows; ++r)
      for (int c = 0; c < kTextColumns; ++c)
        shown_[r][c] = r + best_shift < kTextRows ? shown_[r + best_shift][c] : Cell{};
  } else {
    for (int r = kTextRows - 1; r >= 0; --r)
      for (int c = 0; c < kTextColumns; ++c)
        shown_[r][c] = r + best_shift >= 0 ? shown_[r + best_shift][c] : Cell{};
  }
}

void TerminalRenderer::MoveTo(int row, int column, std::string* out) {
  if (cursor_row_ == row && cursor_column_ == column) return;
  if (cursor_row_ == row && cursor_column_ >= 0 && column > cursor_column_) {
    int gap = column - cursor_column_;
    bool reprint = pen_known_ && gap <= kMaxReprintCells;
    for (int c = cursor_column_; reprint && c < column; ++c) {
      const Cell& cell = shown_[row][c];
      reprint = cell.known && cell.ch < 0x7F && cell.bg == pen_bg_ &&
                (cell.fg == kAnyColor || cell.fg == pen_fg_);
    }
    if (reprint) {
      for (int c = cursor_column_; c < column; ++c) AppendGlyph(out, shown_[row][c].ch);
    } else {
      *out += "\x1b[";
      if (gap > 1) AppendDecimal(out, gap);
      *out += 'C';
    }
  } else if (cursor_row_ >= 0 && row == cursor_row_ + 1 && column == 0 && origin_column_ == 0) {
    *out += "\r\n";
  } else {
    const int terminal_row = origin_row_ + row;
    const int terminal_column = origin_column_ + column;
    *out += "\x1b[";
    if (terminal_row > 0 || terminal_column > 0) AppendDecimal(out, terminal_row + 1);
    if (terminal_column > 0) {
      *out += ';';
      AppendDecimal(out, terminal_column + 1);
    }
    *out += 'H';
  }
  cursor_row_ = row;
  cursor_column_ = column;
}

void TerminalRenderer::SetPen(const Cell& cell, std::string* out) {
  bool set_bg = !pen_known_ || pen_bg_ != cell.bg;
  bool set_fg = cell.fg != kAnyColor && (!pen_known_ || pen_fg_ != cell.fg);
  if (!pen_known_ && cell.fg == kAnyColor) {
    // The pen's foreground is unknown: give it one, so later cells can rely on it.
    set_fg = true;
  }
  if (!set_bg && !set_fg) return;
  uint32_t fg = cell.fg != kAnyColor ? cell.fg : (pen_known_ ? pen_fg_ : cell.bg);
  *out += "\x1b[";
  if (set_fg) AppendSgrColor(out, mode_, fg, false);
  if (set_fg && set_bg) *out += ';';
  if (set_bg) AppendSgrColor(out, mode_, cell.bg, true);
  *out += 'm';
  pen_fg_ = fg;
  pen_bg_ = cell.bg;
  pen_known_ = true;
}

void TerminalRenderer::Put(int row, int column, std::string* out) {
  const Cell& cell = want_[row][column];
  MoveTo(row, column, out);
  SetPen(cell, out);
  AppendGlyph(out, cell.ch);
  shown_[row][column] = cell;
  // Past the last column the cursor stays there or moves beyond the screen, depending
  // on the terminal's width; it stays on the row, since autowrap is off.
  cursor_column_ = column + 1 < kTextColumns ? column + 1 : -1;
}

void TerminalRenderer::SetCursor(const CellView& picture, int row_offset, std::string* out) {
  int row = picture.cursor_row - row_offset;
  bool visible = picture.cursor_visible && row >= 0 && row < kTextRows &&
                 picture.cursor_column >= 0 && picture.cursor_column < kTextColumns;
  if (visible) {
    MoveTo(row, picture.cursor_column, out);
    if (!cursor_shown_) *out += "\x1b[?25h";
  } else if (cursor_shown_) {
    *out += "\x1b[?25l";
  }
  cursor_shown_ = visible;
}

void TerminalRenderer::Render(const CellView& picture, std::string* out) {
  if (!ScreenFits(size_)) {
    RenderTooSmall(out);
    return;
  }
  // A terminal moves its text by whole cells: from half a cell's height (or width) hidden
  // on, the screen starts at the next row (or column).
  const int row_offset = picture.preset_row_scan >= picture.cell_height_px / 2 ? 1 : 0;
  const int column_offset = picture.pan_px * 2 >= picture.cell_width_px ? 1 : 0;
  const int64_t top_cell = static_cast<int64_t>(picture.start_address) +
                           static_cast<int64_t>(row_offset) * picture.row_width_cells +
                           column_offset;
  Want(picture, row_offset, column_offset);
  if (!contents_known_) {
    *out += "\x1b[0m\x1b[?25l\x1b[2J";
    for (auto& row : shown_)
      for (Cell& cell : row) cell = Cell{};
    pen_known_ = false;
    cursor_shown_ = false;
    cursor_row_ = cursor_column_ = -1;
    contents_known_ = true;
  } else {
    ScrollIfCheaper(top_cell, picture.row_width_cells, out);
  }
  shown_top_cell_ = top_cell;

  bool drawing = false;
  for (int r = 0; r < kTextRows; ++r) {
    for (int c = 0; c < kTextColumns; ++c) {
      if (want_[r][c] == shown_[r][c]) continue;
      if (!drawing && cursor_shown_) {
        *out += "\x1b[?25l";  // no cursor flying over the screen while it is drawn
        cursor_shown_ = false;
      }
      drawing = true;
      Put(r, c, out);
    }
  }
  SetCursor(picture, row_offset, out);
}

void AppendRowsAboveCursor(const CellView& picture, ColorMode mode, std::string* out) {
  int rows = picture.cursor_row < 0
                 ? 0
                 : (picture.cursor_row > kTextRows ? kTextRows : picture.cursor_row);
  uint8_t palette_rgb[16][3];
  ViewPaletteRgb(picture, palette_rgb);
  uint32_t colors[16];
  for (int i = 0; i < 16; ++i) colors[i] = TermColor(mode, palette_rgb[i]);
  const uint8_t background_bits = picture.blink_enabled ? 0x07 : 0x0F;
  for (int r = 0; r < rows; ++r) {
    int end = kTextColumns;
    while (end > 0 && IsBlank(ShownCell(picture, r, end - 1)[0]) &&
           ((ShownCell(picture, r, end - 1)[1] >> 4) & background_bits) == 0)
      --end;
    uint32_t pen_fg = kAnyColor, pen_bg = kAnyColor;
    for (int c = 0; c < end; ++c) {
      uint8_t ch = ShownCell(picture, r, c)[0];
      uint8_t attr = ShownCell(picture, r, c)[1];
      uint32_t fg = colors[attr & 15], bg = colors[(attr >> 4) & background_bits];
      bool set_fg = !IsBlank(ch) && fg != pen_fg;
      bool set_bg = bg != pen_bg;
      if (set_fg || set_bg) {
        *out += "\x1b[";
        if (set_fg) AppendSgrColor(out, mode, fg, false);
        if (set_fg && set_bg) *out += ';';
        if (set_bg) AppendSgrColor(out, mode, bg, true);
        *out += 'm';
        if (set_fg) pen_fg = fg;
        pen_bg = bg;
      }
      AppendGlyph(out, IsBlank(ch) ? ' ' : ch);
    }
    *out += "\x1b[0m\r\n";
  }
}
