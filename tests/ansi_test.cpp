#include "screen/ansi.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/speaker.h"
#include "platform/text_page.h"

namespace {

// Offset of a cell, from the exact 64-bit value taken modulo 65536.
uint32_t OffsetOf(int32_t column, int32_t row) {
  const int64_t exact = (int64_t{row} - 1) * 160 + (int64_t{column} - 1) * 2;
  return static_cast<uint32_t>(((exact % 65536) + 65536) % 65536);
}

struct Cell {
  uint8_t glyph;
  uint8_t attr;
  bool operator==(const Cell&) const = default;
};

void PrintTo(const Cell& cell, std::ostream* os) {
  *os << "{" << int{cell.glyph} << ", 0x" << std::hex << int{cell.attr} << std::dec << "}";
}

Cell CellAtOffset(uint32_t offset) {
  return {TextPage[offset & 0xFFFF], TextPage[(offset + 1) & 0xFFFF]};
}

Cell CellAt(int32_t column, int32_t row) {
  return CellAtOffset(OffsetOf(column, row));
}

// What the viewer does before each picture.
void StartPicture() {
  TextAttr = 0x07;
  AnsiSetCursor(1, 1);
  ::Ansi.AnsiMaxRow = 0;
}

class Ansi : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(TextPage, 0, TextPageBytes());
    ConReset();
    AnsiReset();
    StartPicture();
  }
};

struct CursorCase {
  const char* what;
  int32_t column, row;
  std::string_view input;
  int32_t end_column, end_row;
};

constexpr CursorCase kCursorCases[] = {
    {"H homes", 10, 10, "\033[H", 1, 1},
    {"empty parameters home", 10, 10, "\033[;H", 1, 1},
    {"missing row", 10, 10, "\033[;5H", 5, 1},
    {"missing column", 10, 10, "\033[12H", 1, 12},
    {"clamped to the screen", 10, 10, "\033[30;90H", 80, 25},
    {"f is H", 10, 10, "\033[3;7f", 7, 3},
    {"leading zeros", 10, 10, "\033[007;0009H", 9, 7},
    {"extra parameters ignored", 10, 10, "\033[2;3;4H", 3, 2},
    {"16-bit negatives not clamped", 10, 10, "\033[40000;65535H", -1, -25536},
    {"65536 and up wrap", 10, 10, "\033[65538;65616H", 80, 2},
    {"ten digits", 10, 10, "\033[4294967298;3H", 3, 2},
    {"twenty-one digits", 10, 10, "\033[100000000000000000003;5H", 5, 3},
    {"question mark ignored", 10, 10, "\033[?5;7H", 7, 5},
    {"C past 80 goes to 1", 78, 3, "\033[5C", 1, 3},
    {"C up to 80", 78, 3, "\033[2C", 80, 3},
    {"C default 1", 5, 3, "\033[C", 6, 3},
    {"C zero is 1", 5, 3, "\033[0C", 6, 3},
    {"C negative", 5, 3, "\033[65534C", 3, 3},
    {"B clamps from below the screen", 4, 100, "\033[3B", 4, 25},
    {"B default 1", 4, 1, "\033[B", 4, 2},
    {"A stops at 1", 4, 2, "\033[3A", 4, 1},
    {"A from below the screen", 4, 30, "\033[5A", 4, 25},
    {"A negative moves down", 4, 30, "\033[65535A", 4, 31},
    {"D stops at 1", 5, 3, "\033[10D", 1, 3},
    {"D", 5, 3, "\033[2D", 3, 3},
    {"save and restore", 10, 40, "\033[s\033[H\033[u", 10, 40},
    {"restore before any save", 10, 40, "\033[u", 0, 0},
    {"J homes", 10, 40, "\033[2J", 1, 1},
    {"CR inside a sequence ends it unacted", 10, 4, "\033[5\rC", 11, 4},
    {"LF inside a sequence ends it unacted", 10, 4, "\033[2\nB", 11, 4},
    {"ESC inside a sequence ends it", 10, 4, "\033[2\033[C", 12, 4},
    {"unknown letter dropped", 10, 4, "\033[5Z", 10, 4},
    {"ESC X swallows X", 10, 4, "\033X", 10, 4},
    {"ESC ESC [ draws [", 10, 4, "\033\033[", 11, 4},
    {"VT homes", 10, 40, "\v", 1, 1},
    {"FF homes", 10, 40, "\f", 1, 1},
    {"CR", 10, 40, "\r", 1, 40},
    {"LF keeps the column", 10, 40, "\n", 10, 41},
    {"TAB from 1", 1, 5, "\t", 8, 5},
    {"TAB from 8", 8, 5, "\t", 16, 5},
    {"TAB from 79", 79, 5, "\t", 80, 5},
    {"TAB from 80 goes past the edge", 80, 5, "\t", 88, 5},
    {"TAB has no upper bound", 88, 5, "\t\t", 104, 5},
    {"TAB from 0", 0, 5, "\t", 8, 5},
    {"TAB truncates towards 0", -9, 5, "\t", 0, 5},
    {"glyph at 79", 79, 3, "x", 80, 3},
    {"glyph at 80 wraps", 80, 3, "x", 1, 4},
    {"glyph past 80 does not wrap", 88, 3, "x", 89, 3},
    {"BS", 5, 3, "\b", 4, 3},
    {"BS at column 1 climbs", 1, 5, "\b", 80, 4},
    {"BS at the top left", 1, 1, "\b", 1, 1},
    {"BS at column 1 of row 0", 1, 0, "\b", 1, 0},
};

