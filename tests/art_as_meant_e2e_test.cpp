// Art as the artist meant it, end to end with the real binary: the SAUCE record's iCE flag,
// letter spacing and aspect, a record never drawn, LF-only line ends, the picker's SAUCE
// panel and long names; each on only with its key of the settings' BEYONDDOS section, so
// a settings file without the section keeps the DOS program's behaviour.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

// Every extension of this part on.
const char kAsMeant[] =
    "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n[BEYONDDOS]\r\n"
    "SAUCEICECOLOURS=ON\r\nSAUCELETTERSPACING=ON\r\n"
    "SAUCEASPECTRATIO=ON\r\nSAUCEFONTNAMES=ON\r\nUNIXLINEENDINGS=ON\r\nSAUCERECORDNOTDRAWN=ON\r\n"
    "SAUCEDETAILSPANEL=ON\r\nLONGHOSTFILENAMES=ON\r\n";
// No section, but paths that hold the keys' words: the lookups find nothing.
const char kDos[] =
    "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n"
    "UPLOADPATH=C:\\SAUCEICECOLOURS\\UNIXLINEENDINGS\\LONGHOSTFILENAMES\r\n"
    "[SCROLLVIEW]\r\nTOPSOUND=SAUCEDETAILSPANEL\r\nBOTTOMSOUND=OFF\r\n";

struct RecordSpec {
  uint8_t flags = 0;
  std::string font = "IBM VGA";
  uint16_t width = 80;
  uint16_t height = 2;
  std::vector<std::string> comments;
  bool eof_mark = true;
};

std::string Record(const RecordSpec& spec) {
  std::string r = "SAUCE00";
  auto field = [&](const std::string& text, size_t size) {
    std::string f = text.substr(0, size);
    f.resize(size, ' ');
    r += f;
  };
  field("Meant Title", 35);
  field("An Artist", 20);
  field("A Group", 20);
  r += "20240315";
  r += std::string(4, '\0');  // file size
  r += '\x01';                // character
  r += '\x01';                // ANSI
  r += static_cast<char>(spec.width & 0xFF);
  r += static_cast<char>(spec.width >> 8);
  r += static_cast<char>(spec.height & 0xFF);
  r += static_cast<char>(spec.height >> 8);
  r += std::string(4, '\0');
  r += static_cast<char>(spec.comments.size());
  r += static_cast<char>(spec.flags);
  std::string font = spec.font;
  font.resize(22, '\0');
  r += font;
  std::string block;
  if (!spec.comments.empty()) {
    block = "COMNT";
    for (const std::string& line : spec.comments) {
      std::string padded = line;
      padded.resize(64, ' ');
      block += padded;
    }
  }
  return (spec.eof_mark ? "\x1a" : "") + block + r;
}

// Two rows: a bright background cell (bit 7 set) and text.
const char kArt[] = "\x1b[0;5;44;37mBRIGHT\x1b[0m plain\r\nsecond row\r\n";

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

bool ReadPng(const std::string& path, RgbImage* image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  png.format = PNG_FORMAT_RGB;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
}

