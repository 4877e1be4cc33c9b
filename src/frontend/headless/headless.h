// The headless front end: no display, keys from a script, the last screen to a dump file.
#pragma once

#include <string>

#include "platform/display.h"

// Builds the front end from the key script; false with a reason for a malformed script.
Display* CreateHeadlessDisplay(const std::string& key_script, const std::string& dump_path,
                               std::string* error);
