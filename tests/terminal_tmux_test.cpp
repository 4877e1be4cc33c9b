// The terminal front end through the real binary in tmux: the screen appears, keys reach
// the program, and the terminal is as it was after every way out (Escape, SIGTERM,
// Ctrl-Z and fg, an error screen, a terminal too small).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "art_fixtures.h"
#include "e2e_util.h"
#include "tmux_session.h"

namespace {

constexpr const char* kIni =
    "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n[SCROLLVIEW]\r\n";

// Line r of the 80 x 25 screen as a terminal of that size shows it: centred.
std::string PictureLine(const std::string& screen, int columns, int rows, int r) {
  std::stringstream lines(screen);
  std::string line;
  for (int i = 0; i <= (rows - 25) / 2 + r && std::getline(lines, line);) ++i;
  // The screen's glyphs are UTF-8; the margin before it is plain blanks.
  const size_t margin = static_cast<size_t>((columns - 80) / 2);
  return line.size() > margin ? line.substr(margin) : std::string();
}

// The graphics choice the runs of a test take: auto, where the program asks the terminal
// what it can draw (tmux does not answer the graphics query, so it draws cells), and
// cells, where it asks nothing.
std::string graphics_option;

class TerminalTmux : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    graphics_option = std::string("--graphics=") + GetParam();
  }
};

INSTANTIATE_TEST_SUITE_P(Graphics, TerminalTmux, ::testing::Values("auto", "cells"));

// A program directory with settings and a tall piece of art of our own, and a script
// that records the terminal modes and the process id, then runs vekview on the art.
struct ArtRun {
  TempTree tree;
  std::string script;

  explicit ArtRun(const std::string& ini = kIni, const std::string& args = "ART.ANS") {
    tree.MakeDir("PROG");
    tree.MakeDir("OUT");
    tree.Write("PROG/VekVIEW.EXB", "");
    if (!ini.empty()) tree.Write("PROG/VekVIEW.INI", ini);
    std::string art = "\x1b[1;33mTERMINAL ART TOP\x1b[0m\r\n";
    for (int row = 2; row <= 80; ++row) {
      char line[64];
      std::snprintf(line, sizeof line, "\x1b[%d;4%dmART ROW %02d\x1b[0m\r\n", 31 + row % 7, row % 8,
                    row);
      art += line;
    }
    tree.Write("PROG/ART.ANS", art);
    script = tree.Path("OUT/run.sh");
    tree.Write("OUT/run.sh", "echo $$ > " + tree.Path("OUT/pid") + "\n" + "stty -g > " +
                                 tree.Path("OUT/stty_before") + "\n" + "cd " + tree.Path("PROG") +
                                 " || exit 101\n" + "export VEKVIEW_DRIVES=C=" + tree.root() +
                                 "\n" + "exec " + VEK_BINARY + " --display=terminal " +
                                 graphics_option + " " + args + "\n");
  }

  pid_t Pid() const {
    return static_cast<pid_t>(std::atoi(ReadHostFile(tree.Path("OUT/pid")).c_str()));
  }
  void SaveModesAfter(Tmux& tmux) const {
    tmux.Type("stty -g > " + tree.Path("OUT/stty_after"));
    tmux.WaitFor(
        [&](const std::string&) { return !ReadHostFile(tree.Path("OUT/stty_after")).empty(); });
  }
  bool ModesRestored() const {
    std::string before = ReadHostFile(tree.Path("OUT/stty_before"));
    return !before.empty() && before == ReadHostFile(tree.Path("OUT/stty_after"));
  }
};

void ExpectRestored(Tmux& tmux, const ArtRun& run) {
  EXPECT_EQ(tmux.Flag("alternate_on"), "0") << "the normal screen is back";
  EXPECT_EQ(tmux.Flag("cursor_flag"), "1") << "the cursor is shown again";
  run.SaveModesAfter(tmux);
  EXPECT_TRUE(run.ModesRestored()) << "terminal modes as before the run";
}

