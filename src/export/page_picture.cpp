#include "export/page_picture.h"

#include <cstring>
#include <vector>

#include "frontend/cell_view.h"
#include "frontend/frame_renderer.h"
#include "frontend/png_image.h"
#include "platform/text_page.h"

namespace {

// Rows 1..204 and the first 64 cells of row 205 lie in the display memory.
constexpr int kDisplayRows = static_cast<int>((kDisplayMemoryBytes + kRowBytes - 1) / kRowBytes);

bool RowWritten(const std::vector<uint8_t>& bytes, int row) {
  const uint8_t* cells = bytes.data() + static_cast<size_t>(row) * kRowBytes;
  for (uint32_t i = 0; i < kRowBytes; ++i)
    if (cells[i] != 0) return true;
  return false;
}

}  // namespace

std::vector<uint8_t> ShownPage(int rows) {
  std::vector<uint8_t> bytes(static_cast<size_t>(rows) * kRowBytes, 0);
  ReadDisplayRows(0, rows, reinterpret_cast<TextRow*>(bytes.data()));
  return bytes;
}

void PagePaletteRgb(uint8_t palette_rgb[16][3]) {
  ViewPaletteRgb(CaptureCellView(0), palette_rgb);
}

int PageRowsShown(int32_t row_count) {
  int rows = row_count < 1 ? 1 : (row_count > kDisplayRows ? kDisplayRows : row_count);
  const std::vector<uint8_t> bytes = ShownPage(rows);
  while (rows > 1 && !RowWritten(bytes, rows - 1)) --rows;
  return rows;
}

namespace {

// Draws the page one text row (16 scan lines) at a time, as the PNG asks for its lines;
// each dot scale x scale pixels.
struct PageLines {
  const TextRow* rows = nullptr;
  int row_count = 0;
  TextLook look;
  int scale = 1;
  std::vector<uint8_t> band;  // the 16 scan lines of the current text row
  int band_row = -1;
};

void PageLine(const void* context, int y, uint8_t* line) {
  auto* page = static_cast<PageLines*>(const_cast<void*>(context));
  const int width_px = FrameWidthPx(page->look.cell_width_px);
  const int dot_line = y / page->scale;
  const int row = dot_line / kCellHeightPx;
  if (row != page->band_row) {
    RenderTextRows(page->rows + row, 1, 0, kCellHeightPx, page->look, page->band.data(), width_px);
    page->band_row = row;
  }
  const uint8_t* dots = page->band.data() + static_cast<size_t>(dot_line % kCellHeightPx) *
                                                static_cast<size_t>(width_px);
  if (page->scale == 1) {
    std::memcpy(line, dots, static_cast<size_t>(width_px));
    return;
  }
  for (int x = 0; x < width_px; ++x)
    std::memset(line + static_cast<size_t>(x) * static_cast<size_t>(page->scale), dots[x],
                static_cast<size_t>(page->scale));
}

}  // namespace

bool WritePagePng(const std::string& host_path, int32_t row_count, int cell_width_px, int scale,
                  std::string* error) {
  const int rows = PageRowsShown(row_count);
  const std::vector<uint8_t> bytes = ShownPage(rows);
  uint8_t palette_rgb[16][3];
  PagePaletteRgb(palette_rgb);
  PageLines page;
  page.rows = reinterpret_cast<const TextRow*>(bytes.data());
  page.row_count = rows;
  page.look.cell_width_px = cell_width_px == 8 ? 8 : 9;
  page.scale = scale < 1 ? 1 : scale;
  page.band.resize(static_cast<size_t>(FrameWidthPx(page.look.cell_width_px)) * kCellHeightPx);
  return WritePngLines(host_path, FrameWidthPx(page.look.cell_width_px) * page.scale,
                       rows * kCellHeightPx * page.scale, palette_rgb, PageLine, &page, error);
}
