#include "frontend/terminal/kitty_renderer.h"

#include <cstring>

#include "frontend/frame_renderer.h"
#include "frontend/png_image.h"
#include "frontend/terminal/picture_bytes.h"
#include "platform/text_page.h"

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

constexpr int kCellRowBytes = kTextColumns * 2;
constexpr int kDisplayMemoryCells = static_cast<int>(kDisplayMemoryBytes / 2);

constexpr char kDeleteAll[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

bool RowIsZero(const uint8_t* row) {
  for (int i = 0; i < kCellRowBytes; ++i)
    if (row[i] != 0) return false;
  return true;
}

}  // namespace

const char kKittyLeaveSequence[] = "\x18\x1b\\\x1b_Gm=0,q=2;\x1b\\\x1b_Ga=d,d=A,q=2\x1b\\";

KittyRenderer::KittyRenderer(int cell_width_px, const TerminalSize& size)
    : cell_width_px_(cell_width_px == 8 ? 8 : 9) {
  Resize(size);
}

void KittyRenderer::Resize(const TerminalSize& size) {
  size_ = size;
  contents_known_ = false;
  message_shown_ = false;
}

bool KittyRenderer::Covers(const Image& image, const CellView& picture, int* source_y_px) {
  if (image.id == 0) return false;
  if (std::memcmp(image.palette, picture.palette, sizeof image.palette) != 0) return false;
  const int needed_rows = picture.preset_row_scan != 0 ? 26 : 25;
  int row_offset = 0;
  if (picture.preset_row_scan >= kCellHeightPx || image.first_line >= kCellHeightPx) {
    // Started below the last scan line, the row scan counter shows blank lines first: a
    // picture of its own, no part of a page image.
    if (image.first_line != picture.preset_row_scan || image.base_cell != picture.start_address)
      return false;
    *source_y_px = 0;
  } else {
    const int delta = picture.start_address - image.base_cell;
    if (delta < 0 || delta % kTextColumns != 0) return false;
    row_offset = delta / kTextColumns;
    if (row_offset + needed_rows > image.rows) return false;
    *source_y_px = row_offset * kCellHeightPx + picture.preset_row_scan;
  }
  if (std::memcmp(image.cells.data() + static_cast<size_t>(row_offset) * kCellRowBytes,
                  picture.cells, static_cast<size_t>(needed_rows) * kCellRowBytes) != 0)
    return false;
  if (picture.blink_on != image.blink_on && AnyBlinkingCell(picture)) return false;
  // The cursor, where either the picture or the image has it on the screen.
  const bool cursor_on = CursorDrawn(picture);
  const int cursor_cell =
      picture.start_address + picture.cursor_row * kTextColumns + picture.cursor_column;
  const bool drawn_on_screen =
      image.cursor_drawn && image.cursor_cell >= picture.start_address &&
      image.cursor_cell < picture.start_address + needed_rows * kTextColumns;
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
         a.cells == b.cells && std::memcmp(a.palette, b.palette, sizeof a.palette) == 0 &&
         a.cursor_cell == b.cursor_cell && a.cursor_start_line == b.cursor_start_line &&
         a.cursor_end_line == b.cursor_end_line;
}