TEST_P(TerminalTmux, ArtAppearsKeysScrollAndEscapeRestores) {
  Tmux tmux(120, 40);
  ArtRun run;
  tmux.Type("sh " + run.script + "; echo EXIT=$?");
  ASSERT_TRUE(tmux.WaitForText("TERMINAL ART TOP")) << tmux.Screen();
  EXPECT_EQ(tmux.Flag("alternate_on"), "1");
  // The intro run scrolls down to the end and back; the user has the view after it.
  auto top_row_is_art_top = [](const std::string& s) {
    return PictureLine(s, 120, 40, 0).rfind("TERMINAL ART TOP", 0) == 0;
  };
  ASSERT_TRUE(tmux.WaitFor([&](const std::string& s) { return !top_row_is_art_top(s); }));
  ASSERT_TRUE(tmux.WaitFor(top_row_is_art_top));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string resting = tmux.Screen();
  ASSERT_TRUE(top_row_is_art_top(resting)) << "the view rests at the top, centred\n" << resting;
  EXPECT_EQ(resting.find_first_not_of(" \n"), resting.find("TERMINAL ART TOP"))
      << "nothing above or left of the centred screen";
  tmux.Keys("PageDown");
  EXPECT_TRUE(tmux.WaitFor([](const std::string& s) {
    return PictureLine(s, 120, 40, 0).rfind("ART ROW", 0) == 0;
  })) << "PgDn scrolls the view\n"
      << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.Screen();
  ExpectRestored(tmux, run);
}

TEST_P(TerminalTmux, SignalsEndTheRunAndRestore) {
  // Every signal whose default action ends the process: those of a user, a timer, a
  // closed pipe, a resource limit, a trap (which would leave a core, so none is written),
  // and a real-time one. Each ends the run by itself: the exit status is 128 + its number.
  struct {
    int signal;  // sent with kill; 0: Ctrl-C typed
    const char* exit;
  } kCases[] = {{SIGTERM, "EXIT=143"}, {SIGHUP, "EXIT=129"},  {0, "EXIT=130"},
                {SIGUSR1, "EXIT=138"}, {SIGPIPE, "EXIT=141"}, {SIGXFSZ, "EXIT=153"},
                {SIGTRAP, "EXIT=133"}, {SIGRTMIN, ""}};
  for (const auto& tc : kCases) {
    const std::string exit =
        tc.exit[0] != '\0' ? tc.exit : "EXIT=" + std::to_string(128 + tc.signal);
    SCOPED_TRACE(exit);
    Tmux tmux(100, 30);
    ArtRun run;
    // The program dies by the signal, so the shell drops the rest of a command line after
    // Ctrl-C; the exit status is asked for once the screen is back.
    tmux.Type("ulimit -c 0; sh " + run.script);
    ASSERT_TRUE(tmux.WaitForText("TERMINAL ART TOP")) << tmux.Screen();
    if (tc.signal != 0) {
      ASSERT_EQ(kill(run.Pid(), tc.signal), 0);
    } else {
      tmux.Keys("C-c");
    }
    ASSERT_TRUE(tmux.WaitFor([&](const std::string&) { return tmux.Flag("alternate_on") == "0"; }));
    tmux.Type("echo EXIT=$?");
    ASSERT_TRUE(tmux.WaitForText(exit)) << tmux.Screen();
    ExpectRestored(tmux, run);
  }
}

TEST_P(TerminalTmux, SignalsThatEndTheRunWriteTheDumpFirst) {
  // Ctrl-C, SIGTERM and a hang-up end the run through its own end: the dump asked for is
  // written with the signal's exit code, then the run dies by the signal.
  struct {
    int signal;  // 0: Ctrl-C typed
    int code;
  } kCases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {0, 130}};
  for (const auto& tc : kCases) {
    SCOPED_TRACE(tc.code);
    Tmux tmux(100, 30);
    TempTree out;
    const std::string dump = out.Path("end.json");
    ArtRun run(kIni, "--dump=" + dump + " ART.ANS");
    tmux.Type("ulimit -c 0; sh " + run.script);
    ASSERT_TRUE(tmux.WaitForText("TERMINAL ART TOP")) << tmux.Screen();
    if (tc.signal != 0) {
      ASSERT_EQ(kill(run.Pid(), tc.signal), 0);
    } else {
      tmux.Keys("C-c");
    }
    ASSERT_TRUE(tmux.WaitFor([&](const std::string&) { return tmux.Flag("alternate_on") == "0"; }));
    tmux.Type("echo EXIT=$?");
    ASSERT_TRUE(tmux.WaitForText("EXIT=" + std::to_string(tc.code))) << tmux.Screen();
    const std::string json = ReadHostFile(dump);
    EXPECT_NE(json.find("\"exit_code\": " + std::to_string(tc.code)), std::string::npos) << json;
    EXPECT_NE(json.find("TERMINAL ART TOP"), std::string::npos);
    ExpectRestored(tmux, run);
  }
}

