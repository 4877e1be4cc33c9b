#include "shell/error_screen.h"

#include <string>

#include "platform/console.h"
#include "screen/color_writer.h"
#include "shell/shell_state.h"

void ShowErrorScreen(std::string_view line1, std::string_view line2, const std::string_view* detail,
                     int bar_row) {
  ConClearScreen();
  ConGotoXY(11, 12);
  WriteColorCoded(line1);
  ConGotoXY(11, 13);
  WriteColorCoded(line2);
  if (detail != nullptr) {
    ConGotoXY(1, 14);
    WriteColorCoded(*detail);
  }
  ConGotoXY(1, bar_row);
  ConTextColor(8);
  ConWriteLn(std::string(80, '\xDF'));
}

void ExitAnimation() { RestoreStartState(); }