TEST_F(Ansi, CursorMoves) {
  for (const CursorCase& c : kCursorCases) {
    SetUp();
    AnsiSetCursor(c.column, c.row);
    AnsiWriteText(c.input);
    EXPECT_EQ(::Ansi.AnsiColumn, c.end_column) << c.what;
    EXPECT_EQ(::Ansi.AnsiRow, c.end_row) << c.what;
  }
}

struct AttrCase {
  uint8_t attr;
  std::string_view input;
  uint8_t end_attr;
};

constexpr AttrCase kAttrCases[] = {
    {0x4E, "\033[m", 0x07},
    {0xFF, "\033[0m", 0x07},
    {0x07, "\033[1;31;44m", 0x1C},
    {0x1C, "\033[7m", 0x41},
    {0x8F, "\033[7m", 0xF0},  // bright cleared, blink kept
    {0x07, "\033[5m", 0x87},
    {0x07, "\033[43m", 0x67},
    {0x07, "\033[47m", 0x77},
    {0x8F, "\033[32m", 0x8A},
    {0xFF, "\033[40m", 0x8F},
    {0x07, "\033[4m\033[22m\033[39m\033[49m\033[38m\033[48m", 0x07},
    {0x70, "\033[1;;m", 0x07},  // an empty parameter is 0
    {0x07, "\033[31;m", 0x04},  // a trailing semicolon adds nothing
    {0x1F, "\033[;31m", 0x04},
    {0x1F, "\033[65567m", 0x1C},  // 65536 + 31
    {0x1F, "\033[65536m", 0x07},
    {0x07, "\033[?1m", 0x0F},
    {0x07, "\033[31", 0x07},  // not finished yet
    {0xCF, "\r", 0x8F},
    {0xCF, "\n", 0x8F},
    {0xCF, "\f", 0x8F},
    {0xCF, "\v\b\tx", 0xCF},
};

TEST_F(Ansi, Attributes) {
  for (const AttrCase& c : kAttrCases) {
    SetUp();
    TextAttr = c.attr;
    AnsiSetCursor(5, 5);
    AnsiWriteText(c.input);
    EXPECT_EQ(TextAttr, c.end_attr)
        << "from 0x" << std::hex << int{c.attr} << " with " << c.input.substr(1);
  }
}

