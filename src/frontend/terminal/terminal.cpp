#include "frontend/terminal/terminal.h"

// The terminal front end is not written yet.
Display* CreateTerminalDisplay(const std::string&) { return nullptr; }
