// The keyboard buffer. A plain key reads as one byte; a special key as 0 followed by its
// scan code. Like the PC's, the buffer holds 15 keys and drops what arrives while it is
// full, so keys typed ahead while the program is busy never pile up without limit. Front
// ends put keys in as they arrive; the program tests and reads them.
#pragma once

#include <cstdint>

// The plain keys the program and the front ends name.
inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyTab = 9;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyEscape = 27;
inline constexpr uint8_t kKeySpace = 32;

// Scan codes of the special keys.
inline constexpr uint8_t kScanCtrl2 = 3;  // Ctrl-2 / Ctrl-@
inline constexpr uint8_t kScanShiftTab = 15;
inline constexpr uint8_t kScanF1 = 59;  // F1..F10 are 59..68
inline constexpr uint8_t kScanHome = 71;
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanPgUp = 73;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanEnd = 79;
inline constexpr uint8_t kScanDown = 80;
inline constexpr uint8_t kScanPgDn = 81;
inline constexpr uint8_t kScanInsert = 82;
inline constexpr uint8_t kScanDelete = 83;
inline constexpr uint8_t kScanF11 = 133;
inline constexpr uint8_t kScanF12 = 134;

inline constexpr int kKeyboardBufferKeys = 15;

// True when a key is waiting. When none is, 1 ms passes on the clock, so polling loops
// neither burn a core nor freeze virtual time. On the real clock a loop of nothing but key
// tests waits for a key or the next frame start at each test.
bool KeyPressed();
// Waits for a key and takes its next byte.
uint8_t ReadKey();
// Both first end the run when an end has been asked for from outside the program (the
// window closed, a signal: platform/process.h).

// One key as a front end delivers it.
struct Key {
  bool special = false;  // true: code is a scan code, read as 0 and then the code
  uint8_t code = 0;      // the character (code page 437) or the scan code
  bool operator==(const Key&) const = default;
};
inline constexpr Key PlainKey(uint8_t ch) { return {false, ch}; }
inline constexpr Key SpecialKey(uint8_t scan_code) { return {true, scan_code}; }

// A key arrives. False when the buffer is full and the key is lost.
bool KeyboardPush(Key key);
bool KeyboardEmpty();
void KeyboardClear();
