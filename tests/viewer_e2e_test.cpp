// The viewer end to end: the real binary in headless mode shows one art file named on the
// command line, and its frame log tells every position the display showed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos_test_tree.h"
#include "e2e_util.h"

namespace {

constexpr double kFrame_ms = 1000.0 / 70.086;

struct Frame {
  double t_ms = 0;
  int pos = 0;  // start_address / 80 * 16 + preset_row_scan
  bool dac_changed = false;
};

struct ToneLine {
  double t_ms = 0;
  int hz = 0;
  double ms = 0;
};

struct ViewRun {
  int exit_code = -1;
  std::vector<Frame> frames;
  std::vector<ToneLine> tones;
  std::vector<std::string> rows;  // the final screen, trailing blanks removed
  std::string dump;
  std::string err;  // standard error
};

double NumberAfter(const std::string& line, const std::string& key) {
  size_t at = line.find("\"" + key + "\": ");
  if (at == std::string::npos) return -1;
  return std::strtod(line.c_str() + at + key.size() + 4, nullptr);
}

// Scripts that end with Escape pause after it: the run ends with 125 at the first look
// for a key once the script is used up, and the viewer looks once more before it returns.
class ViewerE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("VekVIEW.EXB", "");
    // The edge sounds are on in the settings, but a view named on the command line does
    // not read them: its bounces give the plain clicks only.
    tree_.Write("VekVIEW.INI",
                "[SOUND]\r\nSOUNDCARD=8\r\n[SCROLLVIEW]\r\nTOPSOUND=ON\r\nBOTTOMSOUND=ON\r\n");
  }

  ViewRun View(const std::string& art, const std::string& keys, const std::string& binary = {},
               unsigned time_limit_s = 0) {
    RunSetup setup;
    setup.binary = binary;
    setup.time_limit_s = time_limit_s;
    setup.cwd = tree_.root();
    setup.drives = "C=" + tree_.root();
    setup.keys = keys;
    setup.args = {art};
    RunResult result = RunVekview(setup);
    ViewRun run;
    run.exit_code = result.exit_code;
    run.err = result.err;
    for (const std::string& line : result.frames) {
      if (line.find("\"tone_hz\"") != std::string::npos) {
        run.tones.push_back({NumberAfter(line, "t_ms"),
                             static_cast<int>(NumberAfter(line, "tone_hz")),
                             NumberAfter(line, "tone_ms")});
      } else {
        int start = static_cast<int>(NumberAfter(line, "start_address"));
        int row_scan = static_cast<int>(NumberAfter(line, "preset_row_scan"));
        run.frames.push_back({NumberAfter(line, "t_ms"), start / 80 * 16 + row_scan,
                              line.find("\"dac_changed\": true") != std::string::npos});
      }
    }
    for (const std::string& row : result.screen) run.rows.push_back(Trimmed(row));
    run.dump = result.json;
    return run;
  }

  TempTree tree_;
};

std::string CrLfLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// Positions from the first move away from the top on.
std::vector<int> Positions(const ViewRun& run) {
  std::vector<int> positions;
  for (const Frame& f : run.frames)
    if (!positions.empty() || f.pos != 0) positions.push_back(f.pos);
  return positions;
}

