// The window front end: the VGA picture itself in an SDL2 window, drawn on the CPU by the
// frame renderer into one streaming texture, at a whole-number scale, presented at every
// frame start of the adapter (70 Hz) whatever the monitor's rate.
#pragma once

#include <string>

#include "platform/display.h"

// The picture's size comes from the adapter (its shown columns, cell width and scan lines).
struct WindowSettings {
  int columns = 80;  // character columns the window is made for (a wide page's view)
  int scale = 0;          // whole-number magnification; 0 = the largest that fits
  bool aspect_4_3 = false;
};

// True when SDL's video reaches a display server (for --display=auto).
bool WindowDisplayServerReachable();
// Opens the window; nullptr with a one-line reason when it cannot be opened.
Display* CreateWindowDisplay(const WindowSettings& settings, std::string* error);
