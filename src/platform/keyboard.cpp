#include "platform/keyboard.h"

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/exit_codes.h"
#include "platform/process.h"

namespace {

// One key in the buffer, as the BIOS keeps it: the character, and the scan code that a
// special key (character 0) reads as next.
struct BufferedKey {
  uint8_t ch = 0;
  uint8_t scan_code = 0;
};

BufferedKey buffer[kKeyboardBufferKeys];
int head = 0;
int count = 0;
// The 0 of the special key at the head has been read; its scan code comes next.
bool scan_code_next = false;

bool Push(BufferedKey key) {
  if (count == kKeyboardBufferKeys) return false;
  buffer[(head + count) % kKeyboardBufferKeys] = key;
  ++count;
  return true;
}

// Takes what the host has sent. An end of the run asked for from outside (the window
// closed, a signal) is acted on here, at the program's own wait for a key.
bool FetchFromHost() {
  const bool arrived = ClockPollInput();
  ProcessActOnEndRequest();
  return arrived && count > 0;
}

// The clock's count of waits after the last key test that found no key: a test that finds
// it unchanged belongs to a loop that does nothing but test the keyboard.
int64_t waits_after_miss = -1;

// A key test found no key: 1 ms passes. On the real clock that millisecond does not stop
// the host (the clock runs ahead, and the program's next wait catches up), except in a loop
// of nothing but key tests, which sleeps until a key comes or the next frame starts: the
// picture can change no sooner, so a key is taken within a frame and the loop does not
// keep the host awake.
void LetKeyTestTimePass() {
  if (ClockIsVirtual()) {
    ClockWaitInputUntilUs(ClockNowUs() + 1000);
  } else if (ClockWaitCount() == waits_after_miss) {
    ClockWaitInputUntilUs(ClockNextFrameStartUs());
  } else {
    ClockPassUntilUs(ClockNowUs() + 1000);
  }
  waits_after_miss = ClockWaitCount();
}

// The program waits for a key and none will ever come.
void EndIfInputEnded() {
  if (count == 0 && DisplayInputEnded()) EndProcess(kExitInputEnded);
}

}  // namespace

bool KeyPressed() {
  ProcessActOnEndRequest();
  if (count > 0 || FetchFromHost()) return true;
  EndIfInputEnded();
  LetKeyTestTimePass();
  ProcessActOnEndRequest();
  return count > 0;
}

uint8_t ReadKey() {
  ProcessActOnEndRequest();
  while (count == 0 && !FetchFromHost()) {
    EndIfInputEnded();
    // The clock runs the frame starts on the way, so the screen keeps being presented.
    ClockWaitInputUntilUs(ClockNowUs() + (ClockIsVirtual() ? 1000 : 100000));
  }
  const BufferedKey& key = buffer[head];
  if (key.ch == 0 && !scan_code_next) {
    scan_code_next = true;
    return 0;
  }
  const uint8_t byte = scan_code_next ? key.scan_code : key.ch;
  scan_code_next = false;
  head = (head + 1) % kKeyboardBufferKeys;
  --count;
  return byte;
}

bool KeyboardPush(Key key) {
  return key.special ? Push({0, key.code}) : Push({key.code, 0});
}

bool KeyboardEmpty() {
  return count == 0;
}

void KeyboardClear() {
  head = 0;
  count = 0;
  scan_code_next = false;
}
