// Exports of many files, enlarged and as thumbnails, end to end: the real binary on small
// art files of our own. Every picture of a directory export is the one the single export
// makes; every failure is named on a line of its own; the thumbnailer's command runs as a
// file manager runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "platform/vga_font.h"

namespace {

// rows whole rows of one character in one colour (the 80th cell of each takes the cursor
// to the next row, as the art of the time fills its rows).
std::string Rows(int rows, const char* sgr, char ch) {
  std::string art;
  for (int r = 0; r < rows; ++r) art += std::string("\x1b[") + sgr + "m" + std::string(80, ch);
  return art;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

RunResult Export(const std::vector<std::string>& args) {
  RunSetup setup;
  setup.automation = false;
  setup.args = args;
  return RunVekview(setup);
}

class BatchExport : public ::testing::Test {
 protected:
  void SetUp() override {
    art_.Write("TOWER.ANS", Rows(30, "0;1;33;44", '\xB1'));
    art_.Write("NOTES.NFO", Rows(3, "0;37", 'x'));
    art_.Write("SKY.ASC", Rows(8, "0;36;41", '\xDC'));
    art_.Write("OTHER/TOWER.ANS", Rows(2, "0;31", '#'));
    art_.MakeDir("ADIR");
  }

  std::vector<std::string> Good() const {
    return {art_.Path("TOWER.ANS"), art_.Path("NOTES.NFO"), art_.Path("SKY.ASC")};
  }

  TempTree art_;
  TempTree out_;
};

TEST_F(BatchExport, EveryPictureIsTheSingleExportsAndEveryFailureIsNamed) {
  // The single export of each file, to compare with.
  out_.MakeDir("single");
  for (const std::string& file : Good()) {
    const std::string name = file.substr(file.rfind('/') + 1);
    const RunResult single = Export({"--export=" + out_.Path("single/" + name + ".png"), file});
    ASSERT_EQ(single.exit_code, 0) << single.err;
  }
  // Worker processes: one, and more than there are files.
  for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
    const std::string dir = out_.Path(std::string("all") + jobs + "/");
    std::vector<std::string> args = {"--export=" + dir, jobs};
    for (const std::string& file : Good()) args.push_back(file);
    const RunResult run = Export(args);
    EXPECT_EQ(run.exit_code, 0) << jobs << "\n" << run.err;
    // Standard error is no terminal: no progress bar, nothing at all.
    EXPECT_EQ(run.err, "") << jobs;
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"NOTES.NFO.png", "SKY.ASC.png",
                                                      "TOWER.ANS.png"}))
        << jobs;
    for (const std::string& name : Listing(dir))
      EXPECT_EQ(ReadHostFile(dir + name), ReadHostFile(out_.Path("single/" + name)))
          << jobs << " " << name;
  }

  // A missing file, a directory, and a second file that would be written to the same
  // picture: each fails on a line of its own, the others are exported, the code says so.
  const std::string dir = out_.Path("some/");
  const RunResult run = Export({"--export=" + dir, "-j", "3", art_.Path("TOWER.ANS"),
                                art_.Path("MISSING.ANS"), art_.Path("NOTES.NFO"),
                                art_.Path("OTHER/TOWER.ANS"), art_.Path("ADIR"),
                                art_.Path("SKY.ASC")});
  EXPECT_EQ(run.exit_code, 2);
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_EQ(lines.size(), 3u) << run.err;
  for (const char* named : {"MISSING.ANS'", "OTHER/TOWER.ANS'", "ADIR'"}) {
    int found = 0;
    for (const std::string& line : lines) found += line.find(named) != std::string::npos;
    EXPECT_EQ(found, 1) << named << "\n" << run.err;
  }
  EXPECT_EQ(run.err.find('\r'), std::string::npos);
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"NOTES.NFO.png", "SKY.ASC.png",
                                                    "TOWER.ANS.png"}));
  EXPECT_EQ(ReadHostFile(dir + "TOWER.ANS.png"), ReadHostFile(out_.Path("single/TOWER.ANS.png")));

  // A directory that cannot be made ends the run before any export.
  out_.Write("plain", "");
  const RunResult blocked = Export({"--export=" + out_.Path("plain/sub/"), art_.Path("SKY.ASC")});
  EXPECT_EQ(blocked.exit_code, 2);
  EXPECT_NE(blocked.err.find("cannot make the directory"), std::string::npos) << blocked.err;
}

