// The one source of time. Every wait of the program goes through here, so a run on the
// virtual clock is instant and repeatable, and the adapter presents its frames on time.
#pragma once

#include <cstdint>

// Vertical refresh of the 400-line text mode.
inline constexpr double kRefreshRateHz = 70.086;

// Chooses the virtual clock (starts at 0, moves only when the program waits) or the
// real monotonic clock. Call before anything reads the time.
void ClockUseVirtual(bool virtual_clock);
bool ClockIsVirtual();

// Microseconds since the run began.
int64_t ClockNowUs();

// Lets the given time pass. Frames whose retrace ends on the way are presented.
void ClockSleepUs(int64_t duration_us);
void ClockSleepUntilUs(int64_t deadline_us);

// Sleeps until a key arrives from the host or the deadline passes, whichever is first.
// Returns true when input arrived.
bool ClockWaitInputUntilUs(int64_t deadline_us);

// Frame timeline: frame k begins (its retrace has just ended) at FrameStartUs(k).
int64_t FrameStartUs(int64_t frame);
int64_t FrameAtUs(int64_t time_us);
// The vertical retrace occupies the last kRetraceUs of each frame.
inline constexpr int64_t kRetraceUs = 1000;
