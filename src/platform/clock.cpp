#include "platform/clock.h"

#include <time.h>

#include <vector>

namespace {

bool virtual_clock = true;
int64_t virtual_now_us = 0;
timespec real_start = {};
// The real clock: the time it has run ahead to, which it shows until the host's time
// passes it.
int64_t ahead_us = 0;
// The real clock: host time of the last look at host input, if it has looked.
bool input_looked = false;
int64_t input_looked_us = 0;
int64_t wait_count = 0;

FrameTimeline frame_timeline = nullptr;
std::vector<FrameHook> frame_hooks;
InputWaiter input_waiter = nullptr;
// The next frame whose start has not been passed.
int64_t next_frame = 1;

constexpr int64_t kNever = INT64_MAX;
// Input the host was asked for this recently is not asked for again by a poll.
constexpr int64_t kInputFresh_us = 1000;

int64_t RealNowUs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - real_start.tv_sec) * 1000000 + (now.tv_nsec - real_start.tv_nsec) / 1000;
}

int64_t NextFrameStartUs() {
  return frame_timeline != nullptr ? frame_timeline(next_frame) : kNever;
}

void RunFrameHooks(int64_t frame_start_us) {
  for (FrameHook hook : frame_hooks) hook(frame_start_us);
}

// Runs the frame starts that have come by now. The virtual clock steps through every one
// of them; the real clock runs only the latest.
void PassFrameStarts(int64_t now_us) {
  if (virtual_clock) {
    while (NextFrameStartUs() <= now_us) {
      virtual_now_us = NextFrameStartUs();
      ++next_frame;
      RunFrameHooks(virtual_now_us);
    }
    if (now_us > virtual_now_us) virtual_now_us = now_us;
  } else {
    if (NextFrameStartUs() > now_us) return;
    while (frame_timeline(next_frame + 1) <= now_us) ++next_frame;
    const int64_t latest_us = frame_timeline(next_frame);
    ++next_frame;
    RunFrameHooks(latest_us);
  }
}

// Sleeps until the host's time reaches the deadline, unless it has already.
void HostSleepUntil(int64_t deadline_us) {
  if (RealNowUs() >= deadline_us) return;
  int64_t abs_ns = real_start.tv_sec * 1000000000LL + real_start.tv_nsec + deadline_us * 1000;
  timespec until{static_cast<time_t>(abs_ns / 1000000000LL),
                 static_cast<long>(abs_ns % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
  }
}

bool WaitInput(int64_t timeout_us) {
  return input_waiter != nullptr && input_waiter(timeout_us);
}

// The real clock's look at host input, for at most timeout_us of host time.
bool LookAtInput(int64_t timeout_us) {
  const bool arrived = WaitInput(timeout_us > 0 ? timeout_us : 0);
  input_looked = true;
  input_looked_us = RealNowUs();
  return arrived;
}

// The real clock's first wait: nothing has been shown yet, and what the program has drawn
// is its first picture. The first frame starts now rather than at its place in the
// timeline; the clock runs ahead to it, and the frames after it come at their times.
void StartFirstFrame() {
  ++wait_count;
  if (virtual_clock || next_frame != 1 || frame_timeline == nullptr) return;
  const int64_t first_us = frame_timeline(1);
  if (first_us > ahead_us) ahead_us = first_us;
}

// The real clock's sleep: the host sleeps (taking input as it arrives) until the clock
// reaches the deadline.
void RealSleepUntil(int64_t deadline_us) {
  // Host input is taken while the time passes, so keys reach the keyboard buffer when
  // they arrive, also during a delay or a fade.
  for (;;) {
    const int64_t now = ClockNowUs();
    PassFrameStarts(now);
    if (now >= deadline_us) return;
    const int64_t next = NextFrameStartUs();
    const int64_t until = next < deadline_us ? next : deadline_us;
    // A waiter that returns early without input (no display to wait on) must not turn
    // the wait into a busy loop: the rest of the time is slept.
    if (input_waiter == nullptr || !LookAtInput(until - RealNowUs())) HostSleepUntil(until);
  }
}

}  // namespace

void ClockUseVirtual(bool use_virtual) {
  virtual_clock = use_virtual;
  virtual_now_us = 0;
  ahead_us = 0;
  input_looked = false;
  next_frame = 1;
  clock_gettime(CLOCK_MONOTONIC, &real_start);
}

bool ClockIsVirtual() {
  return virtual_clock;
}

int64_t ClockNowUs() {
  if (virtual_clock) return virtual_now_us;
  const int64_t real_us = RealNowUs();
  return real_us > ahead_us ? real_us : ahead_us;
}

void ClockSetFrameTimeline(FrameTimeline frame_start_us) {
  frame_timeline = frame_start_us;
}

void ClockOnFrameStart(FrameHook hook) {
  frame_hooks.push_back(hook);
}

void ClockSetInputWaiter(InputWaiter wait) {
  input_waiter = wait;
}

int64_t ClockNextFrameStartUs() {
  return NextFrameStartUs();
}

int64_t ClockWaitCount() {
  return wait_count;
}

void ClockSleepUntilUs(int64_t deadline_us) {
  StartFirstFrame();
  if (virtual_clock) {
    if (deadline_us > virtual_now_us) PassFrameStarts(deadline_us);
    return;
  }
  RealSleepUntil(deadline_us);
}

void ClockSleepUs(int64_t duration_us) {
  if (duration_us <= 0) {
    StartFirstFrame();
    PassFrameStarts(ClockNowUs());
    return;
  }
  ClockSleepUntilUs(ClockNowUs() + duration_us);
}

void ClockPassUntilUs(int64_t deadline_us) {
  if (virtual_clock) {
    ClockSleepUntilUs(deadline_us);
    return;
  }
  StartFirstFrame();
  if (deadline_us - RealNowUs() > kClockMaxLead_us) {
    RealSleepUntil(deadline_us);
    return;
  }
  if (deadline_us > ahead_us) ahead_us = deadline_us;
  PassFrameStarts(ClockNowUs());
}

bool ClockPollInput() {
  if (!virtual_clock && input_waiter != nullptr) {
    if (input_looked && RealNowUs() - input_looked_us < kInputFresh_us) return false;
    return LookAtInput(0);
  }
  return WaitInput(0);
}

bool ClockWaitInputUntilUs(int64_t deadline_us) {
  if (virtual_clock || input_waiter == nullptr) {
    if (WaitInput(0)) return true;
    ClockSleepUntilUs(deadline_us);
    return WaitInput(0);
  }
  StartFirstFrame();
  for (;;) {
    const int64_t now = ClockNowUs();
    PassFrameStarts(now);
    if (now >= deadline_us) return ClockPollInput();
    const int64_t next = NextFrameStartUs();
    const int64_t until = next < deadline_us ? next : deadline_us;
    if (LookAtInput(until - RealNowUs())) return true;
    HostSleepUntil(until);
  }
}