TEST_F(BatchExport, ScaleEnlargesEachDotByAWholeNumber) {
  const RunResult one = Export({"--export=" + out_.Path("one.png"), art_.Path("SKY.ASC")});
  const RunResult three =
      Export({"--export=" + out_.Path("three.png"), "--scale=3", art_.Path("SKY.ASC")});
  ASSERT_EQ(one.exit_code, 0) << one.err;
  ASSERT_EQ(three.exit_code, 0) << three.err;
  RgbPicture small, large;
  ASSERT_TRUE(ReadRgbPng(out_.Path("one.png"), &small));
  ASSERT_TRUE(ReadRgbPng(out_.Path("three.png"), &large));
  EXPECT_EQ(small.width, 720);
  EXPECT_EQ(small.height, 8 * 16);
  ASSERT_EQ(large.width, 3 * small.width);
  ASSERT_EQ(large.height, 3 * small.height);
  int wrong = 0;
  for (int y = 0; y < large.height; ++y)
    for (int x = 0; x < large.width; ++x)
      for (int c = 0; c < 3; ++c)
        wrong += large.rgb[(static_cast<size_t>(y) * large.width + x) * 3 + c] !=
                 small.rgb[(static_cast<size_t>(y / 3) * small.width + x / 3) * 3 + c];
  EXPECT_EQ(wrong, 0);
  // The same in a directory export.
  const RunResult batch =
      Export({"--export=" + out_.Path("big/"), "--scale=2", art_.Path("SKY.ASC")});
  ASSERT_EQ(batch.exit_code, 0) << batch.err;
  RgbPicture doubled;
  ASSERT_TRUE(ReadRgbPng(out_.Path("big/SKY.ASC.png"), &doubled));
  EXPECT_EQ(doubled.width, 1440);
}

// The mean of the picture's colour channels, and the share of the 9 x 16 dots of a glyph
// that are set.
double MeanLevel(const RgbPicture& picture) {
  double sum = 0;
  for (uint8_t v : picture.rgb) sum += v;
  return sum / static_cast<double>(picture.rgb.size());
}