TEST_F(Ansi, ColourNumbersFollowTheAnsiOrder) {
  const uint8_t kAdapterColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int colour = 0; colour < 8; ++colour) {
    TextAttr = 0x88;
    AnsiWriteText("\033[" + std::to_string(30 + colour) + "m");
    EXPECT_EQ(TextAttr, 0x88 | kAdapterColour[colour]) << "foreground " << colour;
    TextAttr = 0x8F;
    AnsiWriteText("\033[" + std::to_string(40 + colour) + "m");
    EXPECT_EQ(TextAttr, 0x8F | (kAdapterColour[colour] << 4)) << "background " << colour;
  }
}

TEST_F(Ansi, ParameterTextKeeps255Characters) {
  // 253 zeros and "31" fill the text exactly; one zero more pushes the "1" out, leaving 3.
  AnsiWriteText("\033[" + std::string(253, '0') + "31m");
  EXPECT_EQ(TextAttr, 0x04);
  TextAttr = 0x07;
  AnsiWriteText("\033[" + std::string(254, '0') + "31m");
  EXPECT_EQ(TextAttr, 0x07);
}

TEST_F(Ansi, GlyphsAreStoredWithTheCurrentAttribute) {
  AnsiSetCursor(79, 3);
  AnsiWriteText("\033[1;33;44mab");
  EXPECT_EQ(CellAt(79, 3), (Cell{'a', 0x1E}));
  EXPECT_EQ(CellAt(80, 3), (Cell{'b', 0x1E}));
  AnsiWriteText(std::string_view("\x00\x1A\x7F\xFF", 4));
  EXPECT_EQ(CellAt(1, 4), (Cell{0x00, 0x1E}));
  EXPECT_EQ(CellAt(2, 4), (Cell{0x1A, 0x1E}));
  EXPECT_EQ(CellAt(3, 4), (Cell{0x7F, 0x1E}));
  EXPECT_EQ(CellAt(4, 4), (Cell{0xFF, 0x1E}));
  EXPECT_EQ(::Ansi.AnsiMaxRow, 4);
}

TEST_F(Ansi, GlyphsAfterATabPastTheEdgeLandInTheNextRow) {
  AnsiSetCursor(80, 2);
  AnsiWriteText("\txy");
  EXPECT_EQ(CellAt(8, 3), (Cell{'x', 0x07}));
  EXPECT_EQ(CellAt(9, 3), (Cell{'y', 0x07}));
  EXPECT_EQ(::Ansi.AnsiColumn, 90);
  EXPECT_EQ(::Ansi.AnsiMaxRow, 2);  // the cursor row never changed
  AnsiWriteText("\rz");
  EXPECT_EQ(CellAt(1, 2), (Cell{'z', 0x07}));
}

TEST_F(Ansi, EscapeBytesAreNotDrawn) {
  AnsiWriteText("\033Xa\033\033[b");
  EXPECT_EQ(CellAt(1, 1), (Cell{'a', 0x07}));
  EXPECT_EQ(CellAt(2, 1), (Cell{'[', 0x07}));
  EXPECT_EQ(CellAt(3, 1), (Cell{'b', 0x07}));
  EXPECT_EQ(CellAt(4, 1), (Cell{0, 0}));
}

TEST_F(Ansi, LineControlsClearTheBackgroundForLaterGlyphs) {
  AnsiWriteText("\033[1;44mx\ny");
  EXPECT_EQ(CellAt(1, 1), (Cell{'x', 0x1F}));
  EXPECT_EQ(CellAt(2, 2), (Cell{'y', 0x0F}));
}