std::vector<int> Range(int from, int to, int step) {
  std::vector<int> values;
  for (int v = from; step > 0 ? v <= to : v >= to; v += step) values.push_back(v);
  return values;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

bool ConsecutiveFrames(const ViewRun& run, size_t first, size_t last) {
  for (size_t i = first + 1; i <= last; ++i)
    if (std::fabs(run.frames[i].t_ms - run.frames[i - 1].t_ms - kFrame_ms) > 0.01) return false;
  return true;
}

std::string TonesText(const ViewRun& run) {
  std::string text;
  for (const ToneLine& t : run.tones)
    text += std::to_string(t.hz) + "/" + std::to_string(static_cast<int>(t.ms)) + " ";
  return text;
}

size_t IndexOfFirst(const ViewRun& run, int pos, size_t from = 0) {
  for (size_t i = from; i < run.frames.size(); ++i)
    if (run.frames[i].pos == pos) return i;
  return run.frames.size();
}

TEST_F(ViewerE2E, IntroRunsDownByRowsAndBackByTwoThenRestsAtOne) {
  tree_.Write("TALL.ANS", CrLfLines(59));  // 60 rows, BottomPos_px 560
  ViewRun run = View("TALL.ANS", "wait=5000,Esc,wait=1000");
  EXPECT_EQ(run.exit_code, 0);
  // Down one text row per frame, back up two per frame from row 34, the top at 1, and 0
  // once Escape has ended the view.
  std::vector<int> expected = Concat(Range(16, 560, 16), Range(528, 16, -32));
  expected.push_back(1);
  expected.push_back(0);
  EXPECT_EQ(Positions(run), expected);
  size_t first = IndexOfFirst(run, 16);
  ASSERT_LT(first + expected.size(), run.frames.size() + 1);
  // One frame per row, except that the bottom row shows for two frames: the last of the
  // way down and the first of the way back.
  const size_t bottom = first + 34;
  EXPECT_EQ(run.frames[bottom].pos, 560);
  EXPECT_TRUE(ConsecutiveFrames(run, first, bottom));
  EXPECT_NEAR(run.frames[bottom + 1].t_ms - run.frames[bottom].t_ms, 2 * kFrame_ms, 0.01);
  EXPECT_TRUE(ConsecutiveFrames(run, bottom + 1, first + expected.size() - 2));
  // The fade brings the colours in over 32 steps of 25 ms before anything moves.
  int fade_frames = 0;
  for (const Frame& f : run.frames) {
    if (!f.dac_changed) continue;
    ++fade_frames;
    EXPECT_LT(f.t_ms, 800 + kFrame_ms);
  }
  EXPECT_GE(fade_frames, 30);
  EXPECT_GT(run.frames[first].t_ms, 800);
  EXPECT_EQ(TonesText(run), "");

  // A key during the way back puts the view on the top at once.
  run = View("TALL.ANS", "wait=1400,Esc,wait=1000");
  EXPECT_EQ(run.exit_code, 0);
  std::vector<int> positions = Positions(run);
  ASSERT_GE(positions.size(), 3u);
  EXPECT_EQ(std::vector<int>(positions.end() - 2, positions.end()), (std::vector<int>{1, 0}));
  positions.resize(positions.size() - 2);
  ASSERT_GT(positions.size(), 35u);
  EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + 35), Range(16, 560, 16));
  std::vector<int> back(positions.begin() + 35, positions.end());
  EXPECT_EQ(back, Range(528, back.back(), -32));
  EXPECT_GT(back.back(), 16);
}

TEST_F(ViewerE2E, EndRestsAtTheBottomAndHomeAtOne) {
  tree_.Write("TALL.ANS", CrLfLines(59));
  ViewRun run = View("TALL.ANS", "wait=5000,End,wait=500");
  EXPECT_EQ(run.exit_code, 125);
  ASSERT_FALSE(run.frames.empty());
  EXPECT_EQ(run.frames.back().pos, 560);
  EXPECT_NE(run.dump.find("\"start_address\": 2800,"), std::string::npos);
  std::vector<std::string>& rows = run.rows;
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "line 36");
  EXPECT_EQ(rows[23], "line 59");
  // Default colours back after the fade: blue is (0, 0, 42).
  EXPECT_NE(run.dump.find("\"palette\": [[0, 0, 0], [0, 0, 42],"), std::string::npos);

  run = View("TALL.ANS", "wait=5000,End,wait=500,Home,wait=500");
  EXPECT_EQ(run.exit_code, 125);
  std::vector<int> positions = Positions(run);
  ASSERT_GE(positions.size(), 3u);
  EXPECT_EQ(std::vector<int>(positions.end() - 3, positions.end()), (std::vector<int>{1, 560, 1}));
  EXPECT_NE(run.dump.find("\"start_address\": 0,"), std::string::npos);
  EXPECT_NE(run.dump.find("\"preset_row_scan\": 1,"), std::string::npos);
}

