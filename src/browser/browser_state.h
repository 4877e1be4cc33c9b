// What the browser keeps for the whole run: where browsing started, the mask and drives
// the file list is built from, the picker's window and highlight (kept across viewings),
// the file chosen for the viewer, and the viewer's edge sounds. The shell sets them at
// start-up; the picker and the viewer read and change them.
#pragma once

#include <cstdint>
#include <string>

struct BrowserState {
  // Current directory of the current drive when the program started, drive included (at
  // most 79 characters); the picker falls back to it, the end of the run returns to it.
  std::string StartDir;
  std::string FileMask = "*.*";  // at most 14
  char LastDrive = 'B';          // the file list offers the drives A: to this one
  // The file to view: a picker entry's name, "*" to quit, or the file found for the
  // command line with the directory part the user typed.
  std::string ChosenFile;
  int32_t TopIndex = 0;       // first entry in the picker's window
  int32_t SelectedIndex = 0;  // highlighted entry
  uint8_t TopSound = 0;       // 1: an extra tone in front of the click at the top edge
  uint8_t BottomSound = 0;    // and at the bottom edge
};

extern BrowserState Browser;