TEST_F(Ansi, BackspaceBlanksTheCellItStepsOnto) {
  std::memset(TextPage, 'o', TextPageBytes());
  TextAttr = 0x3A;
  AnsiSetCursor(5, 3);
  AnsiWriteText("\b");
  EXPECT_EQ(CellAt(4, 3), (Cell{' ', 0x3A}));
  EXPECT_EQ(CellAt(5, 3), (Cell{'o', 'o'}));
  AnsiSetCursor(1, 5);
  AnsiWriteText("\b");
  EXPECT_EQ(CellAt(80, 4), (Cell{' ', 0x3A}));
  EXPECT_EQ(CellAt(1, 5), (Cell{'o', 'o'}));
  AnsiSetCursor(90, 7);
  AnsiWriteText("\b");
  EXPECT_EQ(CellAt(9, 8), (Cell{' ', 0x3A}));
  AnsiSetCursor(1, 1);
  std::vector<uint8_t> before(TextPage, TextPage + kTextPageBytes);
  AnsiWriteText("\b");
  EXPECT_TRUE(std::equal(before.begin(), before.end(), TextPage));
}

TEST_F(Ansi, RestoreBeforeAnySaveDrawsAtTheEndOfTheSegment) {
  AnsiWriteText("\033[uA");
  EXPECT_EQ(CellAtOffset(65536 - 162), (Cell{'A', 0x07}));
  EXPECT_EQ(::Ansi.AnsiColumn, 1);
  EXPECT_EQ(::Ansi.AnsiRow, 0);
  EXPECT_EQ(::Ansi.AnsiMaxRow, 0);
}

TEST_F(Ansi, FarCursorsWrapInsideThePage) {
  struct {
    int32_t column, row;
  } const kCursors[] = {
      {1, 411},       {33, 1000}, {-100000, -7}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN},
      {80, INT32_MAX}};
  for (const auto& c : kCursors) {
    SetUp();
    AnsiSetCursor(c.column, c.row);
    AnsiWriteText("#");
    EXPECT_EQ(CellAt(c.column, c.row), (Cell{'#', 0x07})) << c.column << "," << c.row;
  }
  // The column wraps around the 32-bit range rather than overflowing.
  AnsiSetCursor(INT32_MAX, 1);
  AnsiWriteText("#");
  EXPECT_EQ(::Ansi.AnsiColumn, INT32_MIN);
  AnsiSetCursor(80, INT32_MAX);
  AnsiWriteText("#\b");
  EXPECT_EQ(::Ansi.AnsiRow, INT32_MIN);
  EXPECT_EQ(::Ansi.AnsiColumn, 1);
}

TEST_F(Ansi, ClearScreenBlanksOnlyTheTopRows) {
  std::memset(TextPage, 'o', TextPageBytes());
  TextAttr = 0x1E;
  AnsiSetCursor(7, 40);
  ::Ansi.AnsiMaxRow = 40;
  AnsiWriteText("\033[2J");
  for (int32_t row = 1; row <= 25; ++row) {
    for (int32_t column = 1; column <= 80; ++column) {
      ASSERT_EQ(CellAt(column, row), (Cell{' ', 0x1E})) << column << "," << row;
    }
  }
  EXPECT_EQ(CellAt(1, 26), (Cell{'o', 'o'}));
  EXPECT_EQ(CellAtOffset(65534), (Cell{'o', 'o'}));
  EXPECT_EQ(::Ansi.AnsiMaxRow, 40);
}

struct EraseCase {
  int32_t column;
  int32_t first_blank, last_blank;  // columns of row 3 that become blanks
};

constexpr EraseCase kEraseCases[] = {
    {1, 1, 80},      {5, 5, 80},   {80, 80, 80},
    {0, 0, 80},  // column 0 reaches row 2
    {81, 81, 81},    {85, 85, 85}, {255, 255, 255},
    {256, 256, 256}, {-5, -5, -5}, {-25536, -25536, -25536},
};

