// The SAUCE reader: the record and its comment block read from the end of a file, each
// field taken only when it holds what the format allows, and where the art itself ends.
#include "formats/sauce.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct RecordSpec {
  std::string title = "Tower";
  std::string author = "Someone";
  std::string group = "Our Group";
  std::string date = "19960704";
  uint8_t data_type = kSauceCharacter;
  uint8_t file_type = 1;
  uint16_t width = 80;
  uint16_t height = 50;
  uint8_t comment_lines = 0;
  uint8_t flags = 0;
  std::string font = "IBM VGA";
  bool font_terminated = true;
};

std::vector<uint8_t> Record(const RecordSpec& r) {
  std::vector<uint8_t> rec(kSauceRecordBytes, ' ');
  std::memcpy(rec.data(), "SAUCE00", 7);
  std::memcpy(rec.data() + 7, r.title.data(), r.title.size());
  std::memcpy(rec.data() + 42, r.author.data(), r.author.size());
  std::memcpy(rec.data() + 62, r.group.data(), r.group.size());
  std::memcpy(rec.data() + 82, r.date.data(), std::min<size_t>(8, r.date.size()));
  for (int i = 90; i < 128; ++i) rec[static_cast<size_t>(i)] = 0;
  rec[94] = r.data_type;
  rec[95] = r.file_type;
  rec[96] = static_cast<uint8_t>(r.width & 0xFF);
  rec[97] = static_cast<uint8_t>(r.width >> 8);
  rec[98] = static_cast<uint8_t>(r.height & 0xFF);
  rec[99] = static_cast<uint8_t>(r.height >> 8);
  rec[104] = r.comment_lines;
  rec[105] = r.flags;
  if (r.font_terminated) {
    std::memcpy(rec.data() + 106, r.font.data(), r.font.size());
  } else {
    std::memset(rec.data() + 106, 'X', 22);
  }
  return rec;
}

std::vector<uint8_t> File(const std::string& art, bool eof_mark,
                          const std::vector<std::string>& comments, const RecordSpec& spec) {
  std::vector<uint8_t> file(art.begin(), art.end());
  if (eof_mark) file.push_back(0x1A);
  if (!comments.empty()) {
    const char* id = "COMNT";
    file.insert(file.end(), id, id + 5);
    for (const std::string& line : comments) {
      std::string padded = line;
      padded.resize(kSauceCommentLineBytes, ' ');
      file.insert(file.end(), padded.begin(), padded.end());
    }
  }
  const std::vector<uint8_t> rec = Record(spec);
  file.insert(file.end(), rec.begin(), rec.end());
  return file;
}

SauceRecord Read(const std::vector<uint8_t>& file) {
  return ReadSauce(file.data(), file.size(), file.size());
}

TEST(Sauce, FieldsAndWhereTheArtEnds) {
  const std::string art = "\x1b[1;31mHello\r\n";
  RecordSpec spec;
  spec.comment_lines = 2;
  const SauceRecord r = Read(File(art, true, {"first line", "second"}, spec));
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.title, "Tower");
  EXPECT_EQ(r.author, "Someone");
  EXPECT_EQ(r.group, "Our Group");
  EXPECT_EQ(SauceDateText(r), "1996-07-04");
  EXPECT_EQ(SauceColumns(r), 80);
  EXPECT_EQ(r.tinfo[1], 50);
  ASSERT_EQ(r.comments.size(), 2u);
  EXPECT_EQ(r.comments[0], "first line");
  EXPECT_EQ(r.comments[1], "second");
  EXPECT_EQ(r.font_name, "IBM VGA");
  EXPECT_EQ(r.art_bytes, art.size());
}

TEST(Sauce, EndOfTheArtWithAndWithoutMarkOrComments) {
  const std::string art = "ART";
  RecordSpec spec;
  struct {
    const char* what;
    bool eof_mark;
    std::vector<std::string> comments;
    uint8_t comment_lines;
  } kCases[] = {
      {"mark and record", true, {}, 0},
      {"record alone", false, {}, 0},
      {"comments, no mark", false, {"c"}, 1},
      {"comments and mark", true, {"c", "d"}, 2},
  };
  for (const auto& c : kCases) {
    spec.comment_lines = c.comment_lines;
    const SauceRecord r = Read(File(art, c.eof_mark, c.comments, spec));
    EXPECT_TRUE(r.valid) << c.what;
    EXPECT_EQ(r.art_bytes, art.size()) << c.what;
    EXPECT_EQ(r.comments.size(), c.comments.size()) << c.what;
  }
  // No record: the whole file is art.
  const std::vector<uint8_t> plain(300, 'x');
  EXPECT_FALSE(Read(plain).valid);
  EXPECT_EQ(Read(plain).art_bytes, 300u);
  // The record alone, nothing before it.
  const SauceRecord only = Read(File("", false, {}, RecordSpec{}));
  EXPECT_TRUE(only.valid);
  EXPECT_EQ(only.art_bytes, 0u);
}

