#include "shell/start_menu.h"

#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/text_page.h"
#include "screen/builtin_screens.h"
#include "screen/color_writer.h"
#include "screen/crunched_screen.h"
#include "screen/display_helpers.h"
#include "screen/palette.h"

namespace {

constexpr int kMenuRow = 8;  // the panel's first row on the screen
constexpr int kMarkerColumn = 27;
constexpr int kFirstChoiceRow = 14;
constexpr int kChoices = 3;
constexpr int kScrollSteps_ms = 25;

// A light grey bracket pair around a white small phi, and the dark grey empty pair.
const std::string kMarker = std::string("^07(^15") + '\xED' + "^07)";
const std::string kEmptyMarker = "^08( )";

void WriteAt(int row, const std::string& text) {
  ConGotoXY(kMarkerColumn, row);
  WriteColorCoded(text);
}

uint16_t RowOffset(int row) {
  return static_cast<uint16_t>((row - 1) * static_cast<int>(kRowBytes));
}

}  // namespace

int StartMenu() {
  SaveTextPalette(SavedPalette);
  PresetFadeBlue();
  DrawCrunchedScreen(StartMenuScreen, RowOffset(kMenuRow), kStartMenuScreenBytes);
  FadeToSavedPalette();
  int selection = 1;
  WriteAt(kFirstChoiceRow, kMarker);

  // No key has been read yet, so the menu never ends before one has.
  int last_key = -1;
  while (last_key != kKeyEnter) {
    uint8_t extended = 0;
    if (KeyPressed()) {
      last_key = ReadKey();
      if (last_key == 0) extended = ReadKey();
    }
    if (extended == kScanUp && selection > 1) {
      WaitRetraceEnd();
      --selection;
      WriteAt(selection + kFirstChoiceRow, kEmptyMarker);
      WriteAt(selection + kFirstChoiceRow - 1, kMarker);
    }
    if (extended == kScanDown && selection < kChoices) {
      WaitRetraceEnd();
      ++selection;
      WriteAt(selection + kFirstChoiceRow - 2, kEmptyMarker);
      WriteAt(selection + kFirstChoiceRow - 1, kMarker);
    }
  }

  // The panel slides up one row per step; the row just below it is cleared in black. Its
  // own code holds the empty bracket pairs, so the first step already removes the marker.
  ConTextColor(0);
  ConTextBackground(0);
  for (int row = kMenuRow; row >= 0; --row) {
    DrawCrunchedScreen(StartMenuScreen, RowOffset(row), kStartMenuScreenBytes);
    ConGotoXY(1, row + 12);
    ConClearToEndOfRow();
    ConDelay(kScrollSteps_ms);
    WaitRetraceEnd();
  }
  if (selection == kChoices) WaitRetraceEnd();
  return selection;
}
