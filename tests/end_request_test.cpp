// Ends of the run asked for from outside the program's flow (the window closed, a signal,
// the display lost) arrive while the program may be inside an emulated port read: they
// are latched there and acted on at the keyboard's next wait. Each case runs in a child
// process, as the run ends there.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/vga.h"

namespace {

int poll_depth = 0;

// A window that is closed, or whose display goes away, while the program waits for the
// retrace, and a signal that comes meanwhile.
enum class Outside { kWindowClosed, kDisplayLost, kSigterm };

class OutsideDisplay : public Display {
 public:
  explicit OutsideDisplay(Outside what) : what_(what) {}
  void Present(int64_t) override {}
  bool PollInput(int64_t) override {
    ++poll_depth;
    if (!done_) {
      done_ = true;
      if (what_ == Outside::kWindowClosed) ProcessRequestEnd(0);
      if (what_ == Outside::kDisplayLost) ProcessRequestEndAtOnce(129);
      if (what_ == Outside::kSigterm) raise(SIGTERM);
    }
    --poll_depth;
    return false;
  }
  void Close(int exit_code) override { std::fprintf(stderr, "closed with %d\n", exit_code); }

 private:
  Outside what_;
  bool done_ = false;
};

// What the program registers for a closed window: its own end, the music fading out.
void FadeMusicOut(int) {
  std::fprintf(stderr, "fade at poll depth %d\n", poll_depth);
}

// The program in a retrace wait (the status register read until it changes, on the real
// clock, which takes host input while it sleeps), then at its next wait for a key.
[[noreturn]] void WaitForRetraceThenKey(Outside what) {
  ClockUseVirtual(false);
  PowerOn(3);
  SetDisplay(new OutsideDisplay(what));
  ProcessOnEndRequest(FadeMusicOut);
  ProcessCatchEndSignals();
  for (int i = 0; i < 40; ++i) PortIn(kPortInputStatus1);
  std::fprintf(stderr, "port reads done\n");
  KeyPressed();
  std::fprintf(stderr, "the run went on\n");
  std::exit(99);
}

TEST(EndRequestDeathTest, AClosedWindowEndsTheRunAtTheNextKeyWaitNotInsideThePortRead) {
  EXPECT_EXIT(WaitForRetraceThenKey(Outside::kWindowClosed), ::testing::ExitedWithCode(0),
              "^port reads done\nfade at poll depth 0\nclosed with 0\n$");
}

TEST(EndRequestDeathTest, ALostDisplayEndsTheRunAtOnceWithoutTheFade) {
  EXPECT_EXIT(WaitForRetraceThenKey(Outside::kDisplayLost), ::testing::ExitedWithCode(129),
              "^port reads done\nclosed with 129\n$");
}

TEST(EndRequestDeathTest, ASignalEndsTheRunByItselfOnceTheEndHooksHaveRun) {
  EXPECT_EXIT(WaitForRetraceThenKey(Outside::kSigterm), ::testing::KilledBySignal(SIGTERM),
              "^port reads done\nclosed with 143\n$");
}

// A signal that comes while the program ends on its own (the closing animation waits for
// no key) still gives the run its exit code and ends it by the signal.
TEST(EndRequestDeathTest, ASignalDuringTheProgramsOwnEndStillEndsTheRunByIt) {
  EXPECT_EXIT(
      {
        ClockUseVirtual(true);
        PowerOn(3);
        SetDisplay(new OutsideDisplay(Outside::kWindowClosed));
        ProcessCatchEndSignals();
        raise(SIGINT);
        EndProcess(0);
      },
      ::testing::KilledBySignal(SIGINT), "^closed with 130\n$");
}

// A display that says at its close whether the run ends on an error the screen shows, and
// may get a signal while it closes (a window keeping an error screen until a key).
class ClosingDisplay : public Display {
 public:
  explicit ClosingDisplay(bool signal_while_closing) : signal_(signal_while_closing) {}
  void Present(int64_t) override {}
  bool PollInput(int64_t) override { return false; }
  void Close(int exit_code) override {
    std::fprintf(stderr, "closed with %d%s\n", exit_code,
                 ProcessEndsOnError() ? " on an error" : "");
    if (signal_) raise(SIGTERM);
    if (signal_) std::fprintf(stderr, "caught %d\n", ProcessEndSignalCaught());
  }

 private:
  bool signal_;
};

[[noreturn]] void EndWith(bool on_error, bool signal_while_closing, bool lost_display_first) {
  ClockUseVirtual(true);
  PowerOn(3);
  SetDisplay(new ClosingDisplay(signal_while_closing));
  ProcessCatchEndSignals();
  if (lost_display_first) ProcessRequestEndAtOnce(129);
  if (on_error) EndProcessOnError(3);
  EndProcess(0);
}

TEST(EndRequestDeathTest, AnErrorEndIsToldToTheDisplayAndANormalEndIsNot) {
  EXPECT_EXIT(EndWith(true, false, false), ::testing::ExitedWithCode(3),
              "^closed with 3 on an error\n$");
  EXPECT_EXIT(EndWith(false, false, false), ::testing::ExitedWithCode(0), "^closed with 0\n$");
  // The display gone before it: the run ends at once, with nothing to keep on a screen.
  EXPECT_EXIT(EndWith(true, false, true), ::testing::ExitedWithCode(129), "^closed with 129\n$");
}

// The outputs were written with the error's exit code; a signal while the display still
// shows the error ends the run by itself, so a shell loop stops at Ctrl-C.
TEST(EndRequestDeathTest, ASignalWhileTheDisplayClosesEndsTheRunByIt) {
  EXPECT_EXIT(EndWith(true, true, false), ::testing::KilledBySignal(SIGTERM),
              "^closed with 3 on an error\ncaught 1\n$");
}

}  // namespace
