// The scene's other formats end to end, with the real binary: the picker lists each kind,
// the viewer shows an XBin in its own font and palette (the PNG dump and the export), a
// terminal shows the code page's glyph nearest each of its glyphs, a file its loader
// refuses shows nothing and is named at the end; without the formats extension the picker
// lists none of them.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "art_fixtures.h"
#include "e2e_util.h"

namespace {

const char kIni[] =
    "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n[BEYONDDOS]\r\n"
    "MOREARTFORMATS=ON\r\nWIDEPAGEFROMSAUCE=ON\r\n";
const char kDosIni[] = "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n";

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

class ArtFormatsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("VekVIEW.EXB", "");
    tree_.Write("VekVIEW.INI", kIni);
    setup_.cwd = tree_.root();
    setup_.drives = "C=" + tree_.root();
  }
  TempTree tree_;
  TempTree out_;
  RunSetup setup_;
};

TEST_F(ArtFormatsE2E, ThePickerListsEveryKindOnlyWithTheExtension) {
  for (const char* name : {"ART/A.XB", "ART/B.BIN", "ART/C.ADF", "ART/D.IDF", "ART/E.TND",
                           "ART/F.PCB", "ART/G.AVT", "ART/H.ANS"})
    tree_.Write(name, "x");
  RunSetup run = setup_;
  run.args = {"C:\\ART\\"};
  run.keys = "wait=2500,snap,Esc,wait=4000";
  RunResult result = RunVekview(run);
  std::vector<std::string> names = PickerNames(result);
  ASSERT_GE(names.size(), 7u);
  // "..", then the art files in name order, seven to the window.
  EXPECT_EQ(names[1], "A.XB");
  EXPECT_EQ(names[6], "F.PCB");
  tree_.Write("VekVIEW.INI", kDosIni);
  result = RunVekview(run);
  names = PickerNames(result);
  EXPECT_EQ(names[1], "H.ANS");
  EXPECT_EQ(names[2], "A:");
}

TEST_F(ArtFormatsE2E, AnXBinShowsInItsOwnFontAndPalette) {
  tree_.Write("OWN.XB", XBin());
  const std::string png = out_.Path("own.png");
  RunSetup run = setup_;
  run.automation = false;
  run.args = {"--display=headless", "--keys=wait=3000,snap,Esc", "--dump=" + png, "OWN.XB"};
  RunResult result = RunVekview(run);
  RgbImage image;
  ASSERT_TRUE(ReadPng(png, &image)) << result.err;
  // XBin cells are 8 dots wide; every dot of the first two rows is the file's red.
  EXPECT_EQ(image.width, 640);
  for (int y = 0; y < 32; y += 5)
    for (int x = 0; x < 640; x += 13) {
      const uint8_t* rgb = image.rgb.data() + (static_cast<size_t>(y) * 640 + x) * 3;
      ASSERT_EQ(rgb[0], 255) << x << "," << y;
      ASSERT_EQ(rgb[1], 0);
      ASSERT_EQ(rgb[2], 0);
    }
  // The export draws the same.
  const std::string exported = out_.Path("export.png");
  run.args = {"--export=" + exported, tree_.Path("OWN.XB")};
  result = RunVekview(run);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  RgbImage page;
  ASSERT_TRUE(ReadPng(exported, &page));
  EXPECT_EQ(page.width, 640);
  EXPECT_EQ(page.height, 32);
  EXPECT_EQ(page.rgb[0], 255);
}

TEST_F(ArtFormatsE2E, TheDumpKeepsTheCellsAndTellsTheFontIsTheFiles) {
  tree_.Write("OWN.XB", XBin());
  RunSetup run = setup_;
  run.keys = "wait=3000,snap,Esc";
  run.args = {"OWN.XB"};
  const RunResult result = RunVekview(run);
  // The cells are as they are ("A"); what a terminal draws for them (the code page's full
  // block) the terminal's tmux test shows.
  ASSERT_FALSE(result.screen.empty());
  EXPECT_EQ(result.screen[0].substr(0, 3), "AAA");
  EXPECT_NE(result.json.find("\"font\": \"loaded\""), std::string::npos);
}

TEST_F(ArtFormatsE2E, AFileItsLoaderRefusesShowsNothingAndIsNamedAtTheEnd) {
  tree_.Write("BAD.XB", "XBIN\x1a\xff\xff");
  RunSetup run = setup_;
  run.keys = "wait=3000,snap,Esc,wait=100";
  run.args = {"BAD.XB"};
  const RunResult result = RunVekview(run);
  ASSERT_FALSE(result.screen.empty());
  EXPECT_EQ(Trimmed(result.screen[0]), "");
  EXPECT_NE(result.err.find("BAD.XB is no XBin file"), std::string::npos) << result.err;
}

}  // namespace
