// Loading and rendering of the viewer: chunks, line ends, the end of the text and the row
// limit, seen in the row count and in the cells of the text page.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "browser/viewer.h"
#include "dos_test_tree.h"
#include "platform/console.h"
#include "platform/text_page.h"
#include "screen/ansi.h"

namespace {

std::string RowText(int32_t row) {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    const uint8_t glyph = TextPage[(row - 1) * 160 + column * 2];
    text += glyph == 0 ? ' ' : static_cast<char>(glyph);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

uint8_t AttrAt(int32_t column, int32_t row) {
  return TextPage[(row - 1) * 160 + (column - 1) * 2 + 1];
}

std::string Lines(int count, const char* line_end) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + line_end;
  return text;
}

class ViewerRender : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(DosMountDrives(("C=" + tree_.root()).c_str(), nullptr, &error)) << error;
    DosStartIn(tree_.root());
    std::memset(TextPage, 0, TextPageBytes());
    AnsiReset();
    TextAttr = 0x1F;  // whatever the previous screen left
  }
  int32_t Render(const std::string& content) {
    tree_.Write("ART.ANS", content);
    return RenderArtFile("ART.ANS");
  }
  TempTree tree_;
};

TEST_F(ViewerRender, RowsAndCellsFollowTheLineEnds) {
  struct {
    const char* what;
    std::string content;
    int32_t rows;
    std::string row1, row2, row3;
  } kCases[] = {
      {"CR LF lines count one more row", "AB\r\nCD\r\n", 3, "AB", "CD", ""},
      {"last line without a line end", "AB\r\nCD", 2, "AB", "CD", ""},
      {"a lone CR ends a line", "AB\rCD", 2, "AB", "CD", ""},
      {"LF alone only moves down", "AB\nCD\nEF", 3, "AB", "  CD", "    EF"},
      {"Ctrl-Z ends the text",
       "AB\r\nCD\x1a"
       "SAUCE00 title\r\n\r\n",
       2, "AB", "CD", ""},
      {"Ctrl-Z at once",
       "\x1a"
       "AB",
       0, "", "", ""},
      {"empty file", "", 0, "", "", ""},
      {"the CR that starts a chunk is left out", "A\r\rB", 2, "A", "B", ""},
      {"escape sequences alone draw nothing", "\x1b[1;31m\x1b[44m\x1b[s\x1b[u", 0, "", "", ""},
  };
  for (const auto& c : kCases) {
    std::memset(TextPage, 0, TextPageBytes());
    EXPECT_EQ(Render(c.content), c.rows) << c.what;
    EXPECT_EQ(RowText(1), c.row1) << c.what;
    EXPECT_EQ(RowText(2), c.row2) << c.what;
    EXPECT_EQ(RowText(3), c.row3) << c.what;
    EXPECT_EQ(RowText(4), "") << c.what;
  }
}

TEST_F(ViewerRender, StartsInLightGreyAndTheColoursCarryAcrossChunks) {
  // "m" ends a chunk; the attribute it set holds for the next chunk, and a line end keeps it.
  EXPECT_EQ(Render("A\x1b[1;31mB\r\nC"), 2);
  EXPECT_EQ(AttrAt(1, 1), 0x07);
  EXPECT_EQ(AttrAt(2, 1), 0x0C);
  EXPECT_EQ(AttrAt(1, 2), 0x0C);
}

TEST_F(ViewerRender, LongLinesLoseNothing) {
  // 300 characters without a line end or an "m": the chunk is handed over when full.
  EXPECT_EQ(Render(std::string(300, 'x')), 4);
  EXPECT_EQ(RowText(4), std::string(60, 'x'));
  // A sequence cut by the chunk boundary still takes effect.
  EXPECT_EQ(Render(std::string(254, 'x') + "\x1b[32mY"), 4);
  EXPECT_EQ(TextPage[3 * 160 + 14 * 2], 'Y');
  EXPECT_EQ(AttrAt(15, 4), 0x02);
}

TEST_F(ViewerRender, StopsAtTheRowLimitBetweenChunks) {
  EXPECT_EQ(Render(Lines(300, "\r\n")), 201);
  EXPECT_EQ(RowText(200), "line 200");
  EXPECT_EQ(RowText(201), "");
  // The chunk that crosses the limit is drawn whole: after 199 lines a long line runs on
  // to the end of its first chunk.
  EXPECT_EQ(Render(Lines(199, "\r\n") + std::string(400, 'y')), 203);
  EXPECT_EQ(RowText(203), std::string(15, 'y'));
  EXPECT_EQ(RowText(204), "");
  // LF-only lines: the rows come from the interpreter alone, and the limit is tested
  // where chunks end, at an "m" or after 255 characters.
  std::string colour_lines;
  for (int i = 0; i < 300; ++i) colour_lines += "\x1b[0m\n";
  EXPECT_EQ(Render(colour_lines), 201);
  EXPECT_EQ(Render(std::string(300, '\n')), 256);
}

