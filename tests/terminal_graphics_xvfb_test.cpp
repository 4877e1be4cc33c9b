// The VGA picture inside real terminals on an X server of their own (Xvfb): kitty shows it
// over the kitty graphics protocol, the same as the PNG dump of the same scroll position,
// moves it by one pixel row for a few dozen bytes, and has no image left once SIGTERM
// ends the run; xterm (as a VT340) shows it in sixels while the view rests.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_util.h"
#include "x_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// A terminal emulator running a shell script, in the background on the X server.
class TerminalProgram {
 public:
  void Start(const std::vector<std::string>& args, const std::string& x_display,
             const std::string& cwd, const std::string& drives, const std::string& log_path) {
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
      dup2(log_fd, 1);
      dup2(log_fd, 2);
      if (chdir(cwd.c_str()) != 0) _exit(101);
      setenv("DISPLAY", x_display.c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      // kitty draws with OpenGL: Mesa's software renderer, there being no GPU.
      setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      setenv("VEKVIEW_DRIVES", drives.c_str(), 1);
      unsetenv("TMUX");
      std::vector<std::string> argv_s = args;
      std::vector<char*> argv;
      for (std::string& arg : argv_s) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(102);
    }
  }
  ~TerminalProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

// The run's picture as the headless front end dumps it at the end of a key script.
std::vector<uint8_t> DumpAfterKeys(const TempTree& tree, const std::string& keys,
                                   const std::string& png, int* position) {
  const std::string frames = png + ".frames";
  const std::string command = "cd " + tree.root() + " && VEKVIEW_DRIVES=C=" + tree.root() + " " +
                              VEK_BINARY + " --display=headless --keys=" + keys +
                              ",snap --dump=" + png + " --frames=" + frames +
                              " TALL.ANS >/dev/null 2>&1";
  std::system(command.c_str());
  // The scroll position the snap shows, from the last frame line.
  const std::string log = ReadHostFile(frames);
  const size_t at = log.rfind("\"start_address\": ");
  *position = -1;
  if (at != std::string::npos) {
    const int start = std::atoi(log.c_str() + at + 17);
    const size_t scan = log.find("\"preset_row_scan\": ", at);
    *position = start / 80 * 16 + std::atoi(log.c_str() + scan + 19);
  }
  int width = 0, height = 0;
  return ReadPngRgb(png, &width, &height);
}

// The dump (720 x 400) scaled to width x height: each pixel takes the one under its
// top-left corner.
std::vector<uint8_t> Scaled(const std::vector<uint8_t>& rgb, int width, int height) {
  std::vector<uint8_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t from = (static_cast<size_t>(y * 400 / height) * 720 + x * 720 / width) * 3;
      out.insert(out.end(), rgb.begin() + static_cast<long>(from),
                 rgb.begin() + static_cast<long>(from) + 3);
    }
  return out;
}

// The share of pixels of the window's top-left width x height that match the expected
// picture within a few steps of each channel (colours pass through the terminal's own
// colour handling).
double Matching(const std::vector<uint8_t>& shot, int shot_width, const std::vector<uint8_t>& want,
                int width, int height) {
  if (want.size() != static_cast<size_t>(width * height * 3)) return 0;
  size_t matching = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t s = (static_cast<size_t>(y) * shot_width + x) * 3;
      const size_t w = (static_cast<size_t>(y) * width + x) * 3;
      if (s + 2 >= shot.size()) continue;
      bool same = true;
      for (int ch = 0; ch < 3; ++ch) same = same && std::abs(shot[s + ch] - want[w + ch]) <= 3;
      matching += same;
    }
  return static_cast<double>(matching) / (width * height);
}

// The lines of the frame log from byte offset from on.
std::vector<std::string> LinesFrom(const std::string& log, size_t from) {
  std::vector<std::string> lines;
  std::stringstream in(log.substr(from));
  std::string line;
  while (std::getline(in, line))
    if (line.find("start_address") != std::string::npos) lines.push_back(line);
  return lines;
}

int Position(const std::string& line) {
  const size_t at = line.find("\"start_address\": ");
  const size_t scan = line.find("\"preset_row_scan\": ");
  return std::atoi(line.c_str() + at + 17) / 80 * 16 + std::atoi(line.c_str() + scan + 19);
}

int TtyBytes(const std::string& line) {
  const size_t at = line.find("\"tty_bytes\": ");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 13);
}

class TerminalGraphicsXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!server_.Start(&reason)) GTEST_SKIP() << "no X server: " << reason;
    ASSERT_TRUE(OnPath("xdotool")) << "xdotool is needed to type keys (scripts/install-deps.sh)";
    tree_.Write("VekVIEW.EXB", "");
    tree_.Write("VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n");
    tree_.Write("TALL.ANS", TallArt());
  }

  // A script for the terminal: the program's process id, the program, its exit code, and
  // a pause that keeps the terminal's window open to be looked at.
  std::string Script(const std::string& options) {
    const std::string script = out_.Path("run.sh");
    out_.Write("run.sh", "sh -c 'echo $$ > " + out_.Path("pid") + "; exec " + VEK_BINARY +
                             " --display=terminal " + options +
                             // watched while the run goes: a descriptor, written line by line
                             " --frames=/dev/fd/3 TALL.ANS 3>" + Frames() + "'\necho $? > " + out_.Path("exit") + "\nsleep 60\n");
    return script;
  }
  std::string Frames() const { return out_.Path("frames.jsonl"); }
  pid_t ProgramPid() const {
    return static_cast<pid_t>(std::atoi(ReadHostFile(out_.Path("pid")).c_str()));
  }

  void Type(Window window, const char* key) {
    const std::string command = "DISPLAY=" + server_.name() + " xdotool windowfocus --sync " +
                                std::to_string(window) + " key " + key;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Types the key and waits until the picture stands still again.
  std::string TypeAndWait(Window window, const char* key) {
    const std::string before = ReadHostFile(Frames());
    Type(window, key);
    WaitForStillPicture(Frames(), 500,
                        static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1);
    return ReadHostFile(Frames()).substr(before.size());
  }

  XServer server_;
  TempTree tree_;
  TempTree out_;
};

