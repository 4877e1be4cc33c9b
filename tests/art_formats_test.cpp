// The art formats beside ANSI: one small picture (a few glyphs in a few colours, a run or
// two, one bright background) written by the test in every format and loaded back cell
// for cell and colour for colour; an XBin gives back its own font and palette;
// TundraDraw's colours keep a rare colour that stands apart; the table finds each format.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/art_loader.h"
#include "formats/tundra_draw.h"
#include "platform/vga.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Rgb = std::array<uint8_t, 3>;

constexpr int kColumns = 80;
constexpr int kRows = 3;
constexpr uint8_t kBlankGlyph = 0x20;
constexpr uint8_t kBlankAttr = 0x07;

struct Cell {
  uint8_t glyph = kBlankGlyph;
  uint8_t attr = kBlankAttr;
  bool operator==(const Cell&) const = default;
};
using Picture = std::vector<Cell>;  // kRows x kColumns

// The picture, on a page of blanks in light grey on black.
Picture MakePicture() {
  Picture p(kRows * kColumns);
  auto at = [&p](int column, int row) -> Cell& {
    return p[static_cast<size_t>(row * kColumns + column)];
  };
  const char* hello = "Hello";  // one attribute, five glyphs
  for (int i = 0; i < 5; ++i) at(i, 0) = {static_cast<uint8_t>(hello[i]), 0x1F};
  for (int i = 0; i < 4; ++i) at(6 + i, 0) = {0xB0, static_cast<uint8_t>(1 + i)};  // one glyph
  at(11, 0) = {0xDC, 0x4E};
  at(12, 0) = {0xDB, 0x06};           // brown: text colour 6 shows DAC register 20, not 6
  at(kColumns - 1, 1) = {'!', 0x0A};  // the last column: its row ends by wrapping
  at(0, 2) = {'X', 0xE1};             // blue on a bright yellow background
  for (int i = 10; i < 30; ++i) at(i, 2) = {0xB1, 0x02};  // a run of one cell
  return p;
}

Rgb DefaultColour(int text_colour) {
  Rgb rgb{};
  VgaDefaultDacColor(kDefaultAttrPalette[text_colour], rgb.data());
  return rgb;
}

uint8_t Shown8(uint8_t dac) {
  return static_cast<uint8_t>(dac << 2 | dac >> 4);
}

void Put(Bytes* out, std::initializer_list<int> bytes) {
  for (int b : bytes) out->push_back(static_cast<uint8_t>(b));
}

void PutWord(Bytes* out, int value) {
  Put(out, {value & 0xFF, value >> 8 & 0xFF});
}

void PutLongBe(Bytes* out, uint32_t value) {
  Put(out, {static_cast<int>(value >> 24), static_cast<int>(value >> 16 & 0xFF),
            static_cast<int>(value >> 8 & 0xFF), static_cast<int>(value & 0xFF)});
}

Bytes RawCells(const Picture& p) {
  Bytes out;
  for (const Cell& c : p) Put(&out, {c.glyph, c.attr});
  return out;
}

Bytes DefaultPalette16() {
  Bytes out;
  for (int i = 0; i < 16; ++i)
    for (uint8_t v : DefaultColour(i)) out.push_back(v);
  return out;
}

Bytes PatternFont(int glyphs, int height) {
  Bytes font(static_cast<size_t>(glyphs * height));
  for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>(i * 37 + i / 7);
  return font;
}

// A row in runs of the four kinds: one cell repeated, one attribute, one glyph, plain.
void CompressRow(const Cell* row, Bytes* out) {
  for (int i = 0; i < kColumns;) {
    auto count = [&](auto same) {
      int n = 1;
      while (i + n < kColumns && n < 64 && same(row[i], row[i + n])) ++n;
      return n;
    };
    const int same_cell = count([](const Cell& a, const Cell& b) { return a == b; });
    const int same_attr = count([](const Cell& a, const Cell& b) { return a.attr == b.attr; });
    const int same_glyph = count([](const Cell& a, const Cell& b) { return a.glyph == b.glyph; });
    if (same_cell >= 2 && same_cell >= same_attr) {
      Put(out, {0xC0 | (same_cell - 1), row[i].glyph, row[i].attr});
      i += same_cell;
    } else if (same_attr >= 3) {
      Put(out, {0x80 | (same_attr - 1), row[i].attr});
      for (int k = 0; k < same_attr; ++k) out->push_back(row[i + k].glyph);
      i += same_attr;
    } else if (same_glyph >= 3) {
      Put(out, {0x40 | (same_glyph - 1), row[i].glyph});
      for (int k = 0; k < same_glyph; ++k) out->push_back(row[i + k].attr);
      i += same_glyph;
    } else {
      Put(out, {0x00, row[i].glyph, row[i].attr});
      ++i;
    }
  }
}