TEST_F(Ansi, EraseToEndOfLine) {
  for (const EraseCase& c : kEraseCases) {
    for (const char* sequence : {"\033[K", "\033[2K"}) {
      SetUp();
      std::memset(TextPage, 'o', TextPageBytes());
      TextAttr = 0x4F;
      AnsiSetCursor(c.column, 3);
      AnsiWriteText(sequence);
      std::vector<uint8_t> expected(kTextPageBytes, 'o');
      for (int32_t column = c.first_blank; column <= c.last_blank; ++column) {
        expected[OffsetOf(column, 3)] = ' ';
        expected[OffsetOf(column, 3) + 1] = 0x4F;
      }
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), TextPage)) << "column " << c.column;
      EXPECT_EQ(::Ansi.AnsiColumn, c.column);
      EXPECT_EQ(::Ansi.AnsiRow, 3);
    }
  }
}

struct MaxRowCase {
  const char* what;
  int32_t column, row, max_row;
  std::string_view input;
  int32_t end_max_row;
};

constexpr MaxRowCase kMaxRowCases[] = {
    {"glyph", 1, 3, 0, "a", 3},
    {"glyph wrapping", 80, 10, 0, "a", 11},
    {"TAB leaves it", 1, 5, 0, "\t", 0},
    {"bell raises it", 1, 5, 0, "\a", 5},
    {"sequences leave it", 1, 5, 0, "\033[3B\033[s", 0},
    {"until the next glyph", 1, 5, 0, "\033[3Bx", 8},
    {"line feeds", 1, 3, 0, "\n\n", 5},
    {"BS climbing", 1, 5, 0, "\b", 4},
    {"never lowered", 1, 10, 20, "\v", 20},
    {"signed comparison", 1, -5, 0, "x", 0},
    {"negative maximum", 1, -5, -10, "x", -5},
    {"row wrapping to negative", 1, INT32_MAX, 0, "\n", 0},
};

TEST_F(Ansi, MaxRow) {
  for (const MaxRowCase& c : kMaxRowCases) {
    SetUp();
    AnsiSetCursor(c.column, c.row);
    ::Ansi.AnsiMaxRow = c.max_row;
    AnsiWriteText(c.input);
    EXPECT_EQ(::Ansi.AnsiMaxRow, c.end_max_row) << c.what;
  }
}

TEST_F(Ansi, BellDrawsNothing) {
  AnsiSetCursor(3, 4);
  AnsiWriteText("\a");
  EXPECT_EQ(CellAt(3, 4), (Cell{0, 0}));
  EXPECT_EQ(::Ansi.AnsiColumn, 3);
  EXPECT_EQ(::Ansi.AnsiRow, 4);
}

TEST_F(Ansi, SequencesMaySplitAnywhereBetweenChunks) {
  const std::string art =
      "\033[1;31;44mAB\033[2CC\r\033[5;70H\033[sDE\tF\033[u\033[K\b\033[0;32mG\033[2;3fH\033[?7h";
  AnsiWriteText(art);
  const std::vector<uint8_t> whole(TextPage, TextPage + kTextPageBytes);
  const int32_t column = ::Ansi.AnsiColumn, row = ::Ansi.AnsiRow, max_row = ::Ansi.AnsiMaxRow;
  const uint8_t attr = TextAttr;

  for (size_t split = 1; split < art.size(); ++split) {
    SetUp();
    AnsiWriteText(std::string_view(art).substr(0, split));
    AnsiWriteText(std::string_view(art).substr(split));
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), TextPage)) << "split at " << split;
    EXPECT_EQ(::Ansi.AnsiColumn, column) << "split at " << split;
    EXPECT_EQ(::Ansi.AnsiRow, row) << "split at " << split;
    EXPECT_EQ(::Ansi.AnsiMaxRow, max_row) << "split at " << split;
    EXPECT_EQ(TextAttr, attr) << "split at " << split;
  }
}