const uint8_t* Pixel(const RgbImage& image, int x, int y) {
  return image.rgb.data() +
         (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
}

class ArtAsMeant : public ::testing::Test {
 protected:
  void UseSettings(const char* ini) {
    tree_.Write("VekVIEW.EXB", "");
    tree_.Write("VekVIEW.INI", ini);
    setup_.cwd = tree_.root();
    setup_.drives = "C=" + tree_.root();
  }
  RgbImage Export(const std::string& name, const std::vector<std::string>& extra = {}) {
    const std::string png = out_.Path(name + ".png");
    RunSetup run = setup_;
    run.automation = false;
    run.args = {"--export=" + png};
    run.args.insert(run.args.end(), extra.begin(), extra.end());
    run.args.push_back(tree_.Path(name));
    const RunResult result = RunVekview(run);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    RgbImage image;
    EXPECT_TRUE(ReadPng(png, &image)) << name;
    return image;
  }
  TempTree tree_;
  TempTree out_;
  RunSetup setup_;
};

TEST_F(ArtAsMeant, SauceFlagsShapeTheExportedPicture) {
  UseSettings(kAsMeant);
  const uint8_t kBlue[3] = {0, 0, 170};
  const uint8_t kLightBlue[3] = {85, 85, 255};
  struct {
    const char* what;
    uint8_t flags;
    const char* font;
    int width_px;               // 8- or 9-dot cells
    const uint8_t* background;  // of the first cell, whose bit 7 is set
  } kCases[] = {
      {"no flags", 0x00, "IBM VGA", 720, kBlue},
      {"iCE", 0x01, "IBM VGA", 720, kLightBlue},
      {"8 dots", 0x02, "IBM VGA 437", 640, kBlue},
      {"9 dots, iCE", 0x05, "IBM VGA", 720, kLightBlue},
      {"iCE, 8 dots, square", 0x13, "Amiga Topaz 1", 640, kLightBlue},
      {"spacing and aspect 11 are invalid", 0x1E, "IBM EGA", 720, kBlue},
  };
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    RecordSpec spec;
    spec.flags = c.flags;
    spec.font = c.font;
    const std::string name = "F" + std::to_string(n++) + ".ANS";
    tree_.Write(name, kArt + Record(spec));
    const RgbImage image = Export(name);
    EXPECT_EQ(image.width, c.width_px);
    // Two text rows, the record not among them.
    EXPECT_EQ(image.height, 2 * 16);
    // Top-left pixel of "B": its background.
    EXPECT_EQ(std::memcmp(Pixel(image, 0, 0), c.background, 3), 0);
  }
  // --cell-width fixes the width whatever the record asks.
  RecordSpec eight;
  eight.flags = 0x02;
  tree_.Write("EIGHT.ANS", kArt + Record(eight));
  EXPECT_EQ(Export("EIGHT.ANS", {"--cell-width=9"}).width, 720);
}

TEST_F(ArtAsMeant, WithoutTheSectionTheDosProgramShowsTheRecordAndBlinks) {
  UseSettings(kDos);
  RecordSpec spec;
  spec.flags = 0x03;  // iCE, 8 dots
  spec.eof_mark = false;
  tree_.Write("F.ANS", kArt + Record(spec));
  const RgbImage image = Export("F.ANS");
  // 9-dot cells, and without its Ctrl-Z the record is text: a third row at least.
  EXPECT_EQ(image.width, 720);
  EXPECT_GT(image.height, 2 * 16);
  const uint8_t kBlue[3] = {0, 0, 170};
  EXPECT_EQ(std::memcmp(Pixel(image, 0, 0), kBlue, 3), 0);
}

TEST_F(ArtAsMeant, ARecordWithoutItsCtrlZAndItsCommentsDrawNothing) {
  UseSettings(kAsMeant);
  RecordSpec spec;
  spec.eof_mark = false;
  spec.comments = {"a comment", "another"};
  tree_.Write("F.ANS", kArt + Record(spec));
  RunSetup run = setup_;
  run.args = {"F.ANS"};
  run.keys = "wait=2000,snap,Esc";
  const RunResult result = RunVekview(run);
  ASSERT_GE(result.screen.size(), 4u);
  EXPECT_EQ(Trimmed(result.screen[1]), "second row");
  EXPECT_EQ(Trimmed(result.screen[2]), "");
  EXPECT_EQ(result.json.find("SAUCE"), std::string::npos);
  EXPECT_EQ(result.json.find("COMNT"), std::string::npos);
}

TEST_F(ArtAsMeant, LfOnlyLinesReadAsTheirCrLfTwin) {
  std::string crlf, lf;
  for (int i = 0; i < 30; ++i) {
    const std::string line = "\x1b[1;3" + std::to_string(i % 8) + "mline " + std::to_string(i);
    crlf += line + "\r\n";
    lf += line + "\n";
  }
  const std::string keys = "wait=3000,End,wait=500,snap,Esc";
  for (const char* ini : {kAsMeant, kDos}) {
    UseSettings(ini);
    tree_.Write("CRLF.ANS", crlf);
    tree_.Write("LF.ANS", lf);
    RunSetup run = setup_;
    run.keys = keys;
    run.args = {"CRLF.ANS"};
    const RunResult with_cr = RunVekview(run);
    run.args = {"LF.ANS"};
    const RunResult lf_only = RunVekview(run);
    if (ini == kAsMeant) {
      EXPECT_EQ(lf_only.screen, with_cr.screen);
      const size_t cells = with_cr.json.find("\"cells\"");
      EXPECT_EQ(lf_only.json.substr(lf_only.json.find("\"cells\"")), with_cr.json.substr(cells));
    } else {
      // The DOS program moves down a row at each LF and keeps the column: stripes.
      EXPECT_NE(lf_only.screen, with_cr.screen);
    }
  }
}