TEST_F(ViewerE2E, PgDnTwiceGivesSpeed26DecayingEveryThirdFrame) {
  tree_.Write("TALL.ANS", CrLfLines(300));  // 201 rows, BottomPos_px 2816
  ViewRun run = View("TALL.ANS", "wait=6000,PgDn,PgDn,wait=3000");
  EXPECT_EQ(run.exit_code, 125);
  // The scroll loop's first frame shows position 1; its steps count from there, and the
  // step that ends frame m decays the speed when m is a multiple of 3.
  size_t loop_start = IndexOfFirst(run, 1);
  ASSERT_LT(loop_start + 2, run.frames.size());
  auto StepOf = [&](size_t i) {
    return std::lround((run.frames[i].t_ms - run.frames[loop_start].t_ms) / kFrame_ms);
  };
  size_t first = loop_start + 1;
  EXPECT_EQ(run.frames[first].pos - run.frames[loop_start].pos, 13);
  int speed = 13 - (StepOf(first) % 3 == 0 ? 1 : 0) + 13;
  EXPECT_EQ(speed, StepOf(first) % 3 == 0 ? 25 : 26);
  size_t i = first + 1;
  for (; i < run.frames.size() && speed > 0; ++i) {
    ASSERT_EQ(StepOf(i), StepOf(i - 1) + 1) << "frame " << i << " is not the next frame";
    EXPECT_EQ(run.frames[i].pos - run.frames[i - 1].pos, speed) << "frame " << i;
    if (StepOf(i) % 3 == 0) --speed;
  }
  EXPECT_EQ(speed, 0);
  EXPECT_EQ(i, run.frames.size());  // the view rests; nothing more is shown
  EXPECT_EQ(TonesText(run), "");
}

TEST_F(ViewerE2E, BouncesOffBothEndsWithTheirClicks) {
  tree_.Write("ART.ANS", CrLfLines(29));  // 30 rows, BottomPos_px 80
  ViewRun run = View("ART.ANS", "wait=3000,PgDn,PgDn,wait=3000");
  EXPECT_EQ(run.exit_code, 125);
  ASSERT_GE(run.tones.size(), 2u);
  // With the edge sounds off, only the 2 ms clicks: 1200 Hz at the bottom, 200 Hz at the top.
  EXPECT_EQ(TonesText(run).substr(0, 13), "1200/2 200/2 ");
  for (const ToneLine& tone : run.tones) {
    EXPECT_TRUE(tone.hz == 1200 || tone.hz == 200) << tone.hz;
    // The frame after each click shows the end it bounced off.
    size_t next = 0;
    while (next < run.frames.size() && run.frames[next].t_ms < tone.t_ms) ++next;
    ASSERT_LT(next, run.frames.size());
    EXPECT_EQ(run.frames[next].pos, tone.hz == 1200 ? 80 : 1) << tone.t_ms;
  }
  int highest = 0;
  for (const Frame& f : run.frames) highest = std::max(highest, f.pos);
  EXPECT_EQ(highest, 80);
}

TEST_F(ViewerE2E, RowCount26BouncesOffBothEndsInOneFrame) {
  tree_.Write("ART.ANS", CrLfLines(25));  // 26 rows, BottomPos_px 16
  ViewRun run = View("ART.ANS", "wait=3000,PgDn,wait=2000");
  EXPECT_EQ(run.exit_code, 125);
  // PgDn: 14, then past 16 so the bottom bounces, and at 16 the top bounces at once.
  std::vector<int> positions = Positions(run);
  ASSERT_GE(positions.size(), 4u);
  EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + 4),
            (std::vector<int>{16, 1, 14, 1}));
  ASSERT_GE(run.tones.size(), 2u);
  EXPECT_EQ(run.tones[0].hz, 1200);
  EXPECT_EQ(run.tones[1].hz, 200);
  EXPECT_NEAR(run.tones[1].t_ms - run.tones[0].t_ms, 2, 0.01);  // one after the other
  for (const Frame& f : run.frames) EXPECT_LE(f.pos, 16);

  run = View("ART.ANS", "wait=3000,End,wait=500");
  EXPECT_EQ(run.frames.back().pos, 16);
  EXPECT_EQ(TonesText(run), "");
}

TEST_F(ViewerE2E, ShowsAtMost200CrLfLines) {
  tree_.Write("TALL.ANS", CrLfLines(300));
  ViewRun run = View("TALL.ANS", "wait=9000,End,wait=500");
  EXPECT_EQ(run.exit_code, 125);
  int highest = 0;
  for (const Frame& f : run.frames) highest = std::max(highest, f.pos);
  EXPECT_EQ(highest, 2816);
  EXPECT_EQ(run.frames.back().pos, 2816);
  std::vector<std::string>& rows = run.rows;
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[23], "line 200");
  EXPECT_EQ(rows[24], "");
}

TEST_F(ViewerE2E, LfOnlyLinesStepDownWithoutReturningToColumnOne) {
  std::string art;
  for (int i = 0; i < 30; ++i) art += "ab\n";
  tree_.Write("LF.ANS", art);  // 30 line feeds: 31 rows, BottomPos_px 96
  ViewRun run = View("LF.ANS", "wait=3000");
  EXPECT_EQ(run.exit_code, 125);
  int highest = 0;
  for (const Frame& f : run.frames) highest = std::max(highest, f.pos);
  EXPECT_EQ(highest, 96);
  std::vector<std::string>& rows = run.rows;
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "ab");
  EXPECT_EQ(rows[1], "  ab");
  EXPECT_EQ(rows[2], "    ab");
}

