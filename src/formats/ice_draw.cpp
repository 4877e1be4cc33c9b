// iCE Draw (.IDF): a 12-byte header (04h "1.4", then the bounds x1, y1, x2, y2 as 16-bit
// words), run-length encoded character and attribute pairs, and at the very end the
// 8 x 16 font of 256 glyphs and the 16-colour palette (3 six-bit values each). In the
// data the pair 01h 00h starts a run: a 16-bit count, then the pair it repeats. The page
// is x2 - x1 + 1 columns wide and as tall as the data fills; the editor draws with
// bright backgrounds.
#include <algorithm>
#include <cstring>

#include "formats/art_loader.h"
#include "formats/art_page.h"

namespace {

constexpr size_t kHeaderBytes = 12;
constexpr int kFontHeight = 16;
constexpr int kFontGlyphs = 256;
constexpr size_t kFontBytes = static_cast<size_t>(kFontHeight) * kFontGlyphs;
constexpr size_t kPaletteBytes = 48;
constexpr size_t kTailBytes = kFontBytes + kPaletteBytes;
constexpr size_t kRunBytes = 6;  // 01h 00h, the count, the pair

bool IsRun(const uint8_t* pair) {
  return pair[0] == 0x01 && pair[1] == 0x00;
}

}  // namespace

bool LoadIceDraw(const uint8_t* bytes, size_t size, const SauceRecord& /*sauce*/, ArtImage* image,
                 std::string* error) {
  if (size < kHeaderBytes)
    return ArtRefuse(error,
                     "the iCE Draw header is cut short (" + ArtBytesOf(size, kHeaderBytes) + ")");
  if (std::memcmp(bytes,
                  "\x04"
                  "1.4",
                  4) != 0)
    return ArtRefuse(error, "not an iCE Draw 1.4 file: it does not start with 04h \"1.4\"");
  const uint16_t x1 = ArtWordLe(bytes + 4);
  const uint16_t x2 = ArtWordLe(bytes + 8);
  if (x2 < x1)
    return ArtRefuse(error, "the iCE Draw bounds end at column " + std::to_string(x2) +
                                ", left of where they start (" + std::to_string(x1) + ")");
  if (size - kHeaderBytes < kTailBytes)
    return ArtRefuse(error, "the iCE Draw font and palette are cut short (" +
                                ArtBytesOf(size - kHeaderBytes, kTailBytes) + " after the header)");
  const uint64_t columns = static_cast<uint64_t>(x2 - x1) + 1;
  const uint8_t* data = bytes + kHeaderBytes;
  const size_t data_size = size - kHeaderBytes - kTailBytes;

  // The cells the data makes, counted before any is stored; the data's last odd byte, if
  // any, is no pair.
  uint64_t cell_count = 0;
  for (size_t pos = 0; pos + 2 <= data_size;) {
    if (!IsRun(data + pos)) {
      ++cell_count;
      pos += 2;
      continue;
    }
    if (data_size - pos < kRunBytes)
      return ArtRefuse(error, "the iCE Draw data ends inside the run at byte " +
                                  std::to_string(kHeaderBytes + pos));
    cell_count += ArtWordLe(data + pos + 2);
    pos += kRunBytes;
    if (cell_count > kMaxArtCells)
      return ArtRefuse(error, "the iCE Draw data makes more cells than a page holds (" +
                                  std::to_string(kMaxArtCells) + ")");
  }
  if (cell_count == 0) return ArtRefuse(error, "the iCE Draw data holds no characters");
  const uint64_t rows = (cell_count + columns - 1) / columns;
  if (!ArtStartPage("iCE Draw file", columns, rows, image, error)) return false;

  uint8_t* out = image->cells.data();
  for (size_t pos = 0; pos + 2 <= data_size;) {
    if (!IsRun(data + pos)) {
      *out++ = data[pos];
      *out++ = data[pos + 1];
      pos += 2;
      continue;
    }
    const uint16_t count = ArtWordLe(data + pos + 2);
    for (uint16_t i = 0; i < count; ++i) {
      *out++ = data[pos + 4];
      *out++ = data[pos + 5];
    }
    pos += kRunBytes;
  }

  // The editor stores its whole canvas, the rows below the picture as cells of 00h 00h
  // (nothing ever drawn there); those rows are no part of the picture.
  const size_t row_bytes = static_cast<size_t>(columns) * 2;
  size_t rows_kept = image->cells.size() / row_bytes;
  while (rows_kept > 1) {
    const uint8_t* row = image->cells.data() + (rows_kept - 1) * row_bytes;
    if (std::any_of(row, row + row_bytes, [](uint8_t byte) { return byte != 0; })) break;
    --rows_kept;
  }
  image->rows = static_cast<int>(rows_kept);
  image->cells.resize(rows_kept * row_bytes);

  const uint8_t* font = bytes + size - kTailBytes;
  image->font_height_px = kFontHeight;
  image->font_glyphs = kFontGlyphs;
  image->font.assign(font, font + kFontBytes);
  ArtTakePalette(font + kFontBytes, image);
  image->ice_colours = true;
  image->cell_width_px = 8;
  return true;
}
