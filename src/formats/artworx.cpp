// Artworx (.ADF): a version byte, a palette of the 64 EGA colour registers (3 six-bit
// values each), an 8 x 16 font of 256 glyphs, then character and attribute pairs on an
// 80-column page. The 16 text colours are the registers the attribute controller's
// power-on palette selects (0-5, 20, 7 and 56-63), as the EGA shows its text. The editor
// draws with bright backgrounds.
#include <cstring>

#include "formats/art_loader.h"
#include "formats/art_page.h"
#include "platform/vga.h"

namespace {

constexpr size_t kVersionBytes = 1;
constexpr size_t kPaletteBytes = 64 * 3;
constexpr int kFontHeight = 16;
constexpr int kFontGlyphs = 256;
constexpr size_t kFontBytes = static_cast<size_t>(kFontHeight) * kFontGlyphs;
constexpr size_t kImageAt = kVersionBytes + kPaletteBytes + kFontBytes;

}  // namespace

bool LoadArtworx(const uint8_t* bytes, size_t size, const SauceRecord& /*sauce*/, ArtImage* image,
                 std::string* error) {
  if (size < kImageAt)
    return ArtRefuse(error, "the Artworx header, palette and font are cut short (" +
                                ArtBytesOf(size, kImageAt) + ")");
  const uint64_t cell_count = (size - kImageAt) / 2;
  if (cell_count == 0) return ArtRefuse(error, "the Artworx file holds no characters");
  const uint64_t rows = (cell_count + kArtTextColumns - 1) / kArtTextColumns;
  if (!ArtStartPage("Artworx file", kArtTextColumns, rows, image, error)) return false;
  std::memcpy(image->cells.data(), bytes + kImageAt, static_cast<size_t>(cell_count) * 2);

  const uint8_t* registers = bytes + kVersionBytes;
  uint8_t text_colours[48];
  for (int colour = 0; colour < 16; ++colour)
    std::memcpy(text_colours + colour * 3, registers + kDefaultAttrPalette[colour] * 3, 3);
  ArtTakePalette(text_colours, image);
  image->font_height_px = kFontHeight;
  image->font_glyphs = kFontGlyphs;
  const uint8_t* font = bytes + kVersionBytes + kPaletteBytes;
  image->font.assign(font, font + kFontBytes);
  image->ice_colours = true;
  image->cell_width_px = 8;
  return true;
}
