#include "frontend/frame_renderer.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/vga.h"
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

// A text row's cells as the scan lines need them: each glyph's lines, the background
// spread over 8 pixel bytes, and foreground XOR background likewise.
struct RowColours {
  std::vector<const uint8_t*> glyph;  // the cell's glyph lines
  std::vector<uint8_t> background;
  std::vector<uint8_t> difference;  // foreground ^ background
  std::vector<uint8_t> ninth_mask;  // 01h when the glyph repeats its 8th dot
  std::vector<uint64_t> background8;
  std::vector<uint64_t> difference8;
  int glyph_lines = 32;  // lines a glyph has in its font (16 in the ROM's tables)

  explicit RowColours(size_t cells)
      : glyph(cells),
        background(cells),
        difference(cells),
        ninth_mask(cells),
        background8(cells),
        difference8(cells) {}
};

// The ROM font's glyph lines when no font memory is given, 16 a glyph.
const uint8_t* RomGlyph(int cell_width_px, uint8_t ch) {
  return cell_width_px == 9 ? kVgaFont9Dot[ch] : kVgaFont8Dot[ch];
}

void PrepareRow(const CellGrid& grid, int row, const TextLook& look, RowColours* out) {
  static constexpr uint8_t kBlankCell[2] = {0, 0};
  const size_t cells = out->glyph.size();
  out->glyph_lines = look.font_b != nullptr ? kGlyphBytes : 16;
  for (size_t c = 0; c < cells; ++c) {
    const bool inside = row >= 0 && row < grid.rows && c < static_cast<size_t>(grid.columns);
    const uint8_t* cell =
        inside ? grid.cells + (static_cast<size_t>(row) * static_cast<size_t>(grid.pitch) + c) * 2
               : kBlankCell;
    const uint8_t ch = cell[0];
    const uint8_t attr = cell[1];
    uint8_t background;
    uint8_t foreground = static_cast<uint8_t>(attr & 0x0F);
    if (look.blink_enabled) {
      background = static_cast<uint8_t>((attr >> 4) & 0x07);
      // Attribute bit 7 blinks: in the hidden phase the foreground takes the background.
      if ((attr & 0x80) != 0 && !look.blink_on) foreground = background;
    } else {
      background = static_cast<uint8_t>((attr >> 4) & 0x0F);
    }
    const uint8_t difference = static_cast<uint8_t>(foreground ^ background);
    if (look.font_b != nullptr) {
      out->glyph[c] =
          ((attr & 0x08) ? look.font_a : look.font_b) + static_cast<size_t>(ch) * kGlyphBytes;
    } else {
      out->glyph[c] = RomGlyph(look.cell_width_px, ch);
    }
    out->background[c] = background;
    out->difference[c] = difference;
    out->ninth_mask[c] = look.line_graphics && RepeatsEighthDot(ch) ? 0x01 : 0x00;
    out->background8[c] = background * kEveryByte;
    out->difference8[c] = difference * kEveryByte;
  }
}