TEST_F(ViewerE2E, EscapeDuringTheIntroRunEndsAfterOneFrame) {
  tree_.Write("TALL.ANS", CrLfLines(300));
  ViewRun run = View("TALL.ANS", "wait=1200,Esc,wait=1000");
  EXPECT_EQ(run.exit_code, 0);
  std::vector<int> positions = Positions(run);
  ASSERT_GE(positions.size(), 3u);
  EXPECT_EQ(positions.back(), 0);
  positions.pop_back();
  // No back run: straight down to where the key came, that row once more, then the top.
  EXPECT_EQ(positions, Range(16, positions.back(), 16));
  EXPECT_GT(positions.back(), 160);
  EXPECT_LT(positions.back(), 2816);
  EXPECT_TRUE(ConsecutiveFrames(run, IndexOfFirst(run, 16), run.frames.size() - 1));
}

TEST_F(ViewerE2E, ShortArtWaitsForEscape) {
  tree_.Write("SHORT.ANS", CrLfLines(10));
  ViewRun run = View("SHORT.ANS", "wait=2000,x,wait=500,Enter,wait=500");
  EXPECT_EQ(run.exit_code, 125);  // other keys do not end the view
  std::vector<std::string>& rows = run.rows;
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "line 1");
  EXPECT_EQ(rows[9], "line 10");
  for (const Frame& f : run.frames) EXPECT_EQ(f.pos, 0);

  EXPECT_EQ(View("SHORT.ANS", "wait=2000,x,wait=500,Esc,wait=1000").exit_code, 0);
  // A key that is already waiting when the fade ends is dropped, so it cannot end the view.
  EXPECT_EQ(View("SHORT.ANS", "Esc").exit_code, 125);
}

TEST_F(ViewerE2E, UnreadableFileShowsNothingAndWaitsForEscape) {
  tree_.Write("LOCKED.ANS", CrLfLines(100));
  chmod(tree_.Path("LOCKED.ANS").c_str(), 0);
  tree_.Link("LOCKED.ANS", "LINK.ANS");
  chmod(tree_.root().c_str(), 0755);
  TempTree bin_dir;
  const std::string binary = BinaryOpenToAll(bin_dir);
  AsOrdinaryUser user;  // root would read it all the same
  ViewRun run = View("LOCKED.ANS", "wait=2000", binary);
  EXPECT_EQ(run.exit_code, 125);
  for (const Frame& f : run.frames) EXPECT_EQ(f.pos, 0);
  std::vector<std::string>& rows = run.rows;
  ASSERT_EQ(rows.size(), 25u);
  for (const std::string& row : rows) EXPECT_EQ(row, "");
  // The view is as the program showed it; why, is said once the run is over.
  const std::string note = "vekview: warning: cannot read the art file " +
                           tree_.Path("LOCKED.ANS") + " (access denied): its view stayed empty\n";
  EXPECT_EQ(run.err, note);
  ViewRun ended = View("LOCKED.ANS", "wait=2000,Esc,wait=1000", binary);
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(ended.err, note);
  // A link to it: the same, named by the link.
  ViewRun linked = View("LINK.ANS", "wait=2000,Esc,wait=1000", binary);
  EXPECT_EQ(linked.exit_code, 0);
  EXPECT_EQ(linked.err, "vekview: warning: cannot read the art file " + tree_.Path("LINK.ANS") +
                            " (access denied): its view stayed empty\n");
}

TEST_F(ViewerE2E, BinaryFileStaysInsideTheDisplayMemory) {
  // Every byte but Ctrl-Z, in a fixed pseudo-random order, so the text does not end early.
  std::string data;
  uint32_t seed = 12345;
  while (data.size() < 20000) {
    seed = seed * 1103515245u + 12345u;
    char ch = static_cast<char>(seed >> 16);
    if (ch != 0x1A) data += ch;
  }
  tree_.Write("BINARY.ANS", data);
  ViewRun run = View("BINARY.ANS", "wait=20000,End,wait=500,PgUp,wait=500,Esc,wait=1000");
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_FALSE(run.frames.empty());
  for (const Frame& f : run.frames) {
    EXPECT_GE(f.pos, 0);
    EXPECT_LE(f.pos, 2864);
  }
}

