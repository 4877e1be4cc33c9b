/*
 * Turns the text page in display memory into a PNG, and gives other exports the same page bounds
 * and row reader. ReadExportPage settles the size, look and palette first; WritePagePng then hands
 * PageLine to the PNG writer, which asks it for pixel lines. Cells are fetched from display memory
 * only as their row is drawn, so the rendered art must stay there until the writing ends.
 */
#include "export/page_picture.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "frontend/cell_view.h"
#include "frontend/frame_renderer.h"
#include "frontend/png_image.h"
#include "platform/text_page.h"

namespace {

// An attribute byte alone counts as written: a row of spaces in attribute 7 is kept, a row of zero
// bytes is not.
bool RowWritten(const uint8_t* cells, int columns) {
  for (int i = 0; i < columns * 2; ++i)
    if (cells[i] != 0) return true;
  return false;
}

// Draws the page one text row at a time, as the PNG asks for its lines; each dot scale x
// scale pixels.
struct PageLines {
  const ExportPage* page = nullptr;
  int scale = 1;
  int width_px = 0;
  std::vector<uint8_t> cells;  // the current text row
  std::vector<uint8_t> band;   // its scan lines
  int band_row = -1;
};

void PageLine(const void* context, int y, uint8_t* line) {
  auto* lines = static_cast<PageLines*>(const_cast<void*>(context));
  const ExportPage& page = *lines->page;
  const int cell_height_px = page.look.cell_height_px;
  const int dot_line = y / lines->scale;
  const int row = dot_line / cell_height_px;
  // One rendered band serves all lines of its text row; band_row starts at -1 so that the first
  // call always draws.
  if (row != lines->band_row) {
    ReadExportRow(page, row, lines->cells.data());
    const CellGrid grid = {lines->cells.data(), page.columns, 1, page.columns};
    RenderText(grid, 0, lines->width_px, cell_height_px, page.look, lines->band.data(),
               lines->width_px);
    lines->band_row = row;
  }
  const uint8_t* dots = lines->band.data() + static_cast<size_t>(dot_line % cell_height_px) *
                                                 static_cast<size_t>(lines->width_px);
  if (lines->scale == 1) {
    std::memcpy(line, dots, static_cast<size_t>(lines->width_px));
    return;
  }
  for (int x = 0; x < lines->width_px; ++x)
    std::memset(line + static_cast<size_t>(x) * static_cast<size_t>(lines->scale), dots[x],
                static_cast<size_t>(lines->scale));
}

}  // namespace

ExportPage ReadExportPage(int32_t row_count) {
  const CellView view = CaptureCellView(0);
  ExportPage page;
  page.columns = view.row_width_cells > 0 ? view.row_width_cells : kTextColumns;
  page.look = ViewLook(view);
  // A still picture must not depend on the moment it is taken, so panning, blink phase and cursor
  // are fixed here.
  page.look.pan_px = 0;
  page.look.blink_on = true;
  page.look.cursor_on = false;
  ViewPaletteRgb(view, page.palette_rgb);
  // Rows wholly or partly inside the display memory.
  const int64_t row_bytes = static_cast<int64_t>(page.columns) * 2;
  // Rounds up to keep a partial last row: 32768 bytes in rows of 160 would give 205, not 204.
  const int64_t memory_rows =
      (static_cast<int64_t>(DisplayMemoryBytes()) + row_bytes - 1) / row_bytes;
  int64_t rows = row_count < 1 ? 1 : row_count;
  if (rows > memory_rows) rows = memory_rows;
  page.rows = static_cast<int>(rows);
  std::vector<uint8_t> cells(static_cast<size_t>(page.columns) * 2);
  // Stops at one row, so even an empty page has a picture.
  while (page.rows > 1) {
    ReadExportRow(page, page.rows - 1, cells.data());
    if (RowWritten(cells.data(), page.columns)) break;
    --page.rows;
  }
  return page;
}

void ReadExportRow(const ExportPage& page, int row, uint8_t* cells) {
  ReadDisplayCells(static_cast<uint64_t>(row) * static_cast<uint64_t>(page.columns), 1,
                   page.columns, page.columns, cells);
}

bool WritePagePng(const std::string& host_path, int32_t row_count, int scale, std::string* error) {
  ExportPage page = ReadExportPage(row_count);
  // A picture no PNG viewer opens is no use: at most kMaxPicture_px a side, the rest cut.
  const int64_t scale_px = scale < 1 ? 1 : scale;
  // Whole rows only: 16-line cells at scale 2 allow 65535 / 32 = 2047 rows.
  const int64_t most_rows = kMaxPicture_px / (page.look.cell_height_px * scale_px);
  if (page.rows > most_rows) {
    std::fprintf(stderr,
                 "vekview: warning: %s: the art is %d rows tall; the picture holds its first %lld "
                 "(%d pixels, the most PNG viewers open)\n",
                 host_path.c_str(), page.rows, static_cast<long long>(most_rows), kMaxPicture_px);
    page.rows = static_cast<int>(most_rows);
  }
  // Too much width fails before any output, whereas extra height is merely cut.
  if (static_cast<int64_t>(page.columns) * page.look.cell_width_px * scale_px > kMaxPicture_px) {
    *error = "cannot write " + host_path + ": the picture would be wider than " +
             std::to_string(kMaxPicture_px) + " pixels";
    return false;
  }
  PageLines lines;
  lines.page = &page;
  lines.scale = scale < 1 ? 1 : scale;
  lines.width_px = page.columns * page.look.cell_width_px;
  lines.cells.resize(static_cast<size_t>(page.columns) * 2);
  lines.band.resize(static_cast<size_t>(lines.width_px) *
                    static_cast<size_t>(page.look.cell_height_px));
  return WritePngLines(host_path, lines.width_px * lines.scale,
                       page.rows * page.look.cell_height_px * lines.scale, page.palette_rgb,
                       PageLine, &lines, error);
}
