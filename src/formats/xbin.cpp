// XBin (.XB): an 11-byte header ("XBIN", Ctrl-Z, width, height, font size, flags), then a
// palette (16 x 3 six-bit values) when the flags say so, a font (font-size bytes for each
// of 256 or 512 glyphs) when they say so, and the image: width x height character and
// attribute pairs, stored raw or compressed in runs.
#include <cstring>

#include "formats/art_loader.h"
#include "formats/art_page.h"

namespace {

constexpr size_t kHeaderBytes = 11;
constexpr size_t kPaletteBytes = 48;
constexpr uint8_t kHasPalette = 0x01;
constexpr uint8_t kHasFont = 0x02;
constexpr uint8_t kCompressed = 0x04;
constexpr uint8_t kNonBlink = 0x08;
constexpr uint8_t kHas512Glyphs = 0x10;
constexpr int kMaxFontHeight = 32;
// A run makes at most 64 cells and takes at least 3 bytes (its counter and 2 more).
constexpr size_t kMostCellsPerRun = 64;
constexpr size_t kLeastRunBytes = 3;

// The kinds of run, in the counter's top two bits; its low six bits hold the run's
// length less one.
enum RunKind : uint8_t { kPlain = 0, kSameChar = 1, kSameAttr = 2, kSameCell = 3 };

size_t RunDataBytes(uint8_t kind, size_t length) {
  switch (kind) {
    case kPlain:
      return 2 * length;  // character and attribute of each cell
    case kSameChar:
    case kSameAttr:
      return 1 + length;  // the shared byte, then one byte a cell
    default:
      return 2;  // the one cell
  }
}

// Decodes compressed image data into cells (cell_count of them). The format's writers
// end each run at the end of a row; a run that carries on into the next row is taken as
// it stands, since the cells follow each other in memory all the same. Returns an empty
// string, or why the data does not make the image; first_byte is where data lies in
// the file, for the reason.
std::string Decompress(const uint8_t* data, size_t size, size_t first_byte, size_t cell_count,
                       uint8_t* cells) {
  size_t pos = 0;
  size_t cell = 0;
  while (cell < cell_count) {
    if (pos >= size)
      return "the XBin's compressed data ends after " + std::to_string(cell) + " of " +
             std::to_string(cell_count) + " cells";
    const size_t run_at = first_byte + pos;
    const auto kind = static_cast<uint8_t>(data[pos] >> 6);
    const size_t length = (data[pos] & 0x3Fu) + 1;
    ++pos;
    if (length > cell_count - cell)
      return "the XBin's compressed run at byte " + std::to_string(run_at) +
             " goes past its last cell";
    if (RunDataBytes(kind, length) > size - pos)
      return "the XBin's compressed data ends inside the run at byte " + std::to_string(run_at);
    uint8_t* out = cells + 2 * cell;
    const uint8_t* in = data + pos;
    for (size_t i = 0; i < length; ++i, out += 2) {
      switch (kind) {
        case kPlain:
          out[0] = in[2 * i];
          out[1] = in[2 * i + 1];
          break;
        case kSameChar:
          out[0] = in[0];
          out[1] = in[1 + i];
          break;
        case kSameAttr:
          out[0] = in[1 + i];
          out[1] = in[0];
          break;
        default:
          out[0] = in[0];
          out[1] = in[1];
          break;
      }
    }
    pos += RunDataBytes(kind, length);
    cell += length;
  }
  return {};
}

// The image data from data (size bytes, first_byte into the file) into image, whose page
// is already made. Returns an empty string or the reason it does not fit.
std::string TakeImage(const uint8_t* data, size_t size, size_t first_byte, bool compressed,
                      ArtImage* image) {
  const size_t cell_count = image->cells.size() / 2;
  if (compressed) return Decompress(data, size, first_byte, cell_count, image->cells.data());
  if (size < 2 * cell_count)
    return "the XBin's image data is cut short (" + ArtBytesOf(size, 2 * cell_count) + ")";
  std::memcpy(image->cells.data(), data, 2 * cell_count);
  return {};
}

// The file after its id, read with the given flags (the header's, or those of a retry).
bool LoadWithFlags(const uint8_t* bytes, size_t size, uint8_t flags, ArtImage* image,
                   std::string* error) {
  const uint16_t width = ArtWordLe(bytes + 5);
  const uint16_t height = ArtWordLe(bytes + 7);
  const uint8_t font_height = bytes[9];
  const bool has_font = (flags & kHasFont) != 0;
  const bool compressed = (flags & kCompressed) != 0;
  if ((flags & kHas512Glyphs) != 0 && !has_font)
    return ArtRefuse(error, "the XBin claims 512 glyphs but carries no font");
  if (has_font && (font_height == 0 || font_height > kMaxFontHeight))
    return ArtRefuse(error, "the XBin's glyphs are " + std::to_string(font_height) +
                                " scan lines tall (1 to 32 can be shown)");
  if (width == 0) return ArtRefuse(error, "the XBin is 0 columns wide");
  if (height == 0) return ArtRefuse(error, "the XBin is 0 rows tall");

  size_t pos = kHeaderBytes;
  const uint8_t* palette = nullptr;
  if ((flags & kHasPalette) != 0) {
    if (size - pos < kPaletteBytes)
      return ArtRefuse(
          error, "the XBin's palette is cut short (" + ArtBytesOf(size - pos, kPaletteBytes) + ")");
    palette = bytes + pos;
    pos += kPaletteBytes;
  }
  const int glyphs = (flags & kHas512Glyphs) != 0 ? 512 : 256;
  const size_t font_bytes = has_font ? static_cast<size_t>(glyphs) * font_height : 0;
  const uint8_t* font = bytes + pos;
  if (size - pos < font_bytes)
    return ArtRefuse(error, "the XBin's " + std::to_string(glyphs) + "-glyph font is cut short (" +
                                ArtBytesOf(size - pos, font_bytes) + ")");
  pos += font_bytes;

  // The header's size against what the rest of the file can hold, before any cell is made.
  const uint64_t cell_count = static_cast<uint64_t>(width) * height;
  const size_t data_size = size - pos;
  const uint64_t most_cells =
      compressed ? data_size / kLeastRunBytes * kMostCellsPerRun : data_size / 2;
  if (cell_count > most_cells) {
    if (!compressed)
      return ArtRefuse(error, "the XBin's image data is cut short (" +
                                  ArtBytesOf(data_size, 2 * cell_count) + ")");
    return ArtRefuse(error, "the XBin's " + std::to_string(data_size) +
                                " bytes of compressed data cannot fill " + std::to_string(width) +
                                " x " + std::to_string(height) + " cells");
  }
  if (!ArtStartPage("XBin", width, height, image, error)) return false;
  const std::string reason = TakeImage(bytes + pos, data_size, pos, compressed, image);
  if (!reason.empty()) return ArtRefuse(error, reason);

  image->ice_colours = (flags & kNonBlink) != 0;
  if (palette != nullptr) ArtTakePalette(palette, image);
  if (has_font) {
    image->font_height_px = font_height;
    image->font_glyphs = glyphs;
    image->font.assign(font, font + font_bytes);
  }
  // The format knows 8-dot cells only.
  image->cell_width_px = 8;
  return true;
}

}  // namespace

bool LoadXBin(const uint8_t* bytes, size_t size, const SauceRecord& /*sauce*/, ArtImage* image,
              std::string* error) {
  if (size < kHeaderBytes)
    return ArtRefuse(error,
                     "the XBin header is cut short (" + ArtBytesOf(size, kHeaderBytes) + ")");
  if (std::memcmp(bytes, "XBIN\x1A", 5) != 0)
    return ArtRefuse(error, "not an XBin: it does not start with \"XBIN\" and Ctrl-Z");
  const uint8_t flags = bytes[10];
  if (LoadWithFlags(bytes, size, flags, image, error)) return true;
  // A file whose flags claim 512 glyphs for a font of 256 fails on its font or its image;
  // when it reads whole with 256, that is what to tell.
  if ((flags & kHas512Glyphs) != 0 && (flags & kHasFont) != 0) {
    ArtImage as_256;
    if (LoadWithFlags(bytes, size, static_cast<uint8_t>(flags & ~kHas512Glyphs), &as_256, nullptr))
      return ArtRefuse(error, "the XBin claims 512 glyphs but its font holds 256");
  }
  return false;
}
