#include "frontend/terminal/kitty_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frontend/frame_renderer.h"
#include "frontend/png_image.h"
#include "frontend/terminal/picture_bytes.h"
#include "platform/text_page.h"
#include "platform/vga.h"

namespace {

// The ids of the two images: a new image takes the place of the one not shown, so the
// shown one stays on the screen until the new one is placed.
constexpr uint32_t kImageIds[2] = {1, 2};
// The protocol takes at most this many bytes of payload in one command.
constexpr size_t kChunkBytes = 4096;
// Motion this recent makes the next image the whole display memory: more motion is to be
// expected, and each frame of it is then a placement. A view at rest longer gets one
// screen, a fraction of the bytes, for its colour steps and blinking.
constexpr int64_t kMotionMemory_us = 1000000;

constexpr char kDeleteAll[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

// While the view moves, the image holds the rows of display memory around the view, at
// most this many cells of them: the whole display memory of the VGA (205 rows of 81), a
// band of the extended machine's larger one, as many rows of a wide page as fit. A view
// that leaves the band gets the band around it next.
constexpr int64_t kBandCells = 256 * 81;

// Cells an image row holds: the row, and the first cell of the next one, which the
// picture shows while the panning moves it left.
int ImageColumns(int row_width_cells) {
  return row_width_cells + 1;
}

bool RowIsZero(const uint8_t* row, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    if (row[i] != 0) return false;
  return true;
}

// Rows of the view that reach the screen.
int NeededRows(const CellView& picture) {
  return picture.preset_row_scan != 0 ? picture.rows + 1 : picture.rows;
}

// Columns of the view that reach the screen.
int NeededColumns(const CellView& picture) {
  return picture.pan_px != 0 ? picture.columns + 1 : picture.columns;
}

bool SameSetUp(const CellView& picture, int cell_width_px, int cell_height_px, int row_width_cells,
               uint32_t font_generation, const uint8_t* font_a, const uint8_t* font_b,
               bool blink_enabled, bool line_graphics) {
  return picture.cell_width_px == cell_width_px && picture.cell_height_px == cell_height_px &&
         picture.row_width_cells == row_width_cells && picture.font_generation == font_generation &&
         picture.font_a == font_a && picture.font_b == font_b &&
         picture.blink_enabled == blink_enabled && picture.line_graphics == line_graphics;
}

// The image of a fade step's overlay: one pixel, stretched over the screen above the
// picture.
constexpr uint32_t kOverlayId = 3;
// How far, on the 0..255 scale, a colour the terminal composes from the overlay may lie
// from the DAC's: a DAC step is about 4 of them, and the terminal's own rounding may add 1.
constexpr int kFadeTolerance = 3;

// The overlay that shows the colours `shown` (the DAC's, 0..63) over a picture drawn in
// the colours `drawn`: true, with its colour and opacity, when each of the 16 is the same
// blend of one colour with the colour it was drawn in, within kFadeTolerance as the
// terminal composes it.
bool FadeOverlay(const uint8_t drawn[16][3], const uint8_t shown[16][3], uint8_t rgba[4]) {
  int under[16][3], over[16][3];
  double mean_under[3] = {}, mean_over[3] = {};
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch) {
      under[i][ch] = DacToRgb8(drawn[i][ch]);
      over[i][ch] = DacToRgb8(shown[i][ch]);
      mean_under[ch] += under[i][ch] / 16.0;
      mean_over[ch] += over[i][ch] / 16.0;
    }
  // The share of the picture that shows through: the spread of the colours shown against
  // the spread of those drawn, by least squares.
  double covariance = 0, variance = 0;
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch) {
      covariance += (over[i][ch] - mean_over[ch]) * (under[i][ch] - mean_under[ch]);
      variance += (under[i][ch] - mean_under[ch]) * (under[i][ch] - mean_under[ch]);
    }
  if (variance == 0) return false;  // a picture of one colour says nothing of a blend
  const int estimate = static_cast<int>(std::lround((1.0 - covariance / variance) * 255.0));
  int best_error = 256;
  uint8_t best[4] = {};
  for (int alpha = estimate - 2; alpha <= estimate + 2; ++alpha) {
    if (alpha < 1 || alpha > 255) continue;
    int colour[3];
    int error = 0;
    for (int ch = 0; ch < 3; ++ch) {
      long sum = 0;
      for (int i = 0; i < 16; ++i) sum += 255L * over[i][ch] - (255L - alpha) * under[i][ch];
      colour[ch] = std::clamp(static_cast<int>(std::lround(static_cast<double>(sum) / (16.0 * alpha))), 0, 255);
      for (int i = 0; i < 16; ++i) {
        const int composed = (alpha * colour[ch] + (255 - alpha) * under[i][ch] + 127) / 255;
        error = std::max(error, std::abs(composed - over[i][ch]));
      }
    }
    if (error < best_error) {
      best_error = error;
      for (int ch = 0; ch < 3; ++ch) best[ch] = static_cast<uint8_t>(colour[ch]);
      best[3] = static_cast<uint8_t>(alpha);
    }
  }
  if (best_error > kFadeTolerance) return false;
  std::memcpy(rgba, best, sizeof best);
  return true;
}

}  // namespace

