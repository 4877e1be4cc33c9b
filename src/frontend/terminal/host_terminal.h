// The host terminal on standard input and output: raw mode and the alternate screen
// while the program runs, and the terminal as it was on every way out (end, error,
// Ctrl-C, SIGTERM, SIGHUP, a crash, any other signal that ends the process), Ctrl-Z and
// fg included.
#pragma once

#include <cstdint>
#include <string>

// The most character cells a real terminal has across and down (a desktop of several
// screens in a tiny font stays below them); a larger size reported is no size at all.
inline constexpr int kMaxTerminalColumns = 4096;
inline constexpr int kMaxTerminalRows = 2048;

// The terminal's size in character cells; false when it cannot be told.
bool HostTerminalSize(int* columns, int* rows);
// The size of its text area in pixels, as the terminal tells the system; false when it
// does not.
bool HostTerminalSizePx(int* width_px, int* height_px);

// Saves the terminal's modes, switches to raw mode (signals stay on, so Ctrl-C and
// Ctrl-Z work), the alternate screen, no cursor and no autowrap, and installs the signal
// handlers that restore it. False when the modes cannot be set; nothing is changed then.
bool HostTerminalEnter();
// Restores what HostTerminalEnter changed. Does nothing when it is not in effect.
void HostTerminalLeave();

// Writes all of the bytes to standard output, retrying after interruptions.
void HostTerminalWrite(const std::string& bytes);

// Frames go out without blocking, so a slow link (ssh) costs frames, never the program's
// pace: a frame is queued whole, and what the terminal cannot take at once waits for the
// next call while later frames are skipped.
//   HostTerminalSend queues the bytes and writes what the terminal takes now.
//   HostTerminalFlush writes more of what waits; true when nothing waits any more.
// After a suspend (or a leave) whatever still waited is dropped: it belonged to a screen
// that is gone.
void HostTerminalSend(const std::string& bytes);
bool HostTerminalFlush();

// A constant sequence written on every way out, before the terminal's modes are restored
// (the terminal's images deleted): nullptr for none. Kept as given, so it must live for
// the whole run.
void HostTerminalSetLeaveExtra(const char* sequence);
// Reads what has arrived on standard input without waiting. False when the terminal
// has hung up.
bool HostTerminalRead(std::string* bytes);
// Waits until input arrives, a signal comes or wait_us passes (0: only looks), in one
// system call. False when the terminal has hung up; *readable (when given) tells whether
// input is there to read.
bool HostTerminalWaitInput(int64_t wait_us, bool* readable = nullptr);

// Host time for the escape key timeout, in microseconds.
int64_t HostTerminalNowUs();

// Whether the terminal was resized / came back from a suspend since the last call.
bool HostTerminalTakeResized();
bool HostTerminalTakeResumed();