double LitShare(uint8_t ch) {
  int lit = 0;
  for (int line = 0; line < 16; ++line)
    for (int x = 0; x < 8; ++x) lit += (kVgaFont9Dot[ch][line] >> (7 - x)) & 1;
  return lit / (9.0 * 16.0);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// The thumbnailer's Exec line, as a file manager runs it: split into words, then %i, %o
// and %s put in each word, so a name with blanks stays one argument.
RunResult RunThumbnailer(const std::string& input, const std::string& output, int size) {
  const std::string entry =
      ReadHostFile(std::string(VEK_SOURCE_DIR) + "/data/linux/vekview.thumbnailer");
  const size_t exec = entry.find("\nExec=");
  EXPECT_NE(exec, std::string::npos);
  const std::string line = entry.substr(exec + 6, entry.find('\n', exec + 6) - exec - 6);
  std::vector<std::string> words = Words(line);
  EXPECT_EQ(words.front(), "vekview");
  RunSetup setup;
  setup.automation = false;
  // The art lies on no drive: the map names an unrelated directory only.
  TempTree elsewhere;
  setup.drives = "C=" + elsewhere.root();
  for (size_t i = 1; i < words.size(); ++i) {
    std::string word = words[i];
    for (const auto& [code, value] :
         {std::pair<std::string, std::string>{"%i", input}, {"%o", output},
          {"%s", std::to_string(size)}}) {
      const size_t at = word.find(code);
      if (at != std::string::npos) word.replace(at, 2, value);
    }
    setup.args.push_back(word);
  }
  return RunVekview(setup);
}

TEST_F(BatchExport, TheThumbnailerShowsTheFirstScreenSmallAsAFileManagerAsks) {
  // Light shades in white on black over the first screen, red blocks below it; in a hidden
  // directory, a deep one, with blanks in its name.
  const std::string deep = ".cache/a long directory name/another long directory name/and one more";
  art_.Write(deep + "/shade piece.ans", Rows(25, "0;1;37;40", '\xB0') + Rows(20, "0;1;31", '\xDB'));
  art_.Write("RED.ANS", Rows(3, "0;1;31", '\xDB'));
  const RunResult run = RunThumbnailer(art_.Path(deep + "/shade piece.ans"),
                                       out_.Path("thumb one.png"), 256);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  RgbPicture thumb;
  ASSERT_TRUE(ReadRgbPng(out_.Path("thumb one.png"), &thumb));
  // 720 x 400 made to fit 256: 256 x 142, the first 25 rows only.
  EXPECT_EQ(thumb.width, 256);
  EXPECT_EQ(thumb.height, 142);
  // The shades blend as light does: a quarter of the dots white gives the sRGB level of
  // a quarter of the light (about 137 of 255), where averaging the sRGB values would give
  // a quarter of 255; and no red from below the first screen.
  const double share = LitShare(0xB0);
  const double expected = 255.0 * (share <= 0.0031308 ? share * 12.92
                                                       : 1.055 * std::pow(share, 1 / 2.4) - 0.055);
  EXPECT_NEAR(MeanLevel(thumb), expected, 6.0) << "lit share " << share;
  int reddish = 0;
  for (size_t i = 0; i < thumb.rgb.size(); i += 3)
    reddish += thumb.rgb[i] > thumb.rgb[i + 1] + 8 || thumb.rgb[i] > thumb.rgb[i + 2] + 8;
  EXPECT_EQ(reddish, 0);

  // Solid blocks keep their colour exactly; art of three rows is a strip of three rows.
  const RunResult red = RunThumbnailer(art_.Path("RED.ANS"), out_.Path("red.png"), 128);
  ASSERT_EQ(red.exit_code, 0) << red.err;
  RgbPicture strip;
  ASSERT_TRUE(ReadRgbPng(out_.Path("red.png"), &strip));
  EXPECT_EQ(strip.width, 128);
  EXPECT_EQ(strip.height, static_cast<int>(std::lround(3 * 16 * 128.0 / 720)));
  int off = 0;
  for (size_t i = 0; i < strip.rgb.size(); i += 3)
    off += strip.rgb[i] != 255 || strip.rgb[i + 1] != 85 || strip.rgb[i + 2] != 85;
  EXPECT_EQ(off, 0);

  // A size beyond the picture leaves it as it is.
  ASSERT_EQ(RunThumbnailer(art_.Path("RED.ANS"), out_.Path("big.png"), 1024).exit_code, 0);
  RgbPicture whole;
  ASSERT_TRUE(ReadRgbPng(out_.Path("big.png"), &whole));
  EXPECT_EQ(whole.width, 720);
  EXPECT_EQ(whole.height, 48);
}

// Runs the binary with standard error on a terminal of its own; what it wrote there.
std::string RunOnTerminal(const std::vector<std::string>& args, int* exit_code) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(slave, 2);
    setenv("TERM", "xterm", 1);
    std::vector<std::string> words = {VEK_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(102);
  }
  close(slave);
  std::string seen;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has closed its side
    seen.append(buffer, static_cast<size_t>(n));
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return seen;
}

TEST_F(BatchExport, ATerminalSeesTheProgressAndTheFailuresOnLinesOfTheirOwn) {
  int exit_code = -1;
  const std::string seen =
      RunOnTerminal({"--export=" + out_.Path("tty/"), art_.Path("TOWER.ANS"),
                     art_.Path("MISSING.ANS"), art_.Path("SKY.ASC")},
                    &exit_code);
  EXPECT_EQ(exit_code, 2);
  EXPECT_NE(seen.find("] 100% 3/3"), std::string::npos) << seen;
  // The failure line begins on a cleared line, so no piece of the bar stands before it.
  EXPECT_NE(seen.find("\r\x1b[Kvekview: cannot read the art file '" + art_.Path("MISSING.ANS")),
            std::string::npos)
      << seen;
  EXPECT_NE(seen.find("1 of 3 files could not be exported"), std::string::npos) << seen;
  // The bar is gone at the end: the last line is the summary.
  const size_t last = seen.rfind("\r\x1b[K");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(seen.substr(last + 4).find('['), std::string::npos) << seen.substr(last);
}

}  // namespace