void DrawGlyphLine(const RowColours& row, int line, int cell_width_px, uint8_t* out) {
  const bool inside_glyph = line < row.glyph_lines;
  const size_t cells = row.glyph.size();
  for (size_t c = 0; c < cells; ++c) {
    const uint8_t bits = inside_glyph ? row.glyph[c][line] : 0;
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
bool CursorOnLine(const TextLook& look, int row, int line, int cells) {
  return look.cursor_on && row == look.cursor_row && look.cursor_column >= 0 &&
         look.cursor_column < cells && look.cursor_start_line <= look.cursor_end_line &&
         line >= look.cursor_start_line && line <= look.cursor_end_line;
}

void DrawCursorLine(const RowColours& row, const TextLook& look, uint8_t* line_start) {
  const auto c = static_cast<size_t>(look.cursor_column);
  const uint8_t foreground = static_cast<uint8_t>(row.background[c] ^ row.difference[c]);
  std::memset(line_start + c * static_cast<size_t>(look.cell_width_px), foreground,
              static_cast<size_t>(look.cell_width_px));
}

}  // namespace

TextLook ViewLook(const CellView& view) {
  TextLook look;
  look.cell_width_px = view.cell_width_px;
  look.cell_height_px = view.cell_height_px;
  look.pan_px = view.pan_px;
  look.blink_enabled = view.blink_enabled;
  look.blink_on = view.blink_on;
  look.line_graphics = view.line_graphics;
  look.font_b = view.font_b;
  look.font_a = view.font_a;
  look.cursor_on = CursorDrawn(view);
  look.cursor_column = view.cursor_column;
  look.cursor_row = view.cursor_row;
  look.cursor_start_line = view.cursor_start_line;
  look.cursor_end_line = view.cursor_end_line;
  return look;
}

void RenderText(const CellGrid& grid, int first_line, int width_px, int height_px,
                const TextLook& look, uint8_t* pixels, int pitch) {
  TextLook shown = look;
  shown.cell_width_px = look.cell_width_px == 8 ? 8 : 9;
  const int cell_width_px = shown.cell_width_px;
  const int max_line =
      (look.cell_height_px >= 1 && look.cell_height_px <= 32 ? look.cell_height_px : 16) - 1;
  const int pan_px = look.pan_px > 0 ? look.pan_px : 0;
  const int cells = (pan_px + width_px + cell_width_px - 1) / cell_width_px;
  if (width_px <= 0 || cells <= 0) return;
  RowColours colours(static_cast<size_t>(cells));
  // Drawn whole cells at a time into a line of their own, the panning then picks the
  // pixels shown.
  std::vector<uint8_t> line_pixels(static_cast<size_t>(cells) * static_cast<size_t>(cell_width_px) +
                                   8);
  int row = 0;
  int line = first_line & kRowCounterMask;
  PrepareRow(grid, row, shown, &colours);
  for (int y = 0; y < height_px; ++y) {
    DrawGlyphLine(colours, line, cell_width_px, line_pixels.data());
    if (CursorOnLine(shown, row, line, cells)) DrawCursorLine(colours, shown, line_pixels.data());
    std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * pitch, line_pixels.data() + pan_px,
                static_cast<size_t>(width_px));
    if (line == max_line) {
      line = 0;
      ++row;
      PrepareRow(grid, row, shown, &colours);
    } else {
      line = (line + 1) & kRowCounterMask;
    }
  }
}

void RenderTextRows(const TextRow* rows, int row_count, int first_line, int height_px,
                    const TextLook& look, uint8_t* pixels, int pitch) {
  const CellGrid grid = {&rows[0][0][0], kTextColumns, row_count, kTextColumns};
  RenderText(grid, first_line, FrameWidthPx(look.cell_width_px == 8 ? 8 : 9), height_px, look,
             pixels, pitch);
}

void RenderFrame(const TextRow* rows, int row_count, int first_line, int height_px,
                 const TextLook& look, const uint8_t palette_rgb[16][3], FrameImage* image) {
  const int cell_width_px = look.cell_width_px == 8 ? 8 : 9;
  image->width_px = FrameWidthPx(cell_width_px);
  image->height_px = height_px > 0 ? height_px : 0;
  image->pixels.resize(static_cast<size_t>(image->width_px) *
                       static_cast<size_t>(image->height_px));
  RenderTextRows(rows, row_count, first_line, image->height_px, look, image->pixels.data(),
                 image->width_px);
  std::memcpy(image->palette_rgb, palette_rgb, sizeof image->palette_rgb);
}

void RenderCellView(const CellView& view, FrameImage* image) {
  const TextLook look = ViewLook(view);
  image->width_px = view.columns * (look.cell_width_px == 8 ? 8 : 9);
  image->height_px = view.scan_lines;
  image->pixels.assign(static_cast<size_t>(image->width_px) * static_cast<size_t>(image->height_px),
                       0);
  ViewPaletteRgb(view, image->palette_rgb);
  if (!view.screen_on) return;
  const CellGrid grid = {view.cells.data(), view.columns + 1, view.rows + 1, view.columns + 1};
  RenderText(grid, view.preset_row_scan, image->width_px, image->height_px, look,
             image->pixels.data(), image->width_px);
}
