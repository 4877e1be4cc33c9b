// The PC as a whole.
#pragma once

#include <cstdint>

// How the PC is built and set up before it is switched on.
struct MachineSetup {
  uint8_t video_mode = 3;      // the mode the video BIOS reports at start
  int text_cell_width_px = 9;  // the BIOS's text-mode cells: 8 or 9 dots
  bool extended = false;       // the extended adapter (more display memory, see vga.h)
};

// Switches the PC on: the adapter in its power-on state showing a blank text page in the
// 80 x 25 text mode (the BIOS reports the setup's video mode), its frame timeline driving
// the clock, and the console at the top left in light grey on black. The display that is
// set (SetDisplay) shows it.
void PowerOn(const MachineSetup& setup);
// The VGA machine with 9-dot text cells.
void PowerOn(uint8_t video_mode);
