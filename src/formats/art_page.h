// What the art loaders share: the checks every page passes before its cells are made, the
// little-endian and big-endian fields of the binary formats, and the 80-column page that
// the text formats (PCBoard, Avatar) draw on with the ANSI interpreter's line rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/art_loader.h"

// The cell a page holds where nothing was drawn: a blank in light grey on black, as the
// console clears to.
inline constexpr uint8_t kArtBlankGlyph = 0x20;
inline constexpr uint8_t kArtBlankAttr = 0x07;
// The page width of the formats that have no width of their own.
inline constexpr int kArtTextColumns = 80;
// Rows of the 80-column page that still fit in kMaxArtCells.
inline constexpr int kArtMaxTextRows = static_cast<int>(kMaxArtCells / kArtTextColumns);

// Sets *error to reason and returns false, so a loader can end with one statement.
bool ArtRefuse(std::string* error, const std::string& reason);

// Makes image a columns x rows page of blank cells, and nothing else (no font, no
// palette, no flags) until the loader adds them. Refuses (false, with a reason naming
// format) a page of no cells or of more than kMaxArtCells; nothing is allocated then.
bool ArtStartPage(const char* format, uint64_t columns, uint64_t rows, ArtImage* image,
                  std::string* error);

// The 16 text colours from size 48 bytes of red, green, blue triplets; each channel keeps
// the six bits the DAC takes.
void ArtTakePalette(const uint8_t* rgb, ArtImage* image);

// Bright backgrounds and the cell width as the SAUCE record's flags tell them, for the
// formats that say neither themselves.
void ArtTakeSauceFlags(const SauceRecord& sauce, ArtImage* image);

inline uint16_t ArtWordLe(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline uint32_t ArtLongBe(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// "N of M bytes", for the reasons that say how much of a part is there.
std::string ArtBytesOf(size_t present, size_t needed);

// The page of the text formats: 80 columns, rows added as drawing reaches them. The
// cursor starts at the top left (0-based here); a glyph drawn in the last column takes
// it to the start of the next row, CR to the start of its row, LF one row down in the
// same column, as the ANSI interpreter moves. Rows count up to the last one drawn into,
// so line ends after the last glyph add no empty rows.
struct ArtTextPage {
  int column = 0;
  int row = 0;
  uint8_t attr = kArtBlankAttr;
  int rows_drawn = 0;
  bool too_tall = false;  // something was drawn below kArtMaxTextRows
  std::vector<uint8_t> cells;
};

void ArtPageGlyph(ArtTextPage* page, uint8_t glyph);
void ArtPageCarriageReturn(ArtTextPage* page);
void ArtPageLineFeed(ArtTextPage* page);
// TAB to the next multiple of 8 columns, BS one column back (neither draws; BS stops at
// the first column).
void ArtPageTab(ArtTextPage* page);
void ArtPageBackspace(ArtTextPage* page);
// A byte of text: BEL (a caller's beep) is dropped, BS, TAB, LF and CR move the cursor,
// every other byte is a glyph.
void ArtPageByte(ArtTextPage* page, uint8_t byte);
// Blanks from the cursor to the end of its row in the current attribute.
void ArtPageClearToEndOfRow(ArtTextPage* page);
// The screen cleared: everything drawn is gone and the cursor is at the top left.
void ArtPageClear(ArtTextPage* page);
// Hands the page over as the image, which holds nothing else yet; refuses a page that drew nothing or grew too tall.
bool ArtFinishTextPage(const char* format, ArtTextPage* page, ArtImage* image, std::string* error);