const char kKittyLeaveSequence[] = "\x18\x1b\\\x1b_Gm=0,q=2;\x1b\\\x1b_Ga=d,d=A,q=2\x1b\\";

KittyRenderer::KittyRenderer(const TerminalSize& size) {
  Resize(size);
}

void KittyRenderer::Resize(const TerminalSize& size) {
  size_ = size;
  contents_known_ = false;
  message_shown_ = false;
}

bool KittyRenderer::Covers(const Image& image, const CellView& picture, int* source_x_px,
                           int* source_y_px) {
  if (image.id == 0) return false;
  if (!SameSetUp(picture, image.cell_width_px, image.cell_height_px, image.row_width_cells,
                 image.font_generation, image.font_a, image.font_b, image.blink_enabled,
                 image.line_graphics))
    return false;
  if (std::memcmp(image.palette, picture.palette, sizeof image.palette) != 0) return false;
  const int needed_rows = NeededRows(picture);
  const int needed_columns = NeededColumns(picture);
  const int width = picture.row_width_cells;
  int row_offset = 0;
  int column_offset = 0;
  if (picture.preset_row_scan >= picture.cell_height_px ||
      image.first_line >= image.cell_height_px) {
    // Started below the last scan line, the row scan counter shows blank lines first: a
    // picture of its own, no part of a page image.
    if (image.first_line != picture.preset_row_scan || image.base_cell != picture.start_address ||
        image.pan_px != picture.pan_px || image.columns != picture.columns)
      return false;
    *source_x_px = 0;
    *source_y_px = 0;
  } else {
    const int64_t delta = static_cast<int64_t>(picture.start_address) - image.base_cell;
    if (delta < 0 || width <= 0) return false;
    row_offset = static_cast<int>(delta / width);
    column_offset = static_cast<int>(delta % width);
    if (row_offset + needed_rows > image.rows) return false;
    if (column_offset + needed_columns > ImageColumns(width)) return false;
    *source_x_px = column_offset * picture.cell_width_px + picture.pan_px;
    *source_y_px = row_offset * picture.cell_height_px + picture.preset_row_scan;
  }
  const size_t image_columns = static_cast<size_t>(image.columns_stored);
  for (int r = 0; r < needed_rows; ++r) {
    const uint8_t* stored =
        image.cells.data() +
        (static_cast<size_t>(row_offset + r) * image_columns + static_cast<size_t>(column_offset)) * 2;
    if (std::memcmp(stored, ViewCell(picture, r, 0), static_cast<size_t>(needed_columns) * 2) != 0)
      return false;
  }
  if (picture.blink_on != image.blink_on && AnyBlinkingCell(picture)) return false;
  // The cursor, where either the picture or the image has it on the screen.
  const bool cursor_on = CursorDrawn(picture);
  const int64_t cursor_cell = static_cast<int64_t>(picture.start_address) +
                              static_cast<int64_t>(picture.cursor_row) * width + picture.cursor_column;
  const bool drawn_on_screen =
      image.cursor_drawn && image.cursor_cell >= picture.start_address &&
      image.cursor_cell < static_cast<int64_t>(picture.start_address) +
                              static_cast<int64_t>(needed_rows) * width;
  if (cursor_on || drawn_on_screen) {
    if (!cursor_on || !drawn_on_screen || cursor_cell != image.cursor_cell ||
        picture.cursor_start_line != image.cursor_start_line ||
        picture.cursor_end_line != image.cursor_end_line)
      return false;
  }
  return true;
}