void KittyRenderer::Transmit(const CellView& picture, bool moving, Image* image,
                             std::string* out) const {
  Image next;
  next.id = image->id;
  std::memcpy(next.palette, picture.palette, sizeof next.palette);
  next.blink_on = picture.blink_on;
  next.cursor_drawn = CursorDrawn(picture);
  next.cursor_cell =
      picture.start_address + picture.cursor_row * kTextColumns + picture.cursor_column;
  next.cursor_start_line = picture.cursor_start_line;
  next.cursor_end_line = picture.cursor_end_line;

  FrameImage frame;
  if (picture.preset_row_scan >= kCellHeightPx) {
    next.base_cell = picture.start_address;
    next.rows = 26;
    next.first_line = picture.preset_row_scan;
    next.cells.assign(&picture.cells[0][0][0], &picture.cells[0][0][0] + sizeof picture.cells);
    RenderCellView(picture, cell_width_px_, &frame);
  } else {
    const int needed_rows = picture.preset_row_scan != 0 ? 26 : 25;
    // Moving: the display memory from the first row the start address can reach with its
    // column, down to the last row that holds anything or that the screen shows.
    const int page_base = picture.start_address % kTextColumns;
    const int page_rows = (kDisplayMemoryCells - page_base + kTextColumns - 1) / kTextColumns;
    const int needed_end = (picture.start_address - page_base) / kTextColumns + needed_rows;
    if (moving && needed_end <= page_rows) {
      next.base_cell = page_base;
      next.rows = page_rows;
    } else {
      next.base_cell = picture.start_address;
      next.rows = needed_rows;
    }
    next.cells.assign(static_cast<size_t>(next.rows) * kCellRowBytes, 0);
    ReadDisplayRows(static_cast<uint32_t>(next.base_cell), next.rows,
                    reinterpret_cast<TextRow*>(next.cells.data()));
    const int keep_rows = (picture.start_address - next.base_cell) / kTextColumns + needed_rows;
    while (next.rows > keep_rows &&
           RowIsZero(next.cells.data() + static_cast<size_t>(next.rows - 1) * kCellRowBytes))
      --next.rows;
    next.cells.resize(static_cast<size_t>(next.rows) * kCellRowBytes);
    TextLook look;
    look.cell_width_px = cell_width_px_;
    look.blink_on = picture.blink_on;
    look.cursor_on = next.cursor_drawn;
    look.cursor_row = (next.cursor_cell - next.base_cell) / kTextColumns;
    look.cursor_column = (next.cursor_cell - next.base_cell) % kTextColumns;
    look.cursor_start_line = picture.cursor_start_line;
    look.cursor_end_line = picture.cursor_end_line;
    uint8_t palette_rgb[16][3];
    ViewPaletteRgb(picture, palette_rgb);
    RenderFrame(reinterpret_cast<const TextRow*>(next.cells.data()), next.rows, 0,
                next.rows * kCellHeightPx, look, palette_rgb, &frame);
  }

  // The image is no larger than the display memory's 205 rows: only a lack of memory,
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

void KittyRenderer::Place(const Image& image, int source_y_px, std::string* out) {
  // The placement stands at the screen's top-left cell and is stretched by the terminal
  // over the 80 x 25 cells; the text cursor stays where it is.
  *out += "\x1b[";
  AppendDecimal(out, ScreenOriginRow(size_) + 1);
  *out += ';';
  AppendDecimal(out, ScreenOriginColumn(size_) + 1);
  *out += "H\x1b_Ga=p,i=";
  AppendDecimal(out, image.id);
  *out += ",p=1";
  if (source_y_px != 0) {
    *out += ",y=";
    AppendDecimal(out, source_y_px);
  }
  *out += ",w=";
  AppendDecimal(out, FrameWidthPx(cell_width_px_));
  *out += ",h=";
  AppendDecimal(out, kScreenHeightPx);
  *out += ",c=80,r=25,C=1,q=2\x1b\\";
}

void KittyRenderer::Render(const CellView& picture, std::string* out) {
  motion_.Note(picture);
  const bool moving = motion_.StillFor_us(picture) < kMotionMemory_us;

  if (!ScreenFits(size_)) {
    if (!message_shown_) {
      *out += kDeleteAll;
      images_[0] = images_[1] = Image{};
      placed_ = -1;
      AppendTooSmallMessage(size_, out);
      message_shown_ = true;
      contents_known_ = false;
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
  }
  int source_y_px = 0;
  int shown = -1;
  for (int i = 0; i < 2 && shown < 0; ++i)
    if (Covers(images_[i], picture, &source_y_px)) shown = i;
  bool transmitted = false;
  if (shown < 0) {
    shown = placed_ == 0 ? 1 : 0;
    // The image in that place is no longer needed; the one on the screen stays there until
    // the new one is placed.
    if (images_[shown].id != 0) Delete(&images_[shown], false, out);
    images_[shown].id = kImageIds[shown];
    Transmit(picture, moving, &images_[shown], out);
    Covers(images_[shown], picture, &source_y_px);
    transmitted = true;
  }
  if (placed_ != shown || placed_y_px_ != source_y_px) {
    Place(images_[shown], source_y_px, out);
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
    placed_y_px_ = source_y_px;
  }
}
