// The terminal front end: the text page drawn in a real terminal.
#pragma once

#include "frontend/options.h"
#include "platform/display.h"

// Opens the terminal (raw mode, alternate screen) and chooses how to draw in it: with
// graphics kAuto it asks the terminal whether it shows images over the kitty graphics
// protocol or in sixels, and draws text cells where it does neither. When the terminal
// cannot show the 80 x 25 screen, the front end still opens but says it cannot show text
// (so the display check ends the run), and tells why on standard error when the run ends.
Display* CreateTerminalDisplay(ColorChoice colors, GraphicsChoice graphics);
