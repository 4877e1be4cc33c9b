// The one source of time. Every wait of the program goes through here, so a run on the
// virtual clock is instant and repeatable. The clock only keeps time: what must happen at
// the start of each display frame (presenting, logging, audio capture) and what waits for
// host input register themselves here, and the clock runs them as time passes.
//
// The real clock may run a little ahead of the host. A wait the machine makes for its own
// pacing (the keyboard's test for a key, the status register's wait for the beam) is too
// short to stop the host for: the clock's time moves on at once, by at most
// kClockMaxLead_us, and the next wait that stops the host lets it catch up first. So a
// frame of a program that waits for the retrace, tests for a key and waits again stops
// the host once, not three times. The first wait of a run starts the first frame at once,
// so the first picture is shown as soon as the program waits; the frames after it keep
// the adapter's pace.
#pragma once

#include <cstdint>

inline constexpr int64_t kClockMaxLead_us = 3000;

// Chooses the virtual clock (starts at 0, moves only when the program waits) or the
// real monotonic clock. Call before anything reads the time.
void ClockUseVirtual(bool virtual_clock);
bool ClockIsVirtual();

// Microseconds since the run began.
int64_t ClockNowUs();

// Lets the given time pass. The frame starts on the way run their hooks.
void ClockSleepUs(int64_t duration_us);
void ClockSleepUntilUs(int64_t deadline_us);

// Lets time pass as the machine's own pacing asks, without looking at host input on the
// way when the wait is short: the virtual clock as ClockSleepUntilUs; the real clock runs
// ahead of the host for a deadline within kClockMaxLead_us of the host's time, and
// sleeps as ClockSleepUntilUs for a later one.
void ClockPassUntilUs(int64_t deadline_us);

// Lets time pass until input arrives from the host or the deadline passes, whichever is
// first. Returns true when input arrived.
bool ClockWaitInputUntilUs(int64_t deadline_us);
// Takes input that has already arrived, without letting time pass. The real clock asks
// the host only when it last looked longer ago than a millisecond of host time: a key is
// taken at the next look, and a program that asks in a loop does not ask the host each
// time round.
bool ClockPollInput();

// The start of the next frame that has not begun (INT64_MAX without a timeline).
int64_t ClockNextFrameStartUs();
// How many waits of every kind the program has made: a test of the keyboard between
// which this does not change is a loop that only polls the keyboard.
int64_t ClockWaitCount();

// ---- Registration points ---------------------------------------------------------------

// The display frames: frame k starts (the vertical retrace before it has just ended) at
// frame_start_us(k), rising with k. The adapter model registers its timeline.
using FrameTimeline = int64_t (*)(int64_t frame);
void ClockSetFrameTimeline(FrameTimeline frame_start_us);

// Runs at the start of every frame, hooks in the order they were registered. The virtual
// clock runs every frame it passes; the real clock, waking late, only the latest, since
// the host could not have shown the others.
using FrameHook = void (*)(int64_t frame_start_us);
void ClockOnFrameStart(FrameHook hook);

// Waits at most timeout_us of host time for input and queues the keys that arrived.
// Returns true when a key was queued; must not block when timeout_us is 0.
using InputWaiter = bool (*)(int64_t timeout_us);
void ClockSetInputWaiter(InputWaiter wait);