struct XBinParts {
  bool compressed = false;
  bool non_blink = true;
  const Bytes* palette = nullptr;
  const Bytes* font = nullptr;
  int font_height = 16;
  bool glyphs_512 = false;
};

Bytes XBin(const Picture& p, const XBinParts& parts) {
  Bytes out = {'X', 'B', 'I', 'N', 0x1A};
  PutWord(&out, kColumns);
  PutWord(&out, kRows);
  const int flags = (parts.palette ? 0x01 : 0) | (parts.font ? 0x02 : 0) |
                    (parts.compressed ? 0x04 : 0) | (parts.non_blink ? 0x08 : 0) |
                    (parts.glyphs_512 ? 0x10 : 0);
  Put(&out, {parts.font_height, flags});
  if (parts.palette) out.insert(out.end(), parts.palette->begin(), parts.palette->end());
  if (parts.font) out.insert(out.end(), parts.font->begin(), parts.font->end());
  if (!parts.compressed) {
    const Bytes raw = RawCells(p);
    out.insert(out.end(), raw.begin(), raw.end());
  } else {
    for (int row = 0; row < kRows; ++row)
      CompressRow(&p[static_cast<size_t>(row * kColumns)], &out);
  }
  return out;
}

// The 64 EGA colour registers as the BIOS loads them, so text colour 6 is register 20.
Bytes Artworx(const Picture& p, const Bytes& font) {
  Bytes out = {1};
  for (int i = 0; i < 64; ++i) {
    uint8_t rgb[3];
    VgaDefaultDacColor(static_cast<uint8_t>(i), rgb);
    out.insert(out.end(), rgb, rgb + 3);
  }
  out.insert(out.end(), font.begin(), font.end());
  const Bytes raw = RawCells(p);
  out.insert(out.end(), raw.begin(), raw.end());
  return out;
}

// Runs of three cells or more as 01h 00h count pair, and the editor's empty canvas below
// the picture (cells of 00h 00h), then the font and the palette.
Bytes IceDraw(const Picture& p, const Bytes& font) {
  Bytes out = {0x04, '1', '.', '4'};
  PutWord(&out, 0);
  PutWord(&out, 0);
  PutWord(&out, kColumns - 1);
  PutWord(&out, kRows - 1);
  for (size_t i = 0; i < p.size();) {
    size_t n = 1;
    while (i + n < p.size() && p[i + n] == p[i]) ++n;
    if (n >= 3) {
      Put(&out, {0x01, 0x00});
      PutWord(&out, static_cast<int>(n));
      Put(&out, {p[i].glyph, p[i].attr});
      i += n;
    } else {
      Put(&out, {p[i].glyph, p[i].attr});
      ++i;
    }
  }
  Put(&out, {0x01, 0x00});
  PutWord(&out, 5 * kColumns);
  Put(&out, {0x00, 0x00});
  out.insert(out.end(), font.begin(), font.end());
  const Bytes palette = DefaultPalette16();
  out.insert(out.end(), palette.begin(), palette.end());
  return out;
}

uint32_t Rgb24(const Rgb& dac) {
  return static_cast<uint32_t>(Shown8(dac[0])) << 16 | static_cast<uint32_t>(Shown8(dac[1])) << 8 |
         Shown8(dac[2]);
}

// Every row begins with a cursor move; a colour change goes with its glyph in one command.
Bytes Tundra(const Picture& p) {
  Bytes out = {24, 'T', 'U', 'N', 'D', 'R', 'A', '2', '4'};
  uint32_t fg = 0xFFFFFFFF, bg = 0xFFFFFFFF;
  for (int row = 0; row < kRows; ++row) {
    Put(&out, {1});
    PutLongBe(&out, static_cast<uint32_t>(row));
    PutLongBe(&out, 0);
    for (int column = 0; column < kColumns; ++column) {
      const Cell& c = p[static_cast<size_t>(row * kColumns + column)];
      const uint32_t want_fg = Rgb24(DefaultColour(c.attr & 15));
      const uint32_t want_bg = Rgb24(DefaultColour(c.attr >> 4));
      if (want_fg != fg || want_bg != bg) {
        Put(&out, {6, c.glyph});
        PutLongBe(&out, want_fg);
        PutLongBe(&out, want_bg);
        fg = want_fg;
        bg = want_bg;
      } else {
        out.push_back(c.glyph);
      }
    }
  }
  return out;
}