TEST_F(ViewerE2E, AHugeFileIsReadOnlyInPart) {
  // 20 GB of which nothing lies on the disk: TABs take the column past the edge, so the
  // NULs of the hole add no row and the row limit never comes. Read through, it would keep
  // the view from starting for gigabytes; the first 16 MB show at once. The time limit
  // only ends a run that would hang the suite.
  const std::string path = tree_.Path("HUGE.ANS");
  tree_.Write("HUGE.ANS", std::string(11, '\t'));
  if (truncate(path.c_str(), 20LL << 30) != 0) GTEST_SKIP() << "no room for a sparse file";
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  if (st.st_blocks * 512 > (1LL << 20)) GTEST_SKIP() << "the filesystem has no sparse files";

  ViewRun run = View("HUGE.ANS", "wait=2000,Esc,wait=1000", {}, 120);
  EXPECT_EQ(run.exit_code, 0) << "128 + 14: the run was still reading at the time limit";
  // One row of art: short art, shown unscrolled until Escape.
  ASSERT_FALSE(run.frames.empty());
  for (const Frame& f : run.frames) EXPECT_EQ(f.pos, 0);
  ASSERT_EQ(run.rows.size(), 25u);
  for (const std::string& row : run.rows) EXPECT_EQ(row, "");
}

TEST_F(ViewerE2E, EscapeSequencesAloneAreShortArt) {
  tree_.Write("CODES.ANS", "\x1b[0;1;33;44m\x1b[s\x1b[10C\x1b[u\x1b[K\x1b[2J\x1b[0m\x1b[5;5H");
  ViewRun run = View("CODES.ANS", "wait=3000");
  EXPECT_EQ(run.exit_code, 125);
  for (const Frame& f : run.frames) EXPECT_EQ(f.pos, 0);
  EXPECT_EQ(View("CODES.ANS", "wait=3000,Esc,wait=1000").exit_code, 0);
}

}  // namespace

namespace {

// Keys typed ahead while the program is busy fill the 15-key buffer and the rest are lost,
// so a burst of presses cannot keep the view busy long after the last key.
TEST_F(ViewerE2E, TypedAheadKeysAreBoundedByTheKeyboardBuffer) {
  tree_.Write("TALL.ANS", CrLfLines(300));
  std::string keys = "wait=3000";
  for (int i = 0; i < 300; ++i) keys += ",PgDn";
  keys += ",wait=50,Esc,wait=100";
  ViewRun run = View("TALL.ANS", keys);
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_FALSE(run.frames.empty());
  // The Escape arrives at 3050 ms behind at most 15 keys taken one a frame.
  EXPECT_LT(run.frames.back().t_ms, 3050 + 20 * kFrame_ms);
}

// The bell's tone lasts 75 ms, over several frames; its line stands before theirs.
TEST_F(ViewerE2E, FrameLogLinesStandInTimeOrderWithTones) {
  std::string art;
  for (int i = 0; i < 6; ++i) art += "ring " + std::to_string(i) + "\a\r\n";
  tree_.Write("BELL.ANS", art);
  ViewRun run = View("BELL.ANS", "wait=2000,Esc,wait=100");
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.tones.size(), 6u);
  RunSetup setup;
  setup.cwd = tree_.root();
  setup.drives = "C=" + tree_.root();
  setup.keys = "wait=2000,Esc,wait=100";
  setup.args = {"BELL.ANS"};
  RunResult result = RunVekview(setup);
  double last_ms = -1;
  for (const std::string& line : result.frames) {
    const double t_ms = NumberAfter(line, "t_ms");
    EXPECT_GE(t_ms, last_ms) << line;
    last_ms = t_ms;
  }
}

// A snap puts the screen of its moment into the dump, which still records the exit code
// the run ends with.
TEST_F(ViewerE2E, SnapKeepsTheArtAndTheExitCode) {
  tree_.Write("SHORT.ANS", CrLfLines(10));
  ViewRun run = View("SHORT.ANS", "wait=2000,snap,Esc,wait=100");
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.rows.size(), 25u);
  EXPECT_EQ(run.rows[0], "line 1");
  EXPECT_EQ(run.rows[9], "line 10");
  EXPECT_NE(run.dump.find("\"exit_code\": 0"), std::string::npos);
  // Without it, the last screen is the one the video mode set left: blank.
  ViewRun plain = View("SHORT.ANS", "wait=2000,Esc,wait=100");
  EXPECT_EQ(plain.rows[0], "");
}

}  // namespace
