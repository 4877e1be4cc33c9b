// The terminal front end: the text page drawn in a real terminal.
#pragma once

#include <string>

#include "platform/display.h"

// Opens the terminal (raw mode, alternate screen). When the terminal cannot show the
// 80 x 25 screen, the front end still opens but reports a video mode the program cannot
// use, and says why on standard error when the run ends.
Display* CreateTerminalDisplay(const std::string& colors);