// Text formats: each row up to its last cell that is not blank, then CR LF unless the row
// is full (the wrap ends it).
template <typename PutAttr, typename PutCells>
Bytes TextRows(const Picture& p, PutAttr put_attr, PutCells put_cells) {
  Bytes out;
  uint8_t attr = kBlankAttr;
  for (int row = 0; row < kRows; ++row) {
    const Cell* cells = &p[static_cast<size_t>(row * kColumns)];
    int end = kColumns;
    while (end > 0 && cells[end - 1] == Cell{}) --end;
    for (int column = 0; column < end;) {
      if (cells[column].attr != attr) {
        attr = cells[column].attr;
        put_attr(&out, attr);
      }
      int n = 1;
      while (column + n < end && cells[column + n] == cells[column]) ++n;
      put_cells(&out, cells[column].glyph, n);
      column += n;
    }
    if (end < kColumns && row + 1 < kRows) Put(&out, {'\r', '\n'});
  }
  return out;
}

Bytes PcBoard(const Picture& p) {
  return TextRows(
      p,
      [](Bytes* out, uint8_t attr) {
        char code[8];
        std::snprintf(code, sizeof code, "@X%02X", attr);
        out->insert(out->end(), code, code + 4);
      },
      [](Bytes* out, uint8_t glyph, int n) {
        out->insert(out->end(), static_cast<size_t>(n), glyph);
      });
}

Bytes Avatar(const Picture& p) {
  return TextRows(
      p,
      [](Bytes* out, uint8_t attr) {
        Put(out, {0x16, 0x01, attr & 0x7F});
        if (attr & 0x80) Put(out, {0x16, 0x02});
      },
      [](Bytes* out, uint8_t glyph, int n) {
        if (n >= 3) {
          Put(out, {0x19, glyph, n});
        } else {
          out->insert(out->end(), static_cast<size_t>(n), glyph);
        }
      });
}

SauceRecord Sauce(uint8_t data_type, uint8_t file_type, bool ice) {
  SauceRecord s;
  s.valid = true;
  s.data_type = data_type;
  s.file_type = file_type;
  s.ice_colours = ice;
  return s;
}

Rgb ImageColour(const ArtImage& image, int text_colour) {
  if (!image.has_palette) return DefaultColour(text_colour);
  return {image.palette[text_colour][0], image.palette[text_colour][1],
          image.palette[text_colour][2]};
}

bool ForegroundShows(uint8_t glyph) {
  return glyph != 0x00 && glyph != 0x20 && glyph != 0xFF;
}

// Glyph for glyph, and each colour that shows as the picture shows it (its attributes in
// the default palette, with bright backgrounds).
void ExpectPicture(const ArtImage& image, const Picture& picture, const std::string& what) {
  ASSERT_EQ(image.columns, kColumns) << what;
  ASSERT_EQ(image.rows, kRows) << what;
  ASSERT_EQ(image.cells.size(), picture.size() * 2) << what;
  for (size_t i = 0; i < picture.size(); ++i) {
    const std::string where =
        what + " cell " + std::to_string(i % kColumns) + "," + std::to_string(i / kColumns);
    const Cell& want = picture[i];
    const uint8_t glyph = image.cells[2 * i];
    const uint8_t attr = image.cells[2 * i + 1];
    EXPECT_EQ(glyph, want.glyph) << where;
    if (ForegroundShows(want.glyph))
      EXPECT_EQ(ImageColour(image, attr & 15), DefaultColour(want.attr & 15)) << where;
    const int background = image.ice_colours ? attr >> 4 : attr >> 4 & 7;
    if (want.glyph != 0xDB)
      EXPECT_EQ(ImageColour(image, background), DefaultColour(want.attr >> 4)) << where;
    EXPECT_FALSE(!image.ice_colours && (attr & 0x80)) << where << " blinks";
  }
}

