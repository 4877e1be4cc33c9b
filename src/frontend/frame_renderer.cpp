#include "frontend/frame_renderer.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/vga_font.h"

namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101ull;
constexpr int kRowCounterMask = 31;  // the row scan counter has 5 bits

// For each glyph line byte, 8 pixel bytes that are FFh where the dot is set, leftmost dot
// first in memory. A line then costs one AND and one XOR for all 8 dots, with no branch.
struct DotMasks {
  uint64_t mask[256] = {};
};

constexpr DotMasks MakeDotMasks() {
  DotMasks masks;
  for (int bits = 0; bits < 256; ++bits) {
    std::array<uint8_t, 8> dots = {};
    for (int dot = 0; dot < 8; ++dot) dots[dot] = ((bits >> (7 - dot)) & 1) ? 0xFF : 0x00;
    masks.mask[bits] = std::bit_cast<uint64_t>(dots);
  }
  return masks;
}

constexpr DotMasks kDotMasks = MakeDotMasks();

// A text row's cells as the scan lines need them: the character, the background spread
// over 8 pixel bytes, and foreground XOR background likewise.
struct RowColours {
  uint8_t ch[kTextColumns] = {};
  uint8_t background[kTextColumns] = {};
  uint8_t difference[kTextColumns] = {};  // foreground ^ background
  uint8_t ninth_mask[kTextColumns] = {};  // 01h when the glyph repeats its 8th dot
  uint64_t background8[kTextColumns] = {};
  uint64_t difference8[kTextColumns] = {};
};

void PrepareRow(const TextRow* rows, int row_count, int row, bool blink_on, RowColours* out) {
  static constexpr TextRow kBlankRow = {};
  const TextRow& cells = (row >= 0 && row < row_count) ? rows[row] : kBlankRow;
  for (int c = 0; c < kTextColumns; ++c) {
    const uint8_t ch = cells[c][0];
    const uint8_t attr = cells[c][1];
    const uint8_t background = static_cast<uint8_t>((attr >> 4) & 0x07);
    // Attribute bit 7 blinks: in the hidden phase the foreground takes the background.
    const bool hidden = (attr & 0x80) != 0 && !blink_on;
    const uint8_t foreground = hidden ? background : static_cast<uint8_t>(attr & 0x0F);
    const uint8_t difference = static_cast<uint8_t>(foreground ^ background);
    out->ch[c] = ch;
    out->background[c] = background;
    out->difference[c] = difference;
    out->ninth_mask[c] = RepeatsEighthDot(ch) ? 0x01 : 0x00;
    out->background8[c] = background * kEveryByte;
    out->difference8[c] = difference * kEveryByte;
  }
}

void DrawGlyphLine(const RowColours& row, int line, int cell_width_px, uint8_t* out) {
  const uint8_t(*font)[16] = cell_width_px == 9 ? kVgaFont9Dot : kVgaFont8Dot;
  // Lines 16..31 of the character generator are empty in every BIOS font.
  const bool inside_glyph = line < kCellHeightPx;
  for (int c = 0; c < kTextColumns; ++c) {
    const uint8_t bits = inside_glyph ? font[row.ch[c]][line] : 0;
    const uint64_t dots = row.background8[c] ^ (row.difference8[c] & kDotMasks.mask[bits]);
    std::memcpy(out, &dots, sizeof dots);
    if (cell_width_px == 9) {
      const uint8_t ninth_set = static_cast<uint8_t>(0 - (bits & row.ninth_mask[c]));
      out[8] = static_cast<uint8_t>(row.background[c] ^ (row.difference[c] & ninth_set));
    }
    out += cell_width_px;
  }
}

// The cursor fills its scan lines of the cell in the cell's own foreground colour.
bool CursorOnLine(const TextLook& look, int row, int line) {
  return look.cursor_on && row == look.cursor_row && look.cursor_column >= 0 &&
         look.cursor_column < kTextColumns && look.cursor_start_line <= look.cursor_end_line &&
         line >= look.cursor_start_line && line <= look.cursor_end_line;
}

void DrawCursorLine(const RowColours& row, const TextLook& look, uint8_t* line_start) {
  const int c = look.cursor_column;
  const uint8_t foreground = static_cast<uint8_t>(row.background[c] ^ row.difference[c]);
  std::memset(line_start + c * look.cell_width_px, foreground,
              static_cast<size_t>(look.cell_width_px));
}

}  // namespace

void DacPaletteToRgb(const uint8_t dac[16][3], uint8_t rgb[16][3]) {
  for (int i = 0; i < 16; ++i)
    for (int channel = 0; channel < 3; ++channel) rgb[i][channel] = DacToRgb8(dac[i][channel]);
}

void RenderTextRows(const TextRow* rows, int row_count, int first_line, int height_px,
                    const TextLook& look, uint8_t* pixels, int pitch) {
  const int cell_width_px = look.cell_width_px == 8 ? 8 : 9;
  TextLook shown = look;
  shown.cell_width_px = cell_width_px;
  RowColours colours;
  int row = 0;
  int line = first_line & kRowCounterMask;
  PrepareRow(rows, row_count, row, look.blink_on, &colours);
  for (int y = 0; y < height_px; ++y) {
    uint8_t* out = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    DrawGlyphLine(colours, line, cell_width_px, out);
    if (CursorOnLine(shown, row, line)) DrawCursorLine(colours, shown, out);
    if (line == kCellHeightPx - 1) {
      line = 0;
      ++row;
      PrepareRow(rows, row_count, row, look.blink_on, &colours);
    } else {
      line = (line + 1) & kRowCounterMask;
    }
  }
}

void RenderFrame(const TextRow* rows, int row_count, int first_line, int height_px,
                 const TextLook& look, const uint8_t dac[16][3], FrameImage* image) {
  const int cell_width_px = look.cell_width_px == 8 ? 8 : 9;
  image->width_px = FrameWidthPx(cell_width_px);
  image->height_px = height_px > 0 ? height_px : 0;
  image->pixels.resize(static_cast<size_t>(image->width_px) *
                       static_cast<size_t>(image->height_px));
  RenderTextRows(rows, row_count, first_line, image->height_px, look, image->pixels.data(),
                 image->width_px);
  DacPaletteToRgb(dac, image->palette_rgb);
}

void RenderCellView(const CellView& view, int cell_width_px, FrameImage* image) {
  TextLook look;
  look.cell_width_px = cell_width_px;
  look.blink_on = view.blink_on;
  look.cursor_on = view.cursor_visible && view.cursor_blink_on;
  look.cursor_column = view.cursor_column;
  look.cursor_row = view.cursor_row;
  look.cursor_start_line = view.cursor_start_line;
  look.cursor_end_line = view.cursor_end_line;
  RenderFrame(view.cells, 26, view.preset_row_scan, kScreenHeightPx, look, view.palette, image);
}
