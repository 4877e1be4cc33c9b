/*
 * Builds the cell pages that art loaders fill, by one of two routes. A loader that knows its size
 * up front gets a blank page from ArtStartPage and writes its cells straight in. A loader that
 * reads a text stream moves a cursor over an ArtTextPage, whose rows come into being as they are
 * drawn on, and ArtFinishTextPage then moves the cells into the image. Both routes reset the
 * image, so palette and SAUCE flags must be set afterwards.
 */
#include "formats/art_page.h"

#include <algorithm>
#include <utility>

bool ArtRefuse(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

bool ArtStartPage(const char* format, uint64_t columns, uint64_t rows, ArtImage* image,
                  std::string* error) {
  if (columns == 0) return ArtRefuse(error, std::string("the ") + format + " is 0 columns wide");
  if (rows == 0) return ArtRefuse(error, std::string("the ") + format + " is 0 rows tall");
  // Each factor is checked on its own first, so the product cannot wrap.
  if (columns > kMaxArtCells || rows > kMaxArtCells || columns * rows > kMaxArtCells)
    return ArtRefuse(error, std::to_string(columns) + " x " + std::to_string(rows) +
                                " cells is more than a page holds (" +
                                std::to_string(kMaxArtCells) + ")");
  *image = ArtImage{};
  image->columns = static_cast<int>(columns);
  image->rows = static_cast<int>(rows);
  // Every byte gets the glyph value first; the loop then overwrites the odd bytes, which hold the
  // attributes.
  image->cells.assign(static_cast<size_t>(columns * rows) * 2, kArtBlankGlyph);
  for (size_t i = 1; i < image->cells.size(); i += 2) image->cells[i] = kArtBlankAttr;
  return true;
}

// Reads 48 bytes from rgb. The top two bits of a channel are dropped, not scaled: 0x7F becomes
// 0x3F.
void ArtTakePalette(const uint8_t* rgb, ArtImage* image) {
  image->has_palette = true;
  for (int colour = 0; colour < 16; ++colour)
    for (int channel = 0; channel < 3; ++channel)
      image->palette[colour][channel] = rgb[colour * 3 + channel] & 0x3F;
}

void ArtTakeSauceFlags(const SauceRecord& sauce, ArtImage* image) {
  // Without a valid record blink stays on and the width is 0, meaning the format does not say.
  image->ice_colours = sauce.valid && sauce.ice_colours;
  image->cell_width_px = sauce.valid ? sauce.letter_spacing_px : 0;
}

std::string ArtBytesOf(size_t present, size_t needed) {
  return std::to_string(present) + " of " + std::to_string(needed) + " bytes";
}

namespace {

// The cell under the cursor, its row made when drawing first reaches it; null below the
// tallest page.
uint8_t* CellAtCursor(ArtTextPage* page) {
  // Row numbers start at 0, so with 16777216 / 80 = 209715 rows the last one that can be drawn on
  // is 209714.
  if (page->row >= kArtMaxTextRows) {
    page->too_tall = true;
    return nullptr;
  }
  const size_t row_bytes = static_cast<size_t>(kArtTextColumns) * 2;
  const size_t needed = static_cast<size_t>(page->row + 1) * row_bytes;
  if (page->cells.size() < needed) {
    const size_t old_size = page->cells.size();
    page->cells.resize(needed, kArtBlankGlyph);
    // The cells grow by whole rows, so old_size is even and old_size + 1 is the first new
    // attribute byte.
    for (size_t i = old_size + 1; i < needed; i += 2) page->cells[i] = kArtBlankAttr;
  }
  page->rows_drawn = std::max(page->rows_drawn, page->row + 1);
  return page->cells.data() + static_cast<size_t>(page->row) * row_bytes +
         static_cast<size_t>(page->column) * 2;
}

void NextRow(ArtTextPage* page) {
  // Past the tallest page the row stops counting; the first draw there refuses the page.
  if (page->row <= kArtMaxTextRows) ++page->row;
}

}  // namespace

void ArtPageGlyph(ArtTextPage* page, uint8_t glyph) {
  if (uint8_t* cell = CellAtCursor(page)) {
    cell[0] = glyph;
    cell[1] = page->attr;
  }
  // The cursor moves on even when the cell was refused. The wrap comes at once, so a CR and LF
  // after the 80th glyph move down one more row.
  if (++page->column == kArtTextColumns) {
    page->column = 0;
    NextRow(page);
  }
}

void ArtPageCarriageReturn(ArtTextPage* page) {
  page->column = 0;
}

void ArtPageLineFeed(ArtTextPage* page) {
  NextRow(page);
}

void ArtPageTab(ArtTextPage* page) {
  // Column 10 goes to 16; columns 72 to 79 give 80, which wraps to the next row.
  page->column = (page->column / 8 + 1) * 8;
  if (page->column >= kArtTextColumns) {
    page->column = 0;
    NextRow(page);
  }
}

void ArtPageBackspace(ArtTextPage* page) {
  if (page->column > 0) --page->column;
}

void ArtPageByte(ArtTextPage* page, uint8_t byte) {
  switch (byte) {
    case 0x07:  // BEL
      break;
    case 0x08:  // BS
      ArtPageBackspace(page);
      break;
    case 0x09:  // TAB
      ArtPageTab(page);
      break;
    case 0x0A:  // LF
      ArtPageLineFeed(page);
      break;
    case 0x0D:  // CR
      ArtPageCarriageReturn(page);
      break;
    default:
      ArtPageGlyph(page, byte);
      break;
  }
}

void ArtPageClearToEndOfRow(ArtTextPage* page) {
  // Fetching the cell makes the row count as drawn, even though only blanks go in. The cursor
  // stays where it is.
  uint8_t* cell = CellAtCursor(page);
  if (cell == nullptr) return;
  for (int column = page->column; column < kArtTextColumns; ++column, cell += 2) {
    cell[0] = kArtBlankGlyph;
    cell[1] = page->attr;
  }
}

// The attribute is kept, so a caller that wants another sets it itself. Clearing too_tall lets a
// page that ran too deep before the clear still be accepted.
void ArtPageClear(ArtTextPage* page) {
  page->cells.clear();
  page->rows_drawn = 0;
  page->too_tall = false;
  page->column = 0;
  page->row = 0;
}

bool ArtFinishTextPage(const char* format, ArtTextPage* page, ArtImage* image, std::string* error) {
  if (page->too_tall)
    return ArtRefuse(error, std::string("the ") + format + " draws below row " +
                                std::to_string(kArtMaxTextRows) + ", more than a page holds");
  if (page->rows_drawn == 0)
    return ArtRefuse(error, std::string("the ") + format + " draws nothing");
  *image = ArtImage{};
  image->columns = kArtTextColumns;
  image->rows = page->rows_drawn;
  page->cells.resize(static_cast<size_t>(page->rows_drawn) * kArtTextColumns * 2);
  // The move takes the cells out of page, so it must not be finished a second time.
  image->cells = std::move(page->cells);
  return true;
}