TEST(ArtFormats, EveryFormatLoadsTheSamePicture) {
  const Picture picture = MakePicture();
  const Bytes font = PatternFont(256, 16);
  const SauceRecord none;
  struct {
    const char* what;
    const char* extension;
    Bytes bytes;
    SauceRecord sauce;
    const Bytes* font;  // the font the image must give back, if any
  } kCases[] = {
      {"XBin, raw", "XB", XBin(picture, {}), none, nullptr},
      {"XBin, compressed", "XB", XBin(picture, {.compressed = true}), none, nullptr},
      {"binary text, width from SAUCE", "BIN", RawCells(picture),
       Sauce(kSauceBinaryText, kColumns / 2, true), nullptr},
      {"Artworx", "ADF", Artworx(picture, font), none, &font},
      {"iCE Draw", "IDF", IceDraw(picture, font), none, &font},
      {"TundraDraw", "TND", Tundra(picture), none, nullptr},
      {"PCBoard", "PCB", PcBoard(picture), Sauce(kSauceCharacter, 4, true), nullptr},
      {"Avatar", "AVT", Avatar(picture), Sauce(kSauceCharacter, 5, true), nullptr},
  };
  for (const auto& c : kCases) {
    const ArtFormat* format = ArtFormatByExtension(c.extension);
    ASSERT_NE(format, nullptr) << c.what;
    ArtImage image;
    std::string error;
    ASSERT_TRUE(format->load(c.bytes.data(), c.bytes.size(), c.sauce, &image, &error))
        << c.what << ": " << error;
    ExpectPicture(image, picture, c.what);
    if (c.font != nullptr) {
      EXPECT_EQ(image.font, *c.font) << c.what;
      EXPECT_EQ(image.font_height_px, 16) << c.what;
      EXPECT_EQ(image.font_glyphs, 256) << c.what;
    }
  }
}

TEST(ArtFormats, XBinGivesBackItsOwnFontAndPalette) {
  const Picture picture = MakePicture();
  Bytes palette(48);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>((i * 11 + 5) % 64);
  for (const int glyphs : {256, 512}) {
    const Bytes font = PatternFont(glyphs, 8);
    const Bytes file = XBin(picture, {.compressed = true,
                                      .non_blink = false,
                                      .palette = &palette,
                                      .font = &font,
                                      .font_height = 8,
                                      .glyphs_512 = glyphs == 512});
    ArtImage image;
    std::string error;
    ASSERT_TRUE(LoadXBin(file.data(), file.size(), SauceRecord{}, &image, &error)) << error;
    EXPECT_EQ(image.font_height_px, 8);
    EXPECT_EQ(image.font_glyphs, glyphs);
    EXPECT_EQ(image.font, font);
    ASSERT_TRUE(image.has_palette);
    EXPECT_EQ(0, std::memcmp(image.palette, palette.data(), palette.size()));
    EXPECT_FALSE(image.ice_colours);  // no non-blink flag: bit 7 blinks
    EXPECT_EQ(image.cell_width_px, 8);
    const Bytes cells = RawCells(picture);
    EXPECT_EQ(image.cells, cells);
  }
}

// A caller may load one file after another into the same image: nothing of the first
// (its font, palette or flags) stays with the second.
TEST(ArtFormats, EachLoadMakesTheImageAfresh) {
  const Picture picture = MakePicture();
  const Bytes font = PatternFont(256, 16);
  const Bytes artworx = Artworx(picture, font);
  const Bytes binary = RawCells(picture);
  ArtImage image;
  std::string error;
  ASSERT_TRUE(LoadArtworx(artworx.data(), artworx.size(), SauceRecord{}, &image, &error));
  ASSERT_TRUE(image.has_palette && !image.font.empty() && image.ice_colours);
  ASSERT_TRUE(LoadBinaryText(binary.data(), binary.size(), SauceRecord{}, &image, &error));
  EXPECT_FALSE(image.has_palette);
  EXPECT_TRUE(image.font.empty());
  EXPECT_EQ(image.font_height_px, 0);
  EXPECT_FALSE(image.ice_colours);
  EXPECT_EQ(image.cell_width_px, 0);
  const Bytes pcboard = PcBoard(picture);
  ASSERT_TRUE(LoadArtworx(artworx.data(), artworx.size(), SauceRecord{}, &image, &error));
  ASSERT_TRUE(LoadPcBoard(pcboard.data(), pcboard.size(), SauceRecord{}, &image, &error));
  EXPECT_FALSE(image.has_palette);
  EXPECT_TRUE(image.font.empty());
}

TEST(ArtFormats, BinaryTextWidthFromSauceAndPartialLastRow) {
  struct {
    size_t cells;
    SauceRecord sauce;
    int columns;
    int rows;
  } kCases[] = {
      {320, SauceRecord{}, 160, 2},                           // no record: 160 columns
      {170, SauceRecord{}, 160, 2},                           // the last row partial
      {10100, Sauce(kSauceBinaryText, 101, false), 202, 50},  // file type 101: 202 columns
      {81, Sauce(kSauceCharacter, 1, false), 160, 1},         // no width given: 160
  };
  for (const auto& c : kCases) {
    Bytes bytes(c.cells * 2 + 1, 0x41);  // and a last byte that is no whole cell
    ArtImage image;
    std::string error;
    ASSERT_TRUE(LoadBinaryText(bytes.data(), bytes.size(), c.sauce, &image, &error)) << error;
    EXPECT_EQ(image.columns, c.columns) << c.cells;
    EXPECT_EQ(image.rows, c.rows) << c.cells;
    // Cells the file does not fill are blank.
    EXPECT_EQ(image.cells[image.cells.size() - 2],
              c.cells % static_cast<size_t>(c.columns) ? kBlankGlyph : 0x41);
  }
}