TEST_F(ArtAsMeant, ThePanelShowsTheWholeRecordAndLongNamesStayDistinct) {
  UseSettings(kAsMeant);
  RecordSpec spec;
  spec.flags = 0x13;
  spec.font = "Amiga Topaz 1";
  spec.width = 132;
  spec.height = 47;
  for (int i = 1; i <= 14; ++i) spec.comments.push_back("comment line " + std::to_string(i));
  tree_.Write("ART/Luciano-Blocktronics_Ambigram.ans", kArt + Record(spec));
  tree_.Write("ART/Luciano-Blocktronics_Ambiguous.ans", kArt);
  tree_.Write("ART/short.ans", kArt);
  RunSetup run = setup_;
  run.args = {"C:\\ART\\"};
  run.keys = "wait=2500,Down,Tab,wait=300,snap,Esc,Esc,wait=4000";
  RunResult result = RunVekview(run);
  const std::vector<std::string> names = PickerNames(result);
  ASSERT_GE(names.size(), 4u);
  // After "..": both long names cut to the column would read "Luciano-Blockt»", so they
  // keep their aliases, which differ; the short lower-case name shows as the host spells it.
  EXPECT_EQ(names[0], "..");
  EXPECT_NE(names[1], names[2]);
  EXPECT_EQ(names[1], "LUCIAN~1.ANS");
  EXPECT_EQ(names[3], "short.ans");
  std::string panel;
  for (int row = 11; row <= 24; ++row) panel += result.screen[static_cast<size_t>(row - 1)] + "\n";
  for (const char* wanted :
       {"Luciano-Blocktronics_Ambigram.ans", "Meant Title", "An Artist", "A Group", "2024-03-15",
        "132 columns x 47 lines", "iCE colours", "8-dot letters", "square pixels",
        "Amiga Topaz 1 (asked for; shown with IBM VGA)", "comment line 1"})
    EXPECT_NE(panel.find(wanted), std::string::npos) << wanted << "\n" << panel;
  // Right pages through the comments, five lines a page; Tab closes the panel and the
  // logo is back.
  run.keys = "wait=2500,Down,Tab,Right,Right,Right,wait=300,snap,Esc,Esc,wait=4000";
  result = RunVekview(run);
  panel.clear();
  for (int row = 11; row <= 24; ++row) panel += result.screen[static_cast<size_t>(row - 1)] + "\n";
  EXPECT_NE(panel.find("comment line 14"), std::string::npos) << panel;
  EXPECT_NE(panel.find("3/3"), std::string::npos) << panel;  // the last page, and no further
  EXPECT_EQ(panel.find("comment line 1 "), std::string::npos) << panel;
  run.keys = "wait=2500,Down,Tab,Tab,wait=300,snap,Esc,wait=4000";
  result = RunVekview(run);
  EXPECT_EQ(result.screen[11].find("Meant Title"), std::string::npos);
  EXPECT_NE(result.screen[12].find("VIEW"), std::string::npos) << result.screen[12];
}

TEST_F(ArtAsMeant, WithoutTheSectionThePickerShowsAliasesAndTabDoesNothing) {
  UseSettings(kDos);
  tree_.Write("ART/Luciano-Blocktronics_Ambigram.ans", kArt + Record(RecordSpec{}));
  RunSetup run = setup_;
  run.args = {"C:\\ART\\"};
  run.keys = "wait=2500,Tab,wait=300,snap,Esc,wait=4000";
  const RunResult result = RunVekview(run);
  const std::vector<std::string> names = PickerNames(result);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[1], "LUCIAN~1.ANS");
  EXPECT_NE(result.screen[12].find("VIEW"), std::string::npos) << result.screen[12];
}

}  // namespace