// Reading stops after the first 16 MB. The files are sparse: a run of TABs takes the
// column past the edge, so the NULs of the hole that follows draw on one row and add none
// (only the limit ends the reading), and a line with "END" lies where the limit cuts it.
TEST_F(ViewerRender, StopsReadingAfterSixteenMegabytes) {
  constexpr off_t kLimit = 16 * 1024 * 1024;
  struct {
    const char* what;
    off_t line_at;  // where the CR LF before "END" starts
    int32_t rows;
    std::string row2;
  } kCases[] = {
      {"the whole line inside the limit", kLimit - 5, 2, "END"},
      {"the limit cuts the line", kLimit - 3, 2, "E"},
      {"the line starts past the limit", kLimit, 1, ""},
  };
  for (const auto& c : kCases) {
    const std::string path = tree_.Path("HUGE.ANS");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string tabs(11, '\t');
    const std::string line = "\r\nEND\r\n";
    ASSERT_EQ(pwrite(fd, tabs.data(), tabs.size(), 0), static_cast<ssize_t>(tabs.size()));
    ASSERT_EQ(pwrite(fd, line.data(), line.size(), c.line_at), static_cast<ssize_t>(line.size()));
    ASSERT_EQ(ftruncate(fd, 4 * kLimit), 0);
    close(fd);
    std::memset(TextPage, 0, TextPageBytes());
    AnsiReset();
    EXPECT_EQ(RenderArtFile("HUGE.ANS"), c.rows) << c.what;
    EXPECT_EQ(RowText(2), c.row2) << c.what;
  }
}

TEST_F(ViewerRender, AFileThatCannotBeOpenedRendersNothing) {
  AnsiSetCursor(7, 9);
  Ansi.AnsiMaxRow = 40;
  EXPECT_EQ(RenderArtFile("MISSING.ANS"), 0);
  EXPECT_EQ(Ansi.AnsiColumn, 1);
  EXPECT_EQ(Ansi.AnsiRow, 1);
  EXPECT_EQ(TextAttr, 0x07);
  tree_.MakeDir("SUB");
  EXPECT_EQ(RenderArtFile("SUB"), 0);
  EXPECT_EQ(RowText(1), "");
}

}  // namespace

namespace {

// The reader's rules taken one character at a time, as the DOS program's reader does: a
// chunk up to a line end or an "m" (at most 255 characters, CR left out), then the file's
// own line end. The in-place reader must give exactly what this gives.
int32_t RenderByteByByte(const std::string& text) {
  TextAttr = 0x07;
  Ansi.AnsiMaxRow = 0;
  AnsiSetCursor(1, 1);
  size_t pos = 0;
  auto eoln = [&] { return pos >= text.size() || text[pos] == '\r'; };
  while (pos < text.size() && Ansi.AnsiMaxRow < 201) {
    std::string chunk;
    char ch = 0;
    do {
      ch = text[pos++];
      if (ch != '\r') chunk += ch;
    } while (!eoln() && ch != 'm' && chunk.size() < 255);
    AnsiWriteText(chunk);
    if (eoln() && pos < text.size()) {
      ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
      ++Ansi.AnsiRow;
      ++Ansi.AnsiMaxRow;
      Ansi.AnsiColumn = 1;
    }
  }
  return Ansi.AnsiMaxRow;
}

TEST_F(ViewerRender, TheInPlaceReaderFollowsTheReadersRulesByteForByte) {
  // Texts that try every edge of a chunk: empty lines, CRs in a row, an "m" before a CR,
  // runs longer than a chunk, LFs inside lines, colour sequences cut by chunks.
  uint32_t random = 2024;
  auto next = [&](uint32_t below) {
    random = random * 1664525u + 1013904223u;
    return (random >> 8) % below;
  };
  const char* pieces[] = {"\r\n", "\r", "\n", "\r\r\n", "m", "mm\r\n", "\x1b[1;3", "1m", "\x1b[",
                          "K", "\x1b[2C", "\t", "ab", "\xdb\xdb\xdb", "\x1b[5;1H", "\x08"};
  for (int round = 0; round < 40; ++round) {
    std::string text;
    const int parts = 50 + static_cast<int>(next(400));
    for (int i = 0; i < parts; ++i) {
      if (next(20) == 0) {
        text += std::string(200 + next(400), static_cast<char>('a' + next(26)));
      } else {
        text += pieces[next(std::size(pieces))];
      }
    }
    std::memset(TextPage, 0, TextPageBytes());
    AnsiReset();
    const int32_t reference_rows = RenderByteByByte(text);
    const std::vector<uint8_t> reference(TextPage, TextPage + TextPageBytes());
    const AnsiState reference_state = Ansi;
    std::memset(TextPage, 0, TextPageBytes());
    AnsiReset();
    ASSERT_EQ(Render(text), reference_rows) << "round " << round;
    ASSERT_TRUE(Ansi == reference_state) << "round " << round;
    ASSERT_EQ(std::memcmp(reference.data(), TextPage, TextPageBytes()), 0) << "round " << round;
  }
}

}  // namespace