// Sixteen greys, each a step of 3 DAC levels from the next and shown in 10 cells (one of
// them, the 8th, in 9), and one red in a single cell: the red stands apart from them all
// and keeps a register of its own; the grey shown least shares its neighbour's.
TEST(ArtFormats, TundraDrawKeepsAColourThatStandsApart) {
  Bytes file = {24, 'T', 'U', 'N', 'D', 'R', 'A', '2', '4'};
  const uint32_t red = 0xFF0000;
  int drawn = 0;
  for (int shade = 1; shade <= 16; ++shade) {
    const uint8_t level = Shown8(static_cast<uint8_t>(3 * shade));
    const uint32_t grey = static_cast<uint32_t>(level) * 0x010101;
    for (int i = 0; i < (shade == 8 ? 9 : 10); ++i, ++drawn) {
      Put(&file, {4, ' '});
      PutLongBe(&file, grey);
    }
  }
  Put(&file, {4, ' '});
  PutLongBe(&file, red);
  ASSERT_EQ(drawn + 1, 2 * kColumns);

  ArtImage image;
  std::string error;
  TundraColourLoss loss;
  ASSERT_TRUE(
      LoadTundraDrawMeasured(file.data(), file.size(), SauceRecord{}, &image, &error, &loss))
      << error;
  ASSERT_EQ(image.rows, 2);
  EXPECT_TRUE(image.ice_colours);
  const uint8_t red_attr = image.cells.back();
  EXPECT_EQ(ImageColour(image, red_attr >> 4), (Rgb{63, 0, 0}));
  EXPECT_EQ(loss.colours, 17);
  EXPECT_EQ(loss.dac_colours, 17);
  EXPECT_EQ(loss.cells, 160u);
  EXPECT_EQ(loss.changed_cells, 9u);
  // The merged grey lies 3 DAC levels from its neighbour: 12 on the shown scale.
  EXPECT_EQ(loss.max_channel_error, Shown8(27) - Shown8(24));
}

TEST(ArtFormats, TheTableFindsEachFormat) {
  struct {
    const char* extension;
    const char* name;
  } kByExtension[] = {{"xb", "XBin"},      {"Bin", "Binary text"}, {"ADF", "Artworx"},
                      {"idf", "iCE Draw"}, {"TND", "TundraDraw"},  {"pcb", "PCBoard"},
                      {"AVT", "Avatar"},   {"ANS", nullptr},       {"X", nullptr},
                      {"", nullptr}};
  for (const auto& c : kByExtension) {
    const ArtFormat* format = ArtFormatByExtension(c.extension);
    if (c.name == nullptr) {
      EXPECT_EQ(format, nullptr) << c.extension;
    } else {
      ASSERT_NE(format, nullptr) << c.extension;
      EXPECT_STREQ(format->name, c.name);
    }
  }
  struct {
    bool valid;
    uint8_t data_type;
    uint8_t file_type;
    const char* name;
  } kBySauce[] = {
      {true, kSauceXBin, 0, "XBin"},
      {true, kSauceBinaryText, 40, "Binary text"},
      {true, kSauceCharacter, 4, "PCBoard"},
      {true, kSauceCharacter, 5, "Avatar"},
      {true, kSauceCharacter, 8, "TundraDraw"},
      {true, kSauceCharacter, 1, nullptr},  // ANSI
      {false, kSauceXBin, 0, nullptr},
  };
  for (const auto& c : kBySauce) {
    SauceRecord sauce = Sauce(c.data_type, c.file_type, false);
    sauce.valid = c.valid;
    const ArtFormat* format = ArtFormatBySauce(sauce);
    if (c.name == nullptr) {
      EXPECT_EQ(format, nullptr) << int{c.data_type} << "/" << int{c.file_type};
    } else {
      ASSERT_NE(format, nullptr) << c.name;
      EXPECT_STREQ(format->name, c.name);
    }
  }
  EXPECT_EQ(ArtFormats().size(), 7u);
}

}  // namespace
