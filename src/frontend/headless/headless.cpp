#include "frontend/headless/headless.h"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/cell_view.h"
#include "frontend/dump.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/process.h"

namespace {

struct NamedKey {
  const char* name;
  Key key;
};

constexpr NamedKey kNamedKeys[] = {
    {"enter", PlainKey(kKeyEnter)},        {"esc", PlainKey(kKeyEscape)},
    {"escape", PlainKey(kKeyEscape)},      {"space", PlainKey(kKeySpace)},
    {"tab", PlainKey(kKeyTab)},            {"backspace", PlainKey(kKeyBackspace)},
    {"up", SpecialKey(kScanUp)},           {"down", SpecialKey(kScanDown)},
    {"left", SpecialKey(kScanLeft)},       {"right", SpecialKey(kScanRight)},
    {"pgup", SpecialKey(kScanPgUp)},       {"pgdn", SpecialKey(kScanPgDn)},
    {"home", SpecialKey(kScanHome)},       {"end", SpecialKey(kScanEnd)},
    {"ins", SpecialKey(kScanInsert)},      {"del", SpecialKey(kScanDelete)},
};

bool EqualsIgnoreCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

class HeadlessDisplay : public Display {
 public:
  HeadlessDisplay(KeyScript script, DumpFile dump) : steps_(std::move(script.keys)), dump_(dump) {
    int64_t at_us = 0;
    for (const ScriptKey& step : steps_) {
      at_us += step.delay_us;
      arrival_us_.push_back(at_us);
    }
    tail_us_ = script.tail_us;
  }

  // Steps are taken as time passes, at every frame start and whenever the program asks
  // for input, so a snap shows the screen of its moment and keys typed ahead during a
  // fade or a delay are in the keyboard buffer (or lost, when it is full) as they would be.
  void Present(int64_t time_us) override { TakeSteps(time_us); }

  bool PollInput(int64_t timeout_us) override {
    int64_t now = ClockNowUs();
    if (!ClockIsVirtual() && timeout_us > 0 && (next_ == steps_.size() || arrival_us_[next_] > now)) {
      // On the real clock the wait passes in host time, up to the next step at most.
      const int64_t wait_us =
          next_ == steps_.size() ? timeout_us : std::min(timeout_us, arrival_us_[next_] - now);
      timespec pause = {static_cast<time_t>(wait_us / 1000000),
                        static_cast<long>(wait_us % 1000000 * 1000)};
      nanosleep(&pause, nullptr);
      now = ClockNowUs();
    }
    return TakeSteps(now);
  }

  // The script is used up once its last key has been taken and the pause after it has
  // passed. The program asks this only while it waits for a key with the buffer empty,
  // so the first time it asks after the last step is the moment that key was taken.
  bool InputEnded() override {
    if (next_ < steps_.size() || !KeyboardEmpty()) return false;
    const int64_t now = ClockNowUs();
    if (end_us_ < 0) end_us_ = now + tail_us_;
    return now >= end_us_;
  }

  void Close(int exit_code) override {
    if (!DumpIsOpen(dump_)) return;
    std::string error;
    if (!WriteDump(&dump_, snapped_ ? snap_ : CaptureCellView(ClockNowUs()), exit_code, &error))
      ProcessOutputFailed(error);
  }

 private:
  // Takes the steps that have arrived by now; true when a key went into the buffer.
  bool TakeSteps(int64_t now_us) {
    bool pushed = false;
    while (next_ < steps_.size() && arrival_us_[next_] <= now_us) {
      const ScriptKey& step = steps_[next_++];
      if (step.snap) {
        snap_ = CaptureCellView(now_us);
        snapped_ = true;
      } else {
        pushed = KeyboardPush(step.key) || pushed;
      }
    }
    return pushed;
  }

  std::vector<ScriptKey> steps_;
  std::vector<int64_t> arrival_us_;  // when each step arrives
  size_t next_ = 0;
  int64_t tail_us_ = 0;
  int64_t end_us_ = -1;  // when the used-up script ends the run; -1 until its last key is taken
  DumpFile dump_;
  CellView snap_;
  bool snapped_ = false;
};

}  // namespace

bool ParseKeyScript(const std::string& script, KeyScript* parsed, std::string* error) {
  std::vector<ScriptKey> keys;
  int64_t pending_wait_us = 0;
  size_t i = 0;
  while (i < script.size()) {
    if (script[i] == ' ' || script[i] == ',') {
      ++i;
      continue;
    }
    size_t end = script.find_first_of(" ,", i);
    if (end == std::string::npos) end = script.size();
    std::string token = script.substr(i, end - i);
    i = end;
    if (token.rfind("wait=", 0) == 0) {
      char* stop = nullptr;
      long ms = std::strtol(token.c_str() + 5, &stop, 10);
      // Up to a day of virtual time per pause.
      if (token.size() == 5 || *stop != '\0' || ms < 0 || ms > 86400000) {
        *error = "key script: '" + token + "' needs a number of milliseconds up to 86400000";
        return false;
      }
      pending_wait_us += static_cast<int64_t>(ms) * 1000;
      continue;
    }
    ScriptKey key;
    key.delay_us = pending_wait_us;
    pending_wait_us = 0;
    if (EqualsIgnoreCase(token, "snap")) {
      key.snap = true;
    } else if (token.size() == 1) {
      key.key = PlainKey(static_cast<uint8_t>(token[0]));
    } else {
      bool known = false;
      for (const NamedKey& named : kNamedKeys) {
        if (EqualsIgnoreCase(token, named.name)) {
          key.key = named.key;
          known = true;
        }
      }
      if (!known) {
        *error = "key script: unknown key '" + token + "'";
        return false;
      }
    }
    keys.push_back(key);
  }
  parsed->keys = std::move(keys);
  parsed->tail_us = pending_wait_us;
  return true;
}

Display* CreateHeadlessDisplay(KeyScript script, DumpFile dump) {
  // A signal ends a headless run as it ends the others: with the dump written.
  ProcessCatchEndSignals();
  return new HeadlessDisplay(std::move(script), dump);
}
