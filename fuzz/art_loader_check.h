// What every art loader's fuzz target checks, whatever the bytes: the loader reads only
// an exact copy of them (so a read past their end is caught by the address sanitizer),
// a refusal says why in one line, and an image that loads is whole and within the page's
// limit, its font and palette as the loader shape promises.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "formats/art_loader.h"

// The fuzzer's bytes in an allocation of exactly their size.
class ExactBytes {
 public:
  ExactBytes(const uint8_t* data, size_t size)
      : bytes_(new uint8_t[size > 0 ? size : 1]), size_(size) {
    for (size_t i = 0; i < size; ++i) bytes_[i] = data[i];
  }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_;
};

inline void CheckArtResult(bool loaded, const ArtImage& image, const std::string& error) {
  if (!loaded) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return;
  }
  if (image.columns <= 0 || image.rows <= 0) std::abort();
  const uint64_t cells = static_cast<uint64_t>(image.columns) * static_cast<uint64_t>(image.rows);
  if (cells > kMaxArtCells || image.cells.size() != 2 * cells) std::abort();
  if (image.cells.capacity() > 2 * kMaxArtCells) std::abort();
  if (image.font_height_px == 0) {
    if (image.font_glyphs != 0 || !image.font.empty()) std::abort();
  } else {
    if (image.font_height_px > 32 || (image.font_glyphs != 256 && image.font_glyphs != 512))
      std::abort();
    if (image.font.size() != static_cast<size_t>(image.font_glyphs * image.font_height_px))
      std::abort();
  }
  for (const auto& colour : image.palette)
    for (const uint8_t channel : colour)
      if (channel > 63) std::abort();
  if (image.cell_width_px != 0 && image.cell_width_px != 8 && image.cell_width_px != 9)
    std::abort();
}

// A SAUCE record of the given data type and file type, its iCE flag set, as the loaders
// that take width or flags from the record see it.
inline SauceRecord FuzzSauce(uint8_t data_type, uint8_t file_type) {
  SauceRecord sauce;
  sauce.valid = true;
  sauce.data_type = data_type;
  sauce.file_type = file_type;
  sauce.ice_colours = true;
  sauce.letter_spacing_px = 9;
  return sauce;
}