TEST_P(TerminalTmux, AFilesOwnFontShowsInTheNearestGlyphsOfTheCodePage) {
  // An XBin whose glyph 41h is a full block: the terminal shows the code page's full
  // block where the cells hold "A".
  Tmux tmux(100, 30);
  ArtRun run(std::string(kIni) + "[BEYONDDOS]\r\nMOREARTFORMATS=ON\r\n", "OWN.XB");
  run.tree.Write("PROG/OWN.XB", XBin());
  tmux.Type("sh " + run.script + "; echo EXIT=$?");
  ASSERT_TRUE(tmux.WaitForText("\u2588\u2588\u2588\u2588")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("AAAA"), std::string::npos);
  // Short art drops a key that waits when its fade-in ends: Escape after the fade.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.Screen();
}

TEST_P(TerminalTmux, ASignalIgnoredAtStartStaysIgnored) {
  Tmux tmux(100, 30);
  ArtRun run;
  tmux.Type("trap \"\" USR1 HUP; sh " + run.script + "; echo EXIT=$?");
  ASSERT_TRUE(tmux.WaitForText("TERMINAL ART TOP")) << tmux.Screen();
  ASSERT_EQ(kill(run.Pid(), SIGUSR1), 0);
  ASSERT_EQ(kill(run.Pid(), SIGHUP), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(tmux.Flag("alternate_on"), "1") << "the run goes on";
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.Screen();
  ExpectRestored(tmux, run);
}

TEST_P(TerminalTmux, AFrameLogPastTheFileSizeLimitEndsTheRunAndRestores) {
  Tmux tmux(100, 30);
  // A limit of one block: the frame log of the intro run soon outgrows it, and the write
  // that would pass it raises SIGXFSZ.
  // (The log is watched while the run goes: a descriptor, which is written line by line.)
  ArtRun run(kIni, "--frames=/dev/fd/3 ART.ANS 3>frames.jsonl");
  tmux.Type("(ulimit -c 0 -f 1; exec sh " + run.script + ")");
  // The first frame is logged on the alternate screen; the screen is back once it is off.
  ASSERT_TRUE(tmux.WaitFor([&](const std::string&) {
    return !ReadHostFile(run.tree.Path("PROG/frames.jsonl")).empty() &&
           tmux.Flag("alternate_on") == "0";
  })) << tmux.Screen();
  tmux.Type("echo EXIT=$?");
  ASSERT_TRUE(tmux.WaitForText("EXIT=153")) << tmux.Screen();
  ExpectRestored(tmux, run);
}

TEST_P(TerminalTmux, SuspendRestoresAndFgRedraws) {
  Tmux tmux(100, 30);
  ArtRun run;
  tmux.Type("sh " + run.script);
  ASSERT_TRUE(tmux.WaitForText("TERMINAL ART TOP")) << tmux.Screen();
  tmux.Keys("C-z");
  ASSERT_TRUE(tmux.WaitForText("Stopped")) << tmux.Screen();
  ExpectRestored(tmux, run);
  tmux.Type("fg; echo EXIT=$?");
  ASSERT_TRUE(tmux.WaitForText("TERMINAL ART TOP")) << "the screen is drawn again\n"
                                                    << tmux.Screen();
  EXPECT_EQ(tmux.Flag("alternate_on"), "1");
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.Screen();
  ExpectRestored(tmux, run);
}

TEST_P(TerminalTmux, ResizeTooSmallSaysSoAndLargeAgainRedraws) {
  Tmux tmux(100, 30);
  ArtRun run;
  tmux.Type("sh " + run.script + "; echo EXIT=$?");
  ASSERT_TRUE(tmux.WaitForText("TERMINAL ART TOP")) << tmux.Screen();
  tmux.Resize(60, 20);
  EXPECT_TRUE(tmux.WaitForText("vekview needs a terminal of at least 80 x 25")) << tmux.Screen();
  tmux.Resize(90, 28);
  EXPECT_TRUE(tmux.WaitForText("ART ROW 0")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.Screen();
  ExpectRestored(tmux, run);
}

TEST_P(TerminalTmux, ErrorScreenStaysAboveThePrompt) {
  Tmux tmux(100, 30);
  ArtRun run("", "");  // no settings file: the error screen, exit code 3
  tmux.Type("sh " + run.script + "; echo EXIT=$?");
  ASSERT_TRUE(tmux.WaitForText("EXIT=3")) << tmux.Screen();
  std::string screen = tmux.Screen();
  size_t error = screen.find("ERROR: The file VekVIEW.INI can`t be found.");
  size_t exit = screen.find("EXIT=3");
  EXPECT_NE(error, std::string::npos) << screen;
  EXPECT_LT(error, exit) << "the message stays above the shell's next line";
  ExpectRestored(tmux, run);
}

// A terminal on a host without any audio output, with the shipped settings (a Sound
// Blaster, and the extension that lets the run go without one): the art is shown in
// silence and one line above it says so; --sound=require ends on the card's error screen
// with exit code 1, as the DOS program did.
TEST_P(TerminalTmux, WithoutAudioTheShippedSettingsGoOnInSilenceUnlessTheCardIsRequired) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Tmux tmux(100, 30);
  const std::string run = std::string("cd ") + VEK_SOURCE_DIR +
                          "/data && SDL_AUDIODRIVER=vek-no-device " + VEK_BINARY +
                          " --display=terminal " + graphics_option + " ";
  tmux.Type(run + "demo/SHORT.ANS; echo EXIT=$?");
  ASSERT_TRUE(tmux.WaitForText("A short piece: it fits on one screen.")) << tmux.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the fade-in
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.Screen();
  const std::string silent = tmux.Screen();
  const size_t line = silent.find("vekview: no sound device");
  EXPECT_NE(line, std::string::npos) << silent;
  EXPECT_NE(silent.find("going on without music", line), std::string::npos) << silent;

  tmux.Type("clear; " + run + "--sound=require demo/SHORT.ANS; echo EXIT=$?");
  ASSERT_TRUE(tmux.WaitForText("EXIT=1")) << tmux.Screen();
  const std::string required = tmux.Screen();
  EXPECT_NE(required.find("ERROR: Soundcard can`t be initiated."), std::string::npos) << required;
  EXPECT_EQ(required.find("going on without music"), std::string::npos) << required;
}

bool HaveStrace() {
  return std::system("command -v strace >/dev/null 2>&1") == 0;
}

// The system calls a process makes in the given time, as strace counts them; -1 when it
// could not count.
double SystemCallsPerSecond(pid_t pid, int seconds) {
  TempTree out;
  const std::string summary = out.Path("calls");
  const std::string command = "timeout -s INT " + std::to_string(seconds) + " strace -c -f -p " +
                              std::to_string(pid) + " -o " + summary + " >/dev/null 2>&1";
  if (std::system(command.c_str()) == -1) return -1;
  // The last line: "100.00  seconds  usecs/call  calls  [errors]  total".
  std::stringstream lines(ReadHostFile(summary));
  std::string line, total;
  while (std::getline(lines, line))
    if (line.find(" total") != std::string::npos) total = line;
  std::stringstream fields(total);
  std::string percent, time_s, per_call, calls;
  if (!(fields >> percent >> time_s >> per_call >> calls)) return -1;
  return std::atof(calls.c_str()) / seconds;
}

// With nothing moving and no key coming, the program sleeps until the next frame start
// or a key: about 70 system calls a second (it made 1,500 and more, the start menu many
// thousands). The bound leaves room for a loaded machine; bench/rest_syscalls.sh measures.
TEST_P(TerminalTmux, AtRestFewSystemCallsAreMade) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  struct {
    const char* what;
    std::string ini;
    std::string args;
    std::string shown;  // on the screen once the program rests
  } kCases[] = {
      {"the view of tall art, its scroll loop at rest", kIni, "ART.ANS", "TERMINAL ART TOP"},
      {"the start menu", "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\n", "",
       "Please choose here and now your directory to start:"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Tmux tmux(100, 30);
    ArtRun run(c.ini, c.args);
    tmux.Type("sh " + run.script + "; echo EXIT=$?");
    ASSERT_TRUE(tmux.WaitForText(c.shown)) << tmux.Screen();
    // The fade-in, and for the art its intro run down and back up.
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    ASSERT_TRUE(tmux.WaitForText(c.shown)) << tmux.Screen();
    const double calls = SystemCallsPerSecond(run.Pid(), 2);
    ASSERT_GE(calls, 0) << "strace could not count";
    RecordProperty("calls_per_second", std::to_string(calls));
    EXPECT_LE(calls, 400) << "system calls a second at rest";
    std::printf("%s: %.0f system calls a second\n", c.what, calls);
  }
}

TEST_P(TerminalTmux, TooSmallAtStartEndsWithOneLine) {
  Tmux tmux(70, 20);
  ArtRun run;
  tmux.Type("sh " + run.script + "; echo EXIT=$?");
  ASSERT_TRUE(tmux.WaitForText("EXIT=13")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("vekview: the terminal is 70 x 20, smaller than the 80 x 25"),
            std::string::npos)
      << tmux.Screen();
  ExpectRestored(tmux, run);
}

}  // namespace