TEST_F(TerminalGraphicsXvfb, KittyShowsThePictureMovesItByOnePixelAndLeavesNoImage) {
  if (!OnPath("kitty")) GTEST_SKIP() << "kitty is not installed";
  // Cells of 9 x 16 pixels, so the terminal shows the 720 x 400 picture as it is: a font
  // named (the one the test packages bring), since the cell size follows the font that
  // fontconfig would pick otherwise, which differs between systems.
  TerminalProgram kitty;
  kitty.Start({"kitty",   "--config=NONE",
               "-o",      "linux_display_server=x11",
               "-o",      "font_family=DejaVu Sans Mono",
               "-o",      "font_size=11",
               "-o",      "adjust_line_height=-2",
               "-o",      "initial_window_width=80c",
               "-o",      "initial_window_height=25c",
               "-o",      "remember_window_size=no",
               "-o",      "cursor_blink_interval=0",
               "--title", "vekview-kitty",
               "sh",      Script("")},
              server_.name(), tree_.root(), "C=" + tree_.root(), out_.Path("kitty.log"));
  const Window window = server_.WaitForWindow("vekview-kitty", 20);
  ASSERT_NE(window, 0u) << "kitty did not start: " << ReadHostFile(out_.Path("kitty.log"));
  // The fade-in and the intro run: the view rests at position 1.
  WaitForStillPicture(Frames(), 800, 80);
  const std::string start_log = ReadHostFile(Frames());
  ASSERT_NE(start_log.find("\"tty_bytes\""), std::string::npos) << start_log;

  int ref1_position = 0, ref2_position = 0;
  const std::vector<uint8_t> ref1 =
      DumpAfterKeys(tree_, "wait=4000", out_.Path("ref1.png"), &ref1_position);
  const std::vector<uint8_t> ref2 =
      DumpAfterKeys(tree_, "wait=4000,Down,wait=1500,Up,wait=1500,Up,wait=500",
                    out_.Path("ref2.png"), &ref2_position);
  ASSERT_EQ(ref1_position, 1);
  ASSERT_EQ(ref2_position, 2);

  int width = 0, height = 0;
  const std::vector<uint8_t> at_rest = server_.Screenshot(window, &width, &height);
  ASSERT_GE(width, 720);
  ASSERT_GE(height, 400);
  EXPECT_GE(Matching(at_rest, width, ref1, 720, 400), 0.99) << "at rest, position 1";

  // Down, then Up bounces off the top; each Up below position 10 moves one pixel row.
  TypeAndWait(window, "Down");
  std::string moved = TypeAndWait(window, "Up");
  std::vector<std::string> lines = LinesFrom(moved, 0);
  ASSERT_FALSE(lines.empty());
  int position = Position(lines.back());
  ASSERT_GE(position, 2);
  ASSERT_LE(position, 9);
  while (position > 2) {
    lines = LinesFrom(TypeAndWait(window, "Up"), 0);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(Position(lines.back()), position - 1);
    position = Position(lines.back());
  }
  const std::vector<uint8_t> at_2 = server_.Screenshot(window, &width, &height);
  EXPECT_GE(Matching(at_2, width, ref2, 720, 400), 0.99) << "position 2";

  lines = LinesFrom(TypeAndWait(window, "Up"), 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Position(lines[0]), 1);
  EXPECT_LE(TtyBytes(lines[0]), 100) << "a one-pixel move is a placement: " << lines[0];
  const std::vector<uint8_t> at_1 = server_.Screenshot(window, &width, &height);
  EXPECT_GE(Matching(at_1, width, ref1, 720, 400), 0.99) << "after the one-pixel scroll";
  EXPECT_LT(Matching(at_1, width, ref2, 720, 400), 0.9) << "the one-pixel scroll is visible";

  // Full speed: two PgDn, and every frame of the motion is a placement.
  const size_t before_motion = ReadHostFile(Frames()).size();
  Type(window, "Next");
  Type(window, "Next");
  WaitForStillPicture(Frames(), 800, 1);
  lines = LinesFrom(ReadHostFile(Frames()), before_motion);
  ASSERT_GT(lines.size(), 10u);
  int largest = 0;
  for (const std::string& line : lines) largest = std::max(largest, TtyBytes(line));
  EXPECT_LE(largest, 100) << "bytes a frame while scrolling at full speed";

  ASSERT_EQ(kill(ProgramPid(), SIGTERM), 0);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (ReadHostFile(out_.Path("exit")).empty() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadHostFile(out_.Path("exit")), "143\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // kitty draws its next frame
  const std::vector<uint8_t> after = server_.Screenshot(window, &width, &height);
  // The normal screen: black, and the shell's grey text. No picture colour is left.
  size_t coloured = 0;
  for (size_t i = 0; i + 2 < after.size(); i += 3) {
    const int r = after[i], g = after[i + 1], b = after[i + 2];
    coloured += std::max({r, g, b}) - std::min({r, g, b}) > 40;
  }
  EXPECT_LT(coloured, after.size() / 3 / 1000) << "an image is left on the screen";
}

TEST_F(TerminalGraphicsXvfb, XtermShowsThePictureInSixelsAtRest) {
  if (!OnPath("xterm")) GTEST_SKIP() << "xterm is not installed";
  TerminalProgram xterm;
  xterm.Start({"xterm", "-ti", "vt340", "-b", "0", "-fa", "Mono", "-fs", "9", "-geometry",
               "80x26+0+0", "-T", "vekview-xterm", "-e", "sh", Script("")},
              server_.name(), tree_.root(), "C=" + tree_.root(), out_.Path("xterm.log"));
  const Window window = server_.WaitForWindow("vekview-xterm", 20);
  ASSERT_NE(window, 0u) << ReadHostFile(out_.Path("xterm.log"));
  WaitForStillPicture(Frames(), 800, 60);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the picture at rest is drawn
  int ref_position = 0;
  const std::vector<uint8_t> ref =
      DumpAfterKeys(tree_, "wait=4000", out_.Path("ref.png"), &ref_position);
  ASSERT_EQ(ref_position, 1);
  int width = 0, height = 0;
  const std::vector<uint8_t> shot = server_.Screenshot(window, &width, &height);
  // The picture covers the 80 x 25 cells, whatever their size. (A terminal of 26 rows:
  // xterm leaves the last two sixel bands undrawn when a picture reaches its last row.)
  const int cell_width = width / 80, cell_height = height / 26;
  ASSERT_GT(cell_width, 0);
  ASSERT_GT(cell_height, 0);
  EXPECT_GE(Matching(shot, width, Scaled(ref, cell_width * 80, cell_height * 25), cell_width * 80,
                     cell_height * 25),
            0.99)
      << "cells of " << cell_width << " x " << cell_height;
  ASSERT_EQ(kill(ProgramPid(), SIGTERM), 0);
}

}  // namespace
