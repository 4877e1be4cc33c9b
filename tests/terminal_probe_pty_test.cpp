// The question the terminal front end asks at start (what can you draw?) against a
// pseudo-terminal of our own that answers as a terminal would: late, hostile or with
// replies nobody asked for. The program must choose the picture the answer names, and
// nothing in an answer may freeze it or reach it as keys.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e_util.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kAttributesRequest[] = "\x1b[c";
constexpr char kKittyTransmission[] = "\x1b_Ga=t,f=100";
constexpr char kSixelStart[] = "\x1bP0;1;0q";

// The real binary on a pseudo-terminal whose other side is this test: it reads what the
// program writes, and once the program has asked its question (the device attributes
// request ends it) it writes the replies given, reply_delay_ms later.
class ProbedRun {
 public:
  ProbedRun(const std::string& term, const std::string& replies, int reply_delay_ms,
            winsize size = {25, 80, 0, 0})
      : replies_(replies), reply_delay_(std::chrono::milliseconds(reply_delay_ms)) {
    tree_.Write("VekVIEW.EXB", "");
    tree_.Write("VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n");
    std::string art;
    for (int row = 1; row <= 40; ++row)
      art += "\x1b[" + std::to_string(31 + row % 7) + "mPROBE ROW " + std::to_string(row) + "\r\n";
    tree_.Write("ART.ANS", art);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(tree_.root().c_str()) != 0) _exit(101);
      setenv("TERM", term.c_str(), 1);
      unsetenv("TMUX");
      setenv("VEKVIEW_DRIVES", ("C=" + tree_.root()).c_str(), 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      execl(VEK_BINARY, VEK_BINARY, "--display=terminal", "--graphics=auto", "--no-sound",
            ("--frames=" + tree_.Path("frames.jsonl")).c_str(), "ART.ANS",
            static_cast<char*>(nullptr));
      _exit(102);
    }
  }
  ~ProbedRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool started() const { return pid_ > 0; }
  const std::string& output() const { return output_; }
  // True once the program has ended (its status and peak memory are then kept).
  bool Ended() {
    if (!ended_ && wait4(pid_, &status_, WNOHANG, &usage_) == pid_) ended_ = true;
    return ended_;
  }

  // Takes what the program writes and answers its question, until ready(output) holds or
  // timeout_ms pass; false on the timeout.
  template <typename Ready>
  bool PumpUntil(Ready ready, int timeout_ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!ready(output_)) {
      if (Clock::now() >= until || !Pump()) return ready(output_);
    }
    return true;
  }
  // Takes what the program writes for ms.
  void PumpFor(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until && Pump()) {
    }
  }

  void Type(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "cannot type";
  }

  // Waits up to timeout_ms for the program to end, taking its output meanwhile; its
  // status and the peak memory it used.
  bool WaitForEnd(int timeout_ms, int* status, long* max_rss_kb) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!Ended() && Clock::now() < until) Pump();
    *status = status_;
    *max_rss_kb = usage_.ru_maxrss;
    return ended_;
  }

 private:
  // One round: what has arrived is taken, the replies go out when due. False once the
  // program has closed its side.
  bool Pump() {
    if (!asked_ && output_.find(kAttributesRequest) != std::string::npos) {
      asked_ = true;
      asked_at_ = Clock::now();
    }
    if (asked_ && !answered_ && Clock::now() >= asked_at_ + reply_delay_) {
      answered_ = true;
      Type(replies_);
    }
    pollfd in = {master_, POLLIN, 0};
    if (poll(&in, 1, 10) <= 0) return true;
    char buf[65536];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return false;
    }
    output_.append(buf, static_cast<size_t>(n));
    return true;
  }

  TempTree tree_;
  std::string replies_;
  Clock::duration reply_delay_;
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
  bool asked_ = false;
  bool answered_ = false;
  Clock::time_point asked_at_;
  bool ended_ = false;
  int status_ = 0;
  rusage usage_ = {};
};

bool Contains(const std::string& text, const char* what) {
  return text.find(what) != std::string::npos;
}

// Escape leaves the art named on the command line; the run ends normally.
void ExpectEscapeEnds(ProbedRun& run) {
  run.Type("\x1b");
  int status = 0;
  long max_rss_kb = 0;
  ASSERT_TRUE(run.WaitForEnd(20000, &status, &max_rss_kb)) << "Escape did not end the run";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TerminalProbe, RepliesThatCome600MsLateStillGiveTheKittyPicture) {
  ProbedRun run("xterm-kitty", "\x1b_Gi=31;OK\x1b\\\x1b[4;400;720t\x1b[?62;c", 600);
  ASSERT_TRUE(run.started());
  EXPECT_TRUE(run.PumpUntil(
      [](const std::string& out) { return Contains(out, kKittyTransmission); }, 15000))
      << "no kitty image was sent";
  EXPECT_FALSE(run.Ended()) << "the late replies ended the run";
  ExpectEscapeEnds(run);
}

TEST(TerminalProbe, ATerminalThatAnswersNothingGetsCells) {
  ProbedRun run("xterm-256color", "", 0);
  ASSERT_TRUE(run.started());
  EXPECT_TRUE(
      run.PumpUntil([](const std::string& out) { return Contains(out, "PROBE ROW 1"); }, 15000));
  EXPECT_FALSE(Contains(run.output(), kKittyTransmission));
  ExpectEscapeEnds(run);
}

TEST(TerminalProbe, AHugeTextAreaIsIgnoredAndEscapeStillWorks) {
  // The pseudo-terminal tells the system no pixel size, and the terminal's own report is
  // no size a terminal can have: the sixel picture is drawn in cells of the adapter's size.
  ProbedRun run("xterm-256color", "\x1b[4;9999999;9999999t\x1b[?62;4c", 0);
  ASSERT_TRUE(run.started());
  EXPECT_TRUE(
      run.PumpUntil([](const std::string& out) { return Contains(out, kSixelStart); }, 15000))
      << "no sixel picture was sent";
  const size_t sixels = run.output().find(kSixelStart);
  if (sixels != std::string::npos) {
    // Raster attributes: square pixels, then the picture's size.
    EXPECT_EQ(run.output().compare(sixels + sizeof kSixelStart - 1, 12, "\"1;1;720;400"), 0)
        << run.output().substr(sixels, 40);
  }
  run.Type("\x1b");
  int status = 0;
  long max_rss_kb = 0;
  ASSERT_TRUE(run.WaitForEnd(20000, &status, &max_rss_kb)) << "Escape did not end the run";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_LT(max_rss_kb, 200 * 1024) << "memory held by the run";
}

TEST(TerminalProbe, AReplyNobodyAskedForIsNoKey) {
  // A status string (DCS) among the replies: were its bytes keys, its ESC would end the
  // view at once.
  ProbedRun run("xterm-256color", "\x1bP1$r0m\x1b\\\x1b[?62;22c", 0);
  ASSERT_TRUE(run.started());
  EXPECT_TRUE(
      run.PumpUntil([](const std::string& out) { return Contains(out, "PROBE ROW 1"); }, 15000));
  run.PumpFor(1500);
  EXPECT_FALSE(run.Ended()) << "the reply's bytes were taken for keys";
  ExpectEscapeEnds(run);
}

}  // namespace