bool KittyRenderer::OtherPhase(const Image& a, const Image& b) {
  return a.id != 0 && b.id != 0 && (a.blink_on != b.blink_on || a.cursor_drawn != b.cursor_drawn) &&
         a.base_cell == b.base_cell && a.rows == b.rows && a.first_line == b.first_line &&
         a.columns_stored == b.columns_stored && a.cells == b.cells &&
         std::memcmp(a.palette, b.palette, sizeof a.palette) == 0 &&
         a.cursor_cell == b.cursor_cell && a.cursor_start_line == b.cursor_start_line &&
         a.cursor_end_line == b.cursor_end_line && a.cell_width_px == b.cell_width_px &&
         a.cell_height_px == b.cell_height_px && a.row_width_cells == b.row_width_cells &&
         a.font_generation == b.font_generation && a.font_a == b.font_a &&
         a.font_b == b.font_b && a.blink_enabled == b.blink_enabled &&
         a.line_graphics == b.line_graphics && a.pan_px == b.pan_px && a.columns == b.columns;
}

void KittyRenderer::Transmit(const CellView& picture, bool moving, Image* image,
                             std::string* out) const {
  Image next;
  next.id = image->id;
  std::memcpy(next.palette, picture.palette, sizeof next.palette);
  next.blink_on = picture.blink_on;
  next.cursor_drawn = CursorDrawn(picture);
  const int width = picture.row_width_cells > 0 ? picture.row_width_cells : kTextColumns;
  next.cursor_cell = static_cast<int64_t>(picture.start_address) +
                     static_cast<int64_t>(picture.cursor_row) * width + picture.cursor_column;
  next.cursor_start_line = picture.cursor_start_line;
  next.cursor_end_line = picture.cursor_end_line;
  next.cell_width_px = picture.cell_width_px;
  next.cell_height_px = picture.cell_height_px;
  next.row_width_cells = picture.row_width_cells;
  next.font_generation = picture.font_generation;
  next.font_a = picture.font_a;
  next.font_b = picture.font_b;
  next.blink_enabled = picture.blink_enabled;
  next.line_graphics = picture.line_graphics;
  next.pan_px = picture.pan_px;
  next.columns = picture.columns;

  FrameImage frame;
  if (picture.preset_row_scan >= picture.cell_height_px) {
    next.base_cell = picture.start_address;
    next.rows = picture.rows + 1;
    next.first_line = picture.preset_row_scan;
    next.columns_stored = picture.columns + 1;
    next.cells = picture.cells;
    RenderCellView(picture, &frame);
  } else {
    const int needed_rows = NeededRows(picture);
    const int64_t memory_cells = DisplayMemoryBytes() / 2;
    // Moving: the display memory from the first row the start address can reach with its
    // column, down to the last row that holds anything or that the screen shows, as far
    // as a band around the view reaches.
    const int64_t page_base = picture.start_address % width;
    const int64_t page_rows = (memory_cells - page_base + width - 1) / width;
    const int64_t view_row = (picture.start_address - page_base) / width;
    const int64_t needed_end = view_row + needed_rows;
    if (moving && needed_end <= page_rows) {
      const int64_t band_rows = std::max<int64_t>(needed_rows, kBandCells / (width + 1));
      int64_t first_row = 0;
      int64_t rows = page_rows;
      if (rows > band_rows) {
        first_row = view_row - (band_rows - needed_rows) / 2;
        if (first_row + band_rows > page_rows) first_row = page_rows - band_rows;
        if (first_row < 0) first_row = 0;
        rows = band_rows;
      }
      next.base_cell = page_base + first_row * width;
      next.rows = static_cast<int>(rows);
    } else {
      next.base_cell = picture.start_address;
      next.rows = needed_rows;
    }
    next.columns_stored = ImageColumns(width);
    const size_t row_bytes = static_cast<size_t>(next.columns_stored) * 2;
    next.cells.assign(static_cast<size_t>(next.rows) * row_bytes, 0);
    ReadDisplayCells(static_cast<uint64_t>(next.base_cell), next.rows, next.columns_stored, width,
                     next.cells.data());
    const int keep_rows =
        static_cast<int>((picture.start_address - next.base_cell) / width) + needed_rows;
    while (next.rows > keep_rows &&
           RowIsZero(next.cells.data() + static_cast<size_t>(next.rows - 1) * row_bytes, row_bytes))
      --next.rows;
    next.cells.resize(static_cast<size_t>(next.rows) * row_bytes);
    TextLook look = ViewLook(picture);
    look.pan_px = 0;
    look.cursor_on = next.cursor_drawn;
    look.cursor_row = static_cast<int>((next.cursor_cell - next.base_cell) / width);
    look.cursor_column = static_cast<int>((next.cursor_cell - next.base_cell) % width);
    const CellGrid grid = {next.cells.data(), next.columns_stored, next.rows, next.columns_stored};
    frame.width_px = next.columns_stored * picture.cell_width_px;
    frame.height_px = next.rows * picture.cell_height_px;
    frame.pixels.assign(static_cast<size_t>(frame.width_px) * static_cast<size_t>(frame.height_px), 0);
    ViewPaletteRgb(picture, frame.palette_rgb);
    RenderText(grid, 0, frame.width_px, frame.height_px, look, frame.pixels.data(), frame.width_px);
  }

  // The image is no larger than a band of the display memory: only a lack of memory,
  // which ends the run anyway, leaves it empty.
  std::string png;
  AppendPng(frame, &png);
  std::string payload;
  AppendBase64(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &payload);
  // In chunks: the first names the image and its format (a PNG, which gives its own
  // size), each but the last says that more follow.
  for (size_t at = 0; at < payload.size(); at += kChunkBytes) {
    const bool more = at + kChunkBytes < payload.size();
    *out += "\x1b_G";
    if (at == 0) {
      *out += "a=t,f=100,t=d,i=";
      AppendDecimal(out, next.id);
      *out += ",q=2";
      if (more) *out += ",m=1";
    } else {
      *out += more ? "m=1" : "m=0";
    }
    *out += ';';
    out->append(payload, at, kChunkBytes);
    *out += "\x1b\\";
  }
  *image = std::move(next);
}

