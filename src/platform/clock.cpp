#include "platform/clock.h"

#include <time.h>

#include "platform/display.h"

namespace {

bool virtual_clock = true;
int64_t virtual_now_us = 0;
timespec real_start = {};
// The next frame whose start (the end of the retrace before it) has not been presented.
int64_t next_frame = 1;

int64_t RealNowUs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - real_start.tv_sec) * 1000000 + (now.tv_nsec - real_start.tv_nsec) / 1000;
}

// Presents the frames whose retrace has ended by now. The virtual clock presents every
// one of them; the real clock only the latest, since the host cannot show the others.
void PassFrameStarts(int64_t now_us) {
  if (virtual_clock) {
    while (FrameStartUs(next_frame) <= now_us) {
      virtual_now_us = FrameStartUs(next_frame);
      ++next_frame;
      PresentFrame(virtual_now_us);
    }
    if (now_us > virtual_now_us) virtual_now_us = now_us;
  } else {
    if (FrameStartUs(next_frame) > now_us) return;
    int64_t frame = FrameAtUs(now_us);
    next_frame = frame + 1;
    PresentFrame(FrameStartUs(frame));
  }
}

void HostSleepUntil(int64_t deadline_us) {
  int64_t abs_ns = real_start.tv_sec * 1000000000LL + real_start.tv_nsec + deadline_us * 1000;
  timespec until{static_cast<time_t>(abs_ns / 1000000000LL), static_cast<long>(abs_ns % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
  }
}

}  // namespace

void ClockUseVirtual(bool use_virtual) {
  virtual_clock = use_virtual;
  virtual_now_us = 0;
  next_frame = 1;
  clock_gettime(CLOCK_MONOTONIC, &real_start);
}

bool ClockIsVirtual() { return virtual_clock; }

int64_t ClockNowUs() { return virtual_clock ? virtual_now_us : RealNowUs(); }

int64_t FrameStartUs(int64_t frame) {
  // frame * 1e6 / 70.086 in whole microseconds, without floating-point drift.
  return frame * 1000000000LL / 70086;
}

int64_t FrameAtUs(int64_t time_us) {
  int64_t frame = time_us * 70086 / 1000000000LL;
  while (FrameStartUs(frame + 1) <= time_us) ++frame;
  while (frame > 0 && FrameStartUs(frame) > time_us) --frame;
  return frame;
}

void ClockSleepUntilUs(int64_t deadline_us) {
  if (virtual_clock) {
    if (deadline_us > virtual_now_us) PassFrameStarts(deadline_us);
    return;
  }
  for (;;) {
    int64_t now = RealNowUs();
    PassFrameStarts(now);
    if (now >= deadline_us) return;
    int64_t next = FrameStartUs(next_frame);
    HostSleepUntil(next < deadline_us ? next : deadline_us);
  }
}

void ClockSleepUs(int64_t duration_us) {
  if (duration_us <= 0) {
    PassFrameStarts(ClockNowUs());
    return;
  }
  ClockSleepUntilUs(ClockNowUs() + duration_us);
}

bool ClockWaitInputUntilUs(int64_t deadline_us) {
  Display* display = CurrentDisplay();
  if (virtual_clock || display == nullptr) {
    if (display != nullptr && display->PollInput(0)) return true;
    ClockSleepUntilUs(deadline_us);
    return display != nullptr && display->PollInput(0);
  }
  for (;;) {
    int64_t now = RealNowUs();
    PassFrameStarts(now);
    if (now >= deadline_us) return display->PollInput(0);
    int64_t next = FrameStartUs(next_frame);
    int64_t until = next < deadline_us ? next : deadline_us;
    if (display->PollInput(until - now)) return true;
  }
}