TEST(Sauce, FlagsAsTheFormatDefinesThem) {
  struct {
    uint8_t data_type;
    uint8_t flags;
    bool ice;
    int spacing;
    SauceAspect aspect;
  } kCases[] = {
      {kSauceCharacter, 0x00, false, 0, SauceAspect::kNone},
      {kSauceCharacter, 0x01, true, 0, SauceAspect::kNone},
      {kSauceCharacter, 0x02, false, 8, SauceAspect::kNone},
      {kSauceCharacter, 0x04, false, 9, SauceAspect::kNone},
      {kSauceCharacter, 0x06, false, 0, SauceAspect::kNone},  // 11: invalid, ignored
      {kSauceCharacter, 0x08, false, 0, SauceAspect::kLegacy},
      {kSauceCharacter, 0x10, false, 0, SauceAspect::kSquare},
      {kSauceCharacter, 0x18, false, 0, SauceAspect::kNone},  // 11: invalid, ignored
      {kSauceCharacter, 0x13, true, 8, SauceAspect::kSquare},
      {kSauceBinaryText, 0x05, true, 9, SauceAspect::kNone},
      {kSauceXBin, 0x05, false, 0, SauceAspect::kNone},  // XBin keeps its flags in its header
  };
  for (const auto& c : kCases) {
    RecordSpec spec;
    spec.data_type = c.data_type;
    spec.flags = c.flags;
    const SauceRecord r = Read(File("a", true, {}, spec));
    EXPECT_EQ(r.ice_colours, c.ice) << int{c.data_type} << " " << int{c.flags};
    EXPECT_EQ(r.letter_spacing_px, c.spacing) << int{c.data_type} << " " << int{c.flags};
    EXPECT_EQ(r.aspect, c.aspect) << int{c.data_type} << " " << int{c.flags};
  }
}

TEST(Sauce, FieldsThatLieAreIgnoredOneByOne) {
  // A comment count with no block behind it: no comments, and the art is not cut.
  RecordSpec spec;
  spec.comment_lines = 255;
  SauceRecord r = Read(File("art", true, {}, spec));
  EXPECT_TRUE(r.valid);
  EXPECT_TRUE(r.comments.empty());
  EXPECT_EQ(r.art_bytes, 3u);
  // A date of letters, a font name without its zero: those fields alone are dropped.
  spec = RecordSpec{};
  spec.date = "19AB0101";
  spec.font_terminated = false;
  spec.flags = 0x01;
  r = Read(File("art", true, {}, spec));
  EXPECT_FALSE(r.date_valid);
  EXPECT_EQ(SauceDateText(r), "");
  EXPECT_EQ(r.font_name, "");
  EXPECT_TRUE(r.ice_colours);
  EXPECT_EQ(r.title, "Tower");
  // An impossible date.
  spec.date = "19961341";
  EXPECT_FALSE(Read(File("art", true, {}, spec)).date_valid);
  // A width of 65535 is told as it is; what can show it decides.
  spec = RecordSpec{};
  spec.width = 65535;
  EXPECT_EQ(SauceColumns(Read(File("art", true, {}, spec))), 65535);
  // A file shorter than a record, a tail shorter than the file says.
  const std::vector<uint8_t> tiny = {'S', 'A', 'U', 'C', 'E'};
  EXPECT_FALSE(Read(tiny).valid);
  const std::vector<uint8_t> file = File("art", true, {}, RecordSpec{});
  EXPECT_FALSE(ReadSauce(file.data(), 100, file.size()).valid);
  // The binary text width is its file type doubled.
  spec = RecordSpec{};
  spec.data_type = kSauceBinaryText;
  spec.file_type = 80;
  EXPECT_EQ(SauceColumns(Read(File("", false, {}, spec))), 160);
}

}  // namespace