namespace {

// What make run starts: the program in data/, browsing the demo collection, as a person
// uses it: the start menu, the picker, a tall piece scrolled, back, and out to the shell.
TEST_P(TerminalTmux, DemoCollectionBrowsedFromTheStartMenuToTheCredits) {
  Tmux tmux(100, 30);
  tmux.Type(std::string("cd ") + VEK_SOURCE_DIR + "/data && " + VEK_BINARY +
            " --display=terminal --sound=try " + graphics_option + " demo/; echo EXIT=$?");
  ASSERT_TRUE(tmux.WaitForText("Please choose here and now your directory to start:"))
      << tmux.Screen();
  EXPECT_TRUE(tmux.WaitForText("(\u03c6) Current directory"));
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("DEEPSEA.ANS     Into the deep")) << tmux.Screen();
  // "..", MORE, UPLOAD, then the tall piece.
  tmux.Keys("Down Down Down");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  tmux.Keys("Enter");
  auto art_top = [](const std::string& s) {
    return s.find("into the deep \xe2\x94\x80") != std::string::npos;
  };
  ASSERT_TRUE(tmux.WaitFor(art_top)) << tmux.Screen();
  // The intro run goes down the 190 rows and back up before the user has the view.
  ASSERT_TRUE(tmux.WaitFor([&](const std::string& s) { return !art_top(s); }, 30000));
  ASSERT_TRUE(tmux.WaitFor(art_top, 60000)) << tmux.Screen();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux.Keys("PageDown");
  EXPECT_TRUE(tmux.WaitFor([&](const std::string& s) { return !art_top(s); }))
      << "PgDn scrolls the view\n"
      << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("filename..")) << tmux.Screen();
  EXPECT_TRUE(tmux.WaitForText("DEEPSEA.ANS")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.Screen();
  EXPECT_EQ(tmux.Flag("alternate_on"), "0");
  const std::string screen = tmux.Screen();
  const size_t credits = screen.find("visit our official homepage at ->");
  const size_t exit_line = screen.find("EXIT=0");
  EXPECT_NE(credits, std::string::npos) << screen;
  EXPECT_LT(credits, exit_line) << screen;
  EXPECT_NE(screen.find("[Vek] VIEW v1.1"), std::string::npos) << screen;
}

}  // namespace
