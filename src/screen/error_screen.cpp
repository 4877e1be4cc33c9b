#include "screen/error_screen.h"

#include "platform/console.h"
#include "platform/process.h"
#include "platform/text_page.h"
#include "screen/builtin_screens.h"
#include "screen/color_writer.h"
#include "screen/crunched_screen.h"
#include "screen/palette.h"

namespace {

constexpr uint16_t kCreditsOffset = 160;  // the credits' first row at screen row 2

}  // namespace

void ShowErrorScreen(std::string_view line1, std::string_view line2, const std::string_view* detail,
                     int bar_row) {
  // The finished screen comes in with a flash of cyan that fades to its own colours.
  SaveTextPalette(SavedPalette);
  PresetFadeCyan();
  ConClearScreen();
  DrawCrunchedScreen(CreditsScreen, kCreditsOffset, kCreditsScreenBytes);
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
  ConWriteLn(std::string(kTextColumns, '\xDF'));
  FadeToSavedPalette();
}

void ShowErrorCase(const ErrorCase& error, const std::string* detail) {
  std::string_view detail_view;
  if (detail != nullptr) detail_view = *detail;
  ShowErrorScreen(error.line1, error.line2, detail != nullptr ? &detail_view : nullptr,
                  error.bar_row);
}

void EndAfterErrorCase(const ErrorCase& error) {
  ConGotoXY(1, error.bar_row + 1);
  EndProcessOnError(error.exit_code);
}