TEST_F(Ansi, TextAndSingleBytesDrawTheSame) {
  std::string art = "\033[?7h\033[1;44;37m";
  for (int line = 0; line < 90; ++line) {
    art += "\xDB\xB1\033[3" + std::to_string(line % 8) + "mab\033\033[" +
           std::string(line % 5, '9') + "C\t\x1A\033[K\033[" + std::to_string(line) +
           ";;m\033X\b\bq\033[u\n\033[s";
    art += std::string(static_cast<size_t>(line % 83), 'o');
  }
  AnsiSetCursor(70, 3);
  AnsiWriteText(art);
  const std::vector<uint8_t> page(TextPage, TextPage + kTextPageBytes);
  const int32_t column = ::Ansi.AnsiColumn, row = ::Ansi.AnsiRow, max_row = ::Ansi.AnsiMaxRow;
  const uint8_t attr = TextAttr;

  SetUp();
  AnsiSetCursor(70, 3);
  for (const char ch : art) AnsiWriteByte(static_cast<uint8_t>(ch));
  EXPECT_TRUE(std::equal(page.begin(), page.end(), TextPage));
  EXPECT_EQ(::Ansi.AnsiColumn, column);
  EXPECT_EQ(::Ansi.AnsiRow, row);
  EXPECT_EQ(::Ansi.AnsiMaxRow, max_row);
  EXPECT_EQ(TextAttr, attr);
  EXPECT_GE(max_row, 90);  // the stream went well down the page
}

// The fuzz target compares two whole states, one of them the program-wide record: each
// field must be read from the two records compared.
TEST_F(Ansi, StatesDifferingInOneFieldAreNotEqual) {
  struct {
    const char* field;
    void (*change)(AnsiState&);
  } const kFields[] = {
      {"AnsiColumn", [](AnsiState& s) { s.AnsiColumn += 1; }},
      {"AnsiRow", [](AnsiState& s) { s.AnsiRow += 1; }},
      {"AnsiMaxRow", [](AnsiState& s) { s.AnsiMaxRow += 1; }},
      {"SavedRow", [](AnsiState& s) { s.SavedRow += 1; }},
  };
  for (const auto& field : kFields) {
    AnsiState before;
    before.AnsiColumn = 5;
    before.AnsiRow = 9;
    before.AnsiMaxRow = 9;
    AnsiState after = before;
    field.change(after);
    ::Ansi = after;
    EXPECT_FALSE(before == after) << field.field;
    EXPECT_FALSE(after == before) << field.field;
    EXPECT_TRUE(after == ::Ansi) << field.field;
  }
}

TEST_F(Ansi, ASequenceLeftOpenContinuesIntoTheNextPicture) {
  AnsiWriteText("x\033[1;");
  StartPicture();
  AnsiWriteText("31mA");
  EXPECT_EQ(CellAt(1, 1), (Cell{'A', 0x0C}));

  AnsiWriteText("\033");
  StartPicture();
  AnsiWriteText("[5Cb");
  EXPECT_EQ(CellAt(6, 1), (Cell{'b', 0x07}));
}

TEST_F(Ansi, SavedCursorOutlivesThePicture) {
  AnsiSetCursor(12, 30);
  AnsiWriteText("\033[s");
  StartPicture();
  AnsiWriteText("\033[u");
  EXPECT_EQ(::Ansi.AnsiColumn, 12);
  EXPECT_EQ(::Ansi.AnsiRow, 30);
}

}  // namespace

namespace {

TEST_F(Ansi, BellSoundsTheSpeakerFor75MillisecondsAndDrawsNothing) {
  ClockUseVirtual(true);
  int64_t before = ClockNowUs();
  AnsiWriteText(
      "A\x07"
      "B");
  EXPECT_EQ(ClockNowUs() - before, 75000);
  EXPECT_FALSE(SpeakerIsOn());
  EXPECT_EQ(CellAt(1, 1).glyph, 'A');
  EXPECT_EQ(CellAt(2, 1).glyph, 'B');
  EXPECT_EQ(::Ansi.AnsiColumn, 3);
}

}  // namespace
