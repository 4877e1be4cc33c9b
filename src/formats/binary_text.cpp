// Binary text (.BIN): character and attribute pairs and nothing else, a copy of text-mode
// memory. The width is not in the file: its SAUCE record gives it (binary text's file
// type holds the width in pairs of columns), and 160 columns stand without one. The
// record's flags also tell bright backgrounds and 8- or 9-dot cells.
#include <cstring>

#include "formats/art_loader.h"
#include "formats/art_page.h"

namespace {

constexpr int kColumnsWithoutSauce = 160;

}  // namespace

bool LoadBinaryText(const uint8_t* bytes, size_t size, const SauceRecord& sauce, ArtImage* image,
                    std::string* error) {
  const int said = SauceColumns(sauce);
  const uint64_t columns = said > 0 ? static_cast<uint64_t>(said) : kColumnsWithoutSauce;
  // A last byte without its attribute is no cell.
  const uint64_t cell_count = size / 2;
  if (cell_count == 0)
    return ArtRefuse(error,
                     "the binary text is too short for one cell (" + ArtBytesOf(size, 2) + ")");
  // The last row may be partial; its missing cells stay blank.
  const uint64_t rows = (cell_count + columns - 1) / columns;
  if (!ArtStartPage("binary text", columns, rows, image, error)) return false;
  std::memcpy(image->cells.data(), bytes, static_cast<size_t>(cell_count) * 2);
  ArtTakeSauceFlags(sauce, image);
  return true;
}
