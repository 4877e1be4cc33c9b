// What the art loaders make of their codes and what they refuse: the PCBoard @ codes and
// the Avatar commands on the 80-column page, and for every format the bad input a file
// can bring (cut short, a size of 0 or 65535, a font or palette missing, runs past the
// end), each refused with its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/art_loader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Turns text into the bytes a loader reads. A plain literal is cut at its first NUL on the way to
// std::string, so an input with zero bytes has to be built otherwise: the iCE Draw case with a
// wrong id adds std::string(8, '\0') to its 4 characters to reach the 12 bytes of a full header.
Bytes B(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Adds more to the end of out. The two must be different vectors, since a vector cannot insert a
// range of itself.
void Append(Bytes* out, const Bytes& more) {
  out->insert(out->end(), more.begin(), more.end());
}

// One cell a case expects, with column and row counted from 0, so the last column is 79.
struct Glyph {
  int column;
  int row;
  // A plain char so that the table can use character literals; the loop casts it to a byte before
  // comparing.
  char glyph;
  // The text attribute: the foreground in the low four bits, the background above them, and bit 7
  // for blink. 0x1F is bright white on blue, and 0x9F is the same with bit 7 set.
  uint8_t attr;
};

// Runs each input through its loader and checks the page size and the listed cells only; a cell
// that no Glyph names can change without failing a case.
TEST(ArtFormats, PcBoardAndAvatarCodes) {
  struct {
    const char* what;
    // The loaders share one signature, so a single loop can drive both formats.
    ArtLoader load;
    // Literals are split after a hex escape when the next character is itself a hex digit: "\x1A"
    // "C" is two bytes, while "\x1AC" would be read as one escape too large for a char.
    std::string input;
    // The exact height of the loaded page. 80 glyphs, CR LF and Y give 3: the full row 0 wraps to
    // row 1, CR LF goes on to row 2, and Y lands there.
    int rows;
    std::vector<Glyph> glyphs;
  } kCases[] = {
      {"@X sets the attribute, @X00 saves it, @XFF brings it back",
       LoadPcBoard,
       "@X1FA@X00@X4eB@XFFC",
       1,
       {{0, 0, 'A', 0x1F}, {1, 0, 'B', 0x4E}, {2, 0, 'C', 0x1F}}},
      {"@CLS@ clears the page", LoadPcBoard, "AB\r\nCD@CLS@E", 1, {{0, 0, 'E', 0x07}}},
      {"@POS:nn@ advances to column nn, never back",
       LoadPcBoard,
       "A@POS:10@B@pos:3@C",
       1,
       {{0, 0, 'A', 0x07}, {9, 0, 'B', 0x07}, {10, 0, 'C', 0x07}}},
      {"@CLREOL@ clears the row in the current attribute",
       LoadPcBoard,
       "AB@X1F@CLREOL@",
       1,
       {{1, 0, 'B', 0x07}, {2, 0, ' ', 0x1F}, {79, 0, ' ', 0x1F}}},
      {"session macros show nothing, caller macros and stray codes show as written",
       LoadPcBoard,
       "@BEEP@@MORE@@DELAY:10@@USER@ @XZ1",
       1,
       {{0, 0, '@', 0x07},
        {1, 0, 'U', 0x07},
        {5, 0, '@', 0x07},
        {7, 0, '@', 0x07},
        {8, 0, 'X', 0x07},
        {10, 0, '1', 0x07}}},
      {"CR LF starts the next row, LF alone keeps the column",
       LoadPcBoard,
       "A\r\nB\nC",
       3,
       {{0, 1, 'B', 0x07}, {1, 2, 'C', 0x07}}},
      {"a full row wraps, and CR LF after it goes one row further",
       LoadPcBoard,
       std::string(80, 'x') + "\r\nY",
       3,
       {{79, 0, 'x', 0x07}, {0, 2, 'Y', 0x07}}},
      {"TAB to the next multiple of 8; the text ends at Ctrl-Z",
       LoadPcBoard,
       "A\tB\x1A"
       "C",
       1,
       {{8, 0, 'B', 0x07}, {9, 0, ' ', 0x07}}},
      {"^V^A sets the attribute but its blink bit, ^V^B blinks",
       LoadAvatar,
       "\x16\x01\x9F"
       "A\x16\x02"
       "B",
       1,
       {{0, 0, 'A', 0x1F}, {1, 0, 'B', 0x9F}}},
      {"^Y repeats a glyph", LoadAvatar, "\x19Z\x05!", 1, {{4, 0, 'Z', 0x07}, {5, 0, '!', 0x07}}},
      {"^L clears the page and sets cyan",
       LoadAvatar,
       "AB\r\nC\x0C"
       "D",
       1,
       {{0, 0, 'D', 0x03}}},
      {"^V^H places the cursor, kept on the 25 x 80 screen",
       LoadAvatar,
       "\x16\x08\x03\x0A"
       "A\x16\x08\x63\xC8"
       "B",
       25,
       {{9, 2, 'A', 0x07}, {79, 24, 'B', 0x07}}},
      {"^V^C, ^V^D, ^V^E and ^V^F move by one and stop at the edges",
       LoadAvatar,
       "ABC\x16\x05\x16\x05"
       "D\x16\x04"
       "E\x16\x03\x16\x03\x16\x03"
       "F\x16\x06"
       "G",
       2,
       {{1, 0, 'D', 0x07}, {2, 1, 'E', 0x07}, {3, 0, 'F', 0x07}, {5, 0, 'G', 0x07}}},
      {"^V^G clears to the end of the row",
       LoadAvatar,
       "\x16\x01\x1F"
       "ABC\x16\x08\x01\x02\x16\x07",
       1,
       {{0, 0, 'A', 0x1F}, {1, 0, ' ', 0x1F}, {2, 0, ' ', 0x1F}}},
  };
  for (const auto& c : kCases) {
    const Bytes bytes = B(c.input);
    ArtImage image;
    std::string error;
    // A failed load ends the whole test here, because the checks below need a filled image. The
    // SAUCE record is a default one, so the codes alone decide the result.
    ASSERT_TRUE(c.load(bytes.data(), bytes.size(), SauceRecord{}, &image, &error))
        << c.what << ": " << error;
    EXPECT_EQ(image.columns, 80) << c.what;
    EXPECT_EQ(image.rows, c.rows) << c.what;
    // Two bytes a cell make 160 bytes a row of 80 columns.
    ASSERT_EQ(image.cells.size(), static_cast<size_t>(image.rows) * 160) << c.what;
    for (const Glyph& g : c.glyphs) {
      // Cells lie row by row, the glyph byte before its attribute. Column 79 of row 24 is at (24 *
      // 80 + 79) * 2 = 3998, the last cell of a 25-row page of 4000 bytes.
      const size_t at = (static_cast<size_t>(g.row) * 80 + static_cast<size_t>(g.column)) * 2;
      // Stops before the reads below if a case names a cell outside the page.
      ASSERT_LT(at, image.cells.size()) << c.what;
      EXPECT_EQ(image.cells[at], static_cast<uint8_t>(g.glyph))
          << c.what << " at " << g.column << "," << g.row;
      EXPECT_EQ(image.cells[at + 1], g.attr) << c.what << " at " << g.column << "," << g.row;
    }
  }
}

// Builds the 11-byte XBin header, sizes low byte first: a width of 5000 (1388h) becomes 88h 13h.
// Nothing is checked, so sizes of 0 or 65535 go in as given.
Bytes XBinHeader(int width, int height, int font_height, int flags) {
  return {'X',
          'B',
          'I',
          'N',
          0x1A,
          static_cast<uint8_t>(width),
          static_cast<uint8_t>(width >> 8),
          static_cast<uint8_t>(height),
          static_cast<uint8_t>(height >> 8),
          static_cast<uint8_t>(font_height),
          static_cast<uint8_t>(flags)};
}

// Builds a header, then more_bytes of filler, then data. The filler takes the place of whatever
// the flags announce, and the caller must size it to match: a font of 256 glyphs of 16 lines needs
// 4096 bytes. With no filler, data starts at byte 11, the offset the messages about runs name.
Bytes XBin(int width, int height, int font_height, int flags, size_t more_bytes,
           const Bytes& data = {}) {
  Bytes out = XBinHeader(width, height, font_height, flags);
  out.resize(out.size() + more_bytes, 0x20);
  Append(&out, data);
  return out;
}

// Builds a 12-byte header with the column bounds x1 and x2 and both row bounds 0, then the data,
// then a tail for the font and palette. The default tail is 4096 bytes of font plus 48 of palette;
// a smaller one makes them cut short. Data starts at byte 12, so a run after one plain cell is
// reported at byte 14.
Bytes IceDraw(int x1, int x2, const Bytes& data, size_t tail_bytes = 4144) {
  Bytes out = {0x04,
               '1',
               '.',
               '4',
               static_cast<uint8_t>(x1),
               static_cast<uint8_t>(x1 >> 8),
               0,
               0,
               static_cast<uint8_t>(x2),
               static_cast<uint8_t>(x2 >> 8),
               0,
               0};
  Append(&out, data);
  out.resize(out.size() + tail_bytes, 0);
  return out;
}

// Puts the 9-byte id before the commands, so the first command is at byte 9 and one that follows a
// single glyph is at byte 10.
Bytes Tundra(const Bytes& data) {
  Bytes out = B("\x18TUNDRA24");
  Append(&out, data);
  return out;
}

// Joins times copies of piece and then tail. The iCE Draw case needs its 257 copies of a
// 65535-cell run: 256 make 16776960 cells, still within the page's 16777216, and one more goes
// past it.
Bytes Repeated(const Bytes& piece, size_t times, const Bytes& tail = {}) {
  Bytes out;
  for (size_t i = 0; i < times; ++i) Append(&out, piece);
  Append(&out, tail);
  return out;
}

// A move to the last row the page can hold, then one glyph more than that row takes.
Bytes TundraBelowThePage() {
  // Command 1 takes a row and a column of four bytes each, high byte first. A page of 16777216
  // cells has 209715 whole rows of 80, numbered 0 to 209714, so the move itself is accepted.
  Bytes data = {1, 0x00, 0x03, 0x33, 0x32, 0, 0, 0, 0};  // row 209714
  // 80 glyphs fill the last row and the 81st falls on row 209715, the first one outside the page.
  data.resize(data.size() + 81, 'A');
  return Tundra(data);
}

// The same limit reached without a cursor move: 16777216 / 80 rounds down to 209715 line feeds,
// which lead from row 0 to row 209715.
Bytes LineFeedsBelowThePage() {
  Bytes data(kMaxArtCells / 80, '\n');
  // The glyph makes the input draw on that row rather than only move to it.
  data.push_back('A');
  return data;
}

// Each input must fail with exactly the expected message, so the byte offsets and counts in the
// texts are tested along with the refusal.
TEST(ArtFormats, BadInputIsRefusedWithItsReason) {
  constexpr int kFlagPalette = 0x01, kFlagFont = 0x02, kFlagCompress = 0x04, kFlag512 = 0x10;
  // 5000 x 4000 cells passes the check against the input (enough bytes for its runs) but
  // not the page's limit.
  const Bytes big_compressed = XBin(5000, 4000, 16, kFlagCompress, 1000000);
  // The sizes are picked to reach one particular check. Three bytes of compressed data give at
  // most 64 cells, so the million bytes of big_compressed could fill about 21.3 million, enough
  // for its 20 million, and only the page limit is left to refuse it. The raw 65535 x 65535 case
  // expects 65535 * 65535 * 2 = 8589672450 bytes, a product that does not fit in 32 bits.
  struct {
    const char* what;
    ArtLoader load;
    // Held as bytes rather than text, so zeros inside an input survive. The empty input reaches
    // its loader with a size of 0.
    Bytes input;
    const char* reason;
  } kCases[] = {
      {"XBin header cut short", LoadXBin, Bytes{'X', 'B', 'I', 'N', 0x1A, 0x50, 0x00},
       "the XBin header is cut short (7 of 11 bytes)"},
      {"XBin without its id", LoadXBin,
       Bytes{'X', 'B', 'I', 'M', 0x1A, 0x50, 0x00, 0x01, 0x00, 0x10, 0x00},
       "not an XBin: it does not start with \"XBIN\" and Ctrl-Z"},
      {"XBin 0 columns wide", LoadXBin, XBin(0, 25, 16, 0, 100), "the XBin is 0 columns wide"},
      {"XBin 0 rows tall", LoadXBin, XBin(80, 0, 16, 0, 100), "the XBin is 0 rows tall"},
      {"XBin 65535 x 65535, raw", LoadXBin, XBin(65535, 65535, 16, 0, 10),
       "the XBin's image data is cut short (10 of 8589672450 bytes)"},
      {"XBin 65535 x 65535, compressed", LoadXBin, XBin(65535, 65535, 16, kFlagCompress, 300),
       "the XBin's 300 bytes of compressed data cannot fill 65535 x 65535 cells"},
      {"XBin larger than a page", LoadXBin, big_compressed,
       "5000 x 4000 cells is more than a page holds (16777216)"},
      {"XBin palette cut short", LoadXBin, XBin(1, 1, 16, kFlagPalette, 20),
       "the XBin's palette is cut short (20 of 48 bytes)"},
      {"XBin font cut short", LoadXBin, XBin(1, 1, 16, kFlagFont, 1000),
       "the XBin's 256-glyph font is cut short (1000 of 4096 bytes)"},
      {"XBin glyphs of 0 scan lines", LoadXBin, XBin(1, 1, 0, kFlagFont, 100),
       "the XBin's glyphs are 0 scan lines tall (1 to 32 can be shown)"},
      {"XBin glyphs of 33 scan lines", LoadXBin, XBin(1, 1, 33, kFlagFont, 100),
       "the XBin's glyphs are 33 scan lines tall (1 to 32 can be shown)"},
      {"XBin of 512 glyphs without a font", LoadXBin, XBin(1, 1, 16, kFlag512, 100),
       "the XBin claims 512 glyphs but carries no font"},
      {"XBin claiming 512 glyphs with a 256-glyph font, raw", LoadXBin,
       XBin(80, 25, 16, kFlagFont | kFlag512, 4096 + 80 * 25 * 2),
       "the XBin claims 512 glyphs but its font holds 256"},
      {"XBin claiming 512 glyphs with a 256-glyph font, compressed", LoadXBin,
       XBin(80, 25, 16, kFlagFont | kFlag512 | kFlagCompress, 4096,
            Repeated({0xC0 | 39, 'A', 0x07}, 50)),
       "the XBin claims 512 glyphs but its font holds 256"},
      {"XBin run past its last cell", LoadXBin, XBin(2, 1, 16, kFlagCompress, 0, {0xC2, 'A', 7}),
       "the XBin's compressed run at byte 11 goes past its last cell"},
      {"XBin data ending inside a run", LoadXBin, XBin(4, 1, 16, kFlagCompress, 0, {0x03, 'A', 7}),
       "the XBin's compressed data ends inside the run at byte 11"},
      {"XBin data ending before its last cell", LoadXBin,
       XBin(4, 1, 16, kFlagCompress, 0, {0xC1, 'A', 7}),
       "the XBin's compressed data ends after 2 of 4 cells"},
      {"binary text of no bytes",
       LoadBinaryText,
       {},
       "the binary text is too short for one cell (0 of 2 bytes)"},
      {"binary text of one byte",
       LoadBinaryText,
       {0x41},
       "the binary text is too short for one cell (1 of 2 bytes)"},
      {"Artworx font cut short", LoadArtworx, Bytes(4288, 1),
       "the Artworx header, palette and font are cut short (4288 of 4289 bytes)"},
      {"Artworx without characters", LoadArtworx, Bytes(4290, 1),
       "the Artworx file holds no characters"},
      {"iCE Draw header cut short", LoadIceDraw, Bytes{0x04, '1', '.', '4', 0, 0},
       "the iCE Draw header is cut short (6 of 12 bytes)"},
      {"iCE Draw without its id", LoadIceDraw,
       B("\x04"
         "2.0" +
         std::string(8, '\0')),
       "not an iCE Draw 1.4 file: it does not start with 04h \"1.4\""},
      {"iCE Draw bounds the wrong way round", LoadIceDraw, IceDraw(10, 9, {'A', 7}),
       "the iCE Draw bounds end at column 9, left of where they start (10)"},
      {"iCE Draw font and palette cut short", LoadIceDraw, IceDraw(0, 79, {}, 100),
       "the iCE Draw font and palette are cut short (100 of 4144 bytes after the header)"},
      {"iCE Draw run cut short", LoadIceDraw, IceDraw(0, 79, {'A', 7, 0x01, 0x00, 0x05}),
       "the iCE Draw data ends inside the run at byte 14"},
      {"iCE Draw without characters", LoadIceDraw, IceDraw(0, 79, {}),
       "the iCE Draw data holds no characters"},
      {"iCE Draw 65536 columns of runs past a page", LoadIceDraw,
       IceDraw(0, 65535, Repeated({0x01, 0x00, 0xFF, 0xFF, 'A', 7}, 257)),
       "the iCE Draw data makes more cells than a page holds (16777216)"},
      {"TundraDraw header cut short", LoadTundraDraw, B("\x18TUNDRA"),
       "the TundraDraw header is cut short (7 of 9 bytes)"},
      {"TundraDraw without its id", LoadTundraDraw, B("\x18TUNDRA25A"),
       "not a TundraDraw file: it does not start with 24 and \"TUNDRA24\""},
      {"TundraDraw colour cut short", LoadTundraDraw, Tundra({'A', 2, 'B', 0, 0xFF}),
       "the TundraDraw command 2 at byte 10 is cut short"},
      {"TundraDraw move past column 79", LoadTundraDraw, Tundra({1, 0, 0, 0, 0, 0, 0, 0, 80, 'A'}),
       "the TundraDraw cursor move at byte 9 to row 0, column 80 leaves the page"},
      {"TundraDraw move below a page", LoadTundraDraw,
       Tundra({1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 'A'}),
       "the TundraDraw cursor move at byte 9 to row 4294967295, column 0 leaves the page"},
      {"TundraDraw drawing below a page", LoadTundraDraw, TundraBelowThePage(),
       "the TundraDraw draws below row 209715, more than a page holds"},
      {"TundraDraw drawing nothing", LoadTundraDraw, Tundra({}), "the TundraDraw draws nothing"},
      {"PCBoard drawing nothing", LoadPcBoard,
       B("@X1F\r\n@CLS@\x1A"
         "after the end"),
       "the PCBoard file draws nothing"},
      {"Avatar repeat cut short", LoadAvatar, B("A\x19Z"),
       "the Avatar repeat (^Y) at byte 1 is cut short"},
      {"Avatar command cut short", LoadAvatar, B("\x16"),
       "the Avatar command (^V) at byte 0 is cut short"},
      {"Avatar position cut short", LoadAvatar, B("A\x16\x08\x01"),
       "the Avatar command (^V) at byte 1 is cut short"},
      {"Avatar drawing below a page", LoadAvatar, LineFeedsBelowThePage(),
       "the Avatar file draws below row 209715, more than a page holds"},
  };
  for (const auto& c : kCases) {
    // A new image and error for each case, so no message is carried over from the one before.
    ArtImage image;
    std::string error;
    // A failure here does not end the loop, so one run reports every case that goes wrong.
    EXPECT_FALSE(c.load(c.input.data(), c.input.size(), SauceRecord{}, &image, &error)) << c.what;
    // Compares the whole text, so a reworded message in a loader needs the same change in the
    // table.
    EXPECT_EQ(error, c.reason) << c.what;
  }
}

}  // namespace
