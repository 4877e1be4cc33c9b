// The headless front end: no display, keys from a script, the last screen to a dump file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/dump.h"
#include "platform/display.h"
#include "platform/keyboard.h"

// One step of a key script: a key, or a snap of the screen for the dump.
struct ScriptKey {
  bool snap = false;     // true: not a key; the screen at this moment goes to the dump
  Key key;
  int64_t delay_us = 0;  // after the previous step arrived (the first: after the start)
};

struct KeyScript {
  std::vector<ScriptKey> keys;
  int64_t tail_us = 0;  // the pause after the last key is taken, before the script ends the run
};

// Reads a key script (key names, single characters, snap and wait=MS, separated by spaces
// or commas); false with a one-line reason for a malformed one.
bool ParseKeyScript(const std::string& text, KeyScript* script, std::string* error);

// Builds the front end from the key script. Its keys arrive at their times, as typed
// ahead on a keyboard, whatever the program is doing. The dump, when a file is given
// (fd >= 0), is written as the run ends: the screen of the last snap if the script took
// one, else the last screen, with the exit code the run ends with.
Display* CreateHeadlessDisplay(KeyScript script, DumpFile dump);