void KittyRenderer::Delete(Image* image, bool keep_data, std::string* out) {
  // Lower case deletes the image's placements, upper case its pixels as well.
  *out += keep_data ? "\x1b_Ga=d,d=i,i=" : "\x1b_Ga=d,d=I,i=";
  AppendDecimal(out, image->id);
  *out += ",q=2\x1b\\";
  if (!keep_data) *image = Image{};
}

void KittyRenderer::Place(const Image& image, const CellView& picture, int source_x_px,
                          int source_y_px, std::string* out) {
  // The placement stands at the screen's top-left cell and is stretched by the terminal
  // over the 80 x 25 cells; the text cursor stays where it is.
  *out += "\x1b[";
  AppendDecimal(out, ScreenOriginRow(size_) + 1);
  *out += ';';
  AppendDecimal(out, ScreenOriginColumn(size_) + 1);
  *out += "H\x1b_Ga=p,i=";
  AppendDecimal(out, image.id);
  *out += ",p=1";
  if (source_x_px != 0) {
    *out += ",x=";
    AppendDecimal(out, source_x_px);
  }
  if (source_y_px != 0) {
    *out += ",y=";
    AppendDecimal(out, source_y_px);
  }
  *out += ",w=";
  AppendDecimal(out, picture.columns * picture.cell_width_px);
  *out += ",h=";
  AppendDecimal(out, picture.scan_lines);
  *out += ",c=80,r=25,C=1,q=2\x1b\\";
}

void KittyRenderer::ShowOverlay(const Overlay& wanted, std::string* out) {
  if (wanted == overlay_) return;
  if (overlay_.rgba[3] != 0) {
    *out += "\x1b_Ga=d,d=I,i=";
    AppendDecimal(out, kOverlayId);
    *out += ",q=2\x1b\\";
  }
  overlay_ = wanted;
  if (wanted.rgba[3] == 0) return;
  // Above the picture (z-index 1), over the same 80 x 25 cells.
  *out += "\x1b[";
  AppendDecimal(out, ScreenOriginRow(size_) + 1);
  *out += ';';
  AppendDecimal(out, ScreenOriginColumn(size_) + 1);
  *out += "H\x1b_Ga=T,f=32,s=1,v=1,i=";
  AppendDecimal(out, kOverlayId);
  *out += ",p=1,c=80,r=25,z=1,C=1,q=2;";
  AppendBase64(wanted.rgba, sizeof wanted.rgba, out);
  *out += "\x1b\\";
}

