// Art played as it arrived over a modem, end to end under the virtual clock: the bytes land
// on the frames their rate gives, a key shows the rest at once, an ANSImation plays with a
// terminal's rules (its 25-row screen scrolls), and a rate off the list is refused.
#include <gtest/gtest.h>

#include <string>

#include "e2e_util.h"

namespace {

const char kIni[] =
    "[SOUND]\r\nSOUNDCARD=8\r\n[BEYONDDOS]\r\nMODEMSPEEDFORANIMATIONS=2400\r\n";

// A SAUCE record of character data of the given file type (1 ANSI, 2 ANSiMation).
std::string Sauce(int file_type) {
  std::string r = "SAUCE00";
  r += std::string(35 + 20 + 20, ' ');
  r += "20240101";
  r += std::string(4, '\0');
  r += '\x01';
  r += static_cast<char>(file_type);
  r += std::string(4 + 4 + 1 + 1, '\0');
  r += std::string(22, '\0');
  return "\x1a" + r;
}

int Glyphs(const RunResult& run, char glyph) {
  int count = 0;
  for (const std::string& row : run.screen)
    for (char ch : row) count += ch == glyph;
  return count;
}

class ModemPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("VekVIEW.EXB", "");
    tree_.Write("VekVIEW.INI", kIni);
    setup_.cwd = tree_.root();
    setup_.drives = "C=" + tree_.root();
  }
  RunResult View(const std::string& name, const std::string& keys,
                 const std::vector<std::string>& options = {}) {
    RunSetup run = setup_;
    run.args = options;
    run.args.push_back(name);
    run.keys = keys;
    return RunVekview(run);
  }
  TempTree tree_;
  RunSetup setup_;
};

TEST_F(ModemPlay, BytesLandOnTheFramesTheirRateGives) {
  // A clear, then 1,500 glyphs: at 2,400 bits a second (240 bytes) they take about 6 s.
  tree_.Write("PLAIN.ANS", "\x1b[2J" + std::string(1500, 'A'));
  const RunResult early = View("PLAIN.ANS", "wait=2500,snap,wait=100,Esc", {"--baud=2400"});
  const RunResult later = View("PLAIN.ANS", "wait=3500,snap,wait=100,Esc", {"--baud=2400"});
  const int at_early = Glyphs(early, 'A');
  const int at_later = Glyphs(later, 'A');
  EXPECT_GT(at_early, 100);
  EXPECT_LT(at_later, 1500);
  // One second more is 240 bytes more, give or take the frame the snap falls in.
  EXPECT_NEAR(at_later - at_early, 240, 8);
  // At once, as the DOS program draws it.
  const RunResult at_once = View("PLAIN.ANS", "wait=2500,snap,wait=100,Esc");
  EXPECT_EQ(Glyphs(at_once, 'A'), 1500);
}

TEST_F(ModemPlay, AKeyShowsTheRestAtOnce) {
  tree_.Write("PLAIN.ANS", "\x1b[2J" + std::string(1500, 'A'));
  const RunResult run = View("PLAIN.ANS", "wait=1500,Space,wait=500,snap,Esc", {"--baud=2400"});
  EXPECT_EQ(Glyphs(run, 'A'), 1500);
}

TEST_F(ModemPlay, AnAnsiMationPlaysWithATerminalsRules) {
  // 60 lines, then home and a word: on a terminal's 25-row screen the lines scroll away
  // and the word lands on the top row of the screen that shows lines 37 to 60.
  std::string art;
  for (int i = 1; i <= 60; ++i) art += "line " + std::to_string(i) + "\r\n";
  art += "\x1b[HHOME";
  tree_.Write("ANIM.ANS", art + Sauce(2));
  const RunResult run = View("ANIM.ANS", "wait=12000,snap,wait=100,Esc");
  ASSERT_GE(run.screen.size(), 25u);
  EXPECT_EQ(run.screen[0].substr(0, 4), "HOME");
  EXPECT_EQ(Trimmed(run.screen[23]), "line 60");
  // The same bytes as plain ANSI (file type 1) are drawn down the page at once.
  tree_.Write("PAGE.ANS", art + Sauce(1));
  const RunResult page = View("PAGE.ANS", "wait=6000,Home,wait=300,snap,wait=100,Esc");
  EXPECT_EQ(page.screen[0].substr(0, 4), "HOME");
  EXPECT_EQ(Trimmed(page.screen[1]), "line 2");
}

TEST_F(ModemPlay, ARateOffTheListIsRefusedWithTheList) {
  tree_.Write("PLAIN.ANS", "x");
  const RunResult run = View("PLAIN.ANS", "Esc", {"--baud=1234"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("300, 1200, 2400"), std::string::npos) << run.err;
}

}  // namespace
