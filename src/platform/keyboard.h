// The keyboard queue. A plain key is one byte; a special key is 0 followed by its scan code.
// Front ends fill the queue; the program tests and reads it.
#pragma once

#include <cstdint>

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

// True when a key is waiting. When none is, 1 ms passes on the clock, so polling loops
// neither burn a core nor freeze virtual time.
bool KeyPressed();
// Waits for a key and takes its next byte.
uint8_t ReadKey();

void KeyboardPushPlain(uint8_t ch);
void KeyboardPushSpecial(uint8_t scan_code);
bool KeyboardEmpty();
void KeyboardClear();
// Virtual time at which the queue last became empty by a read (the key was taken).
int64_t KeyboardLastTakenUs();
