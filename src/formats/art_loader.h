// One shape for every art format that is not read by the ANSI interpreter: bytes in, a
// page of cells with its font and palette out. The viewer puts what a loader gives onto
// the emulated adapter (the cells into the text page at the page's row width, the font
// into font memory, the palette into the DAC), so every front end and export shows it as
// the adapter shows anything. A loader checks its input before it decodes it and never
// reads past its end; bytes that are not (or not whole) its format are refused with one
// line that says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sauce.h"

// The most cells a loader makes: as many as the largest text page holds (16 M).
inline constexpr size_t kMaxArtCells = 16u << 20;

struct ArtImage {
  int columns = 0;             // the page's width in cells
  int rows = 0;                // rows of cells
  std::vector<uint8_t> cells;  // rows x columns cells: character, then attribute
  bool ice_colours = false;    // attribute bit 7 selects bright backgrounds, no blink
  bool has_palette = false;    // palette holds the 16 text colours, 0..63 a channel
  uint8_t palette[16][3] = {};
  int font_height_px = 0;  // 0: the ROM font; else scan lines a glyph, 1..32
  int font_glyphs = 0;     // 256 or 512 when font_height_px is set
  std::vector<uint8_t> font;  // font_glyphs x font_height_px bytes, bit 7 the leftmost dot
  int cell_width_px = 0;      // 8 or 9 when the format says; 0 when it does not
};

// Loads the bytes of one file (its art part: the SAUCE record and what precedes it cut
// off; sauce is the file's record, valid or not). False with a one-line reason in *error.
using ArtLoader = bool (*)(const uint8_t* bytes, size_t size, const SauceRecord& sauce,
                           ArtImage* image, std::string* error);

struct ArtFormat {
  const char* extension;  // upper case, without the dot: "XB"
  const char* name;       // for messages and the picker: "XBin"
  ArtLoader load;
  uint8_t sauce_data_type;  // the SAUCE data type that names this format (0: none)
  int sauce_file_type;      // with it, the file type (-1: any)
};

// Every format, in one table.
const std::vector<ArtFormat>& ArtFormats();
// The format of a file extension (any case, without the dot); null for none.
const ArtFormat* ArtFormatByExtension(std::string_view extension);
// The format a SAUCE record names; null when it names none of these.
const ArtFormat* ArtFormatBySauce(const SauceRecord& sauce);

// The loaders, one a format (each in a file of its own).
bool LoadXBin(const uint8_t* bytes, size_t size, const SauceRecord& sauce, ArtImage* image,
              std::string* error);
bool LoadBinaryText(const uint8_t* bytes, size_t size, const SauceRecord& sauce, ArtImage* image,
                    std::string* error);
bool LoadArtworx(const uint8_t* bytes, size_t size, const SauceRecord& sauce, ArtImage* image,
                 std::string* error);
bool LoadIceDraw(const uint8_t* bytes, size_t size, const SauceRecord& sauce, ArtImage* image,
                 std::string* error);
bool LoadTundraDraw(const uint8_t* bytes, size_t size, const SauceRecord& sauce, ArtImage* image,
                    std::string* error);
bool LoadPcBoard(const uint8_t* bytes, size_t size, const SauceRecord& sauce, ArtImage* image,
                 std::string* error);
bool LoadAvatar(const uint8_t* bytes, size_t size, const SauceRecord& sauce, ArtImage* image,
                std::string* error);