void KittyRenderer::Render(const CellView& view, std::string* out) {
  // A fade step over the picture on the screen: the picture keeps its colours, and the
  // overlay shows the step. New cells meanwhile are drawn in the picture's colours too.
  // Before the first picture of a run, the screen showed the text mode in the colours the
  // mode set gives: the first fade of a run fades from those.
  uint8_t base[16][3];
  if (placed_ >= 0) {
    std::memcpy(base, images_[placed_].palette, sizeof base);
  } else {
    for (int i = 0; i < 16; ++i) VgaDefaultDacColor(kDefaultAttrPalette[i], base[i]);
  }
  Overlay overlay;
  CellView faded;
  const bool fading = ScreenFits(size_) && std::memcmp(base, view.palette, sizeof base) != 0 &&
                      FadeOverlay(base, view.palette, overlay.rgba);
  if (fading) {
    faded = view;
    std::memcpy(faded.palette, base, sizeof faded.palette);
  }
  const CellView& picture = fading ? faded : view;
  motion_.Note(picture);
  // A fade is no motion: its new cells go out as one screen.
  const bool moving = !fading && motion_.StillFor_us(picture) < kMotionMemory_us;

  if (!ScreenFits(size_)) {
    if (!message_shown_) {
      *out += kDeleteAll;
      images_[0] = images_[1] = Image{};
      placed_ = -1;
      AppendTooSmallMessage(size_, out);
      message_shown_ = true;
      contents_known_ = false;
      overlay_ = Overlay{};
    }
    return;
  }
  if (!contents_known_) {
    // Clears the text under the picture and the margins beside it, and any image left
    // from before (a suspend, a resize).
    *out += "\x1b[0m\x1b[?25l\x1b[2J";
    *out += kDeleteAll;
    images_[0] = images_[1] = Image{};
    placed_ = -1;
    contents_known_ = true;
    overlay_ = Overlay{};
  }
  // The overlay first: a step shows at once, while the pixels of new cells may take a
  // while to arrive; and a picture in other colours never shows under a fade's overlay.
  ShowOverlay(overlay, out);
  int source_x_px = 0;
  int source_y_px = 0;
  int shown = -1;
  for (int i = 0; i < 2 && shown < 0; ++i)
    if (Covers(images_[i], picture, &source_x_px, &source_y_px)) shown = i;
  bool transmitted = false;
  if (shown < 0) {
    shown = placed_ == 0 ? 1 : 0;
    // The image in that place is no longer needed; the one on the screen stays there until
    // the new one is placed.
    if (images_[shown].id != 0) Delete(&images_[shown], false, out);
    images_[shown].id = kImageIds[shown];
    Transmit(picture, moving, &images_[shown], out);
    Covers(images_[shown], picture, &source_x_px, &source_y_px);
    transmitted = true;
  }
  if (placed_ != shown || placed_x_px_ != source_x_px || placed_y_px_ != source_y_px ||
      placed_width_px_ != picture.columns * picture.cell_width_px ||
      placed_height_px_ != picture.scan_lines) {
    Place(images_[shown], picture, source_x_px, source_y_px, out);
    const int other = 1 - shown;
    if (placed_ == other) {
      // The other image leaves the screen. It stays in the terminal while it shows the same
      // memory in the other phase of blinking (of cells or of the cursor), to be placed
      // again when the phase turns.
      const bool keep = OtherPhase(images_[other], images_[shown]);
      Delete(&images_[other], keep, out);
    } else if (transmitted && images_[other].id != 0 &&
               !OtherPhase(images_[other], images_[shown])) {
      Delete(&images_[other], false, out);
    }
    placed_ = shown;
    placed_x_px_ = source_x_px;
    placed_y_px_ = source_y_px;
    placed_width_px_ = picture.columns * picture.cell_width_px;
    placed_height_px_ = picture.scan_lines;
  }
}
