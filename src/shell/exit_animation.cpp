#include "shell/exit_animation.h"

#include "platform/console.h"
#include "platform/text_page.h"
#include "screen/builtin_screens.h"
#include "screen/crunched_screen.h"
#include "screen/display_helpers.h"
#include "screen/palette.h"
#include "shell/shell_state.h"

namespace {

constexpr int kScrollStep_ms = 25;
constexpr uint16_t kCreditsOffset = 13 * 160;  // the credits' first row at screen row 14

}  // namespace

void ExitAnimation() {
  RestoreStartState();
  ConTextColor(0);
  ConTextBackground(0);
  // The header slides up from row 1 until its logo stands at rows 1 to 13; rows above the
  // screen land at the far end of the text page, where nothing is displayed.
  for (int row = 1; row >= -10; --row) {
    DrawCrunchedScreen(HeaderScreen, static_cast<uint16_t>((row - 1) * static_cast<int>(kRowBytes)),
                       kHeaderScreenBytes);
    ConGotoXY(1, row + 24);
    ConClearToEndOfRow();
    ConDelay(kScrollStep_ms);
    WaitRetraceEnd();
  }
  SaveTextPalette(SavedPalette);
  PresetFadeCyan();
  DrawCrunchedScreen(CreditsScreen, kCreditsOffset, kCreditsScreenBytes);
  FadeToSavedPalette();
}
