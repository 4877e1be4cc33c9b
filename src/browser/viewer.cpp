#include "browser/viewer.h"

#include "browser/art_file.h"
#include "browser/browser_state.h"
#include "browser/scroll.h"
#include "music/music.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/dos/dos.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/text_page.h"
#include "screen/ansi.h"
#include "screen/display_helpers.h"
#include "screen/palette.h"

namespace {

void WaitForEscape() {
  if (KeyPressed()) ReadKey();
  while (ReadKey() != kKeyEscape) {
  }
}

}  // namespace

void ClearTextPage() {
  WaitRetrace();
  TextPageClear();
}

namespace {

// The view shows what the program showed (nothing, or what came before the fault); the
// user hears why once the run is over.
void NoteUnreadable(const ArtFile& art, std::string_view path) {
  if (art.error == kDosOk) return;
  ProcessNoteAtEnd(
      "cannot read the art file " + DosPathForMessages(path) + " (" + DosErrorText(art.error) +
      "): " + (!art.opened ? "its view stayed empty" : "its view shows what was read before"));
}

}  // namespace

int32_t RenderArtFile(std::string_view path) {
  const ArtFile art = ReadArtFile(path);
  const int32_t rows = RenderArtText(art);
  NoteUnreadable(art, path);
  return rows;
}

int32_t RenderArtHostFile(const std::string& host_path, int* dos_error) {
  const ArtFile art = ReadArtHostFile(host_path);
  *dos_error = art.opened ? kDosOk : art.error;
  SetUpAdapterForArt(art);
  return RenderArtText(art);
}

void ViewArt() {
  // Whatever a file sets up on the adapter (its row width, cell size, blink bit, font,
  // palette) is given back when the view ends, so the picker and the next file find the
  // adapter as it was.
  const std::shared_ptr<const VideoState> adapter = BiosSaveVideoState();
  const ArtFile art = ReadArtFile(Browser.ChosenFile);
  SetUpAdapterForArt(art);
  // The DAC keeps its colours while the art is drawn; the fade then flashes it in from cyan.
  SaveTextPalette(SavedPalette);
  PresetFadeCyan();
  const int32_t row_count = RenderArtText(art);
  NoteUnreadable(art, Browser.ChosenFile);
  FadeToSavedPalette();
  if (row_count > ScreenRows() || art.page_columns > ScreenColumns()) {
    ScrollArt(row_count, art.page_columns);
  } else {
    WaitForEscape();
  }
  if (KeyPressed()) ReadKey();
  ScrollTo(0);
  if (Music.PollMixView) {
    WaitRetrace();
    SetPolling(false);
  }
  BiosRestoreVideoState(*adapter);
  SetMonitorAspect(MonitorAspect::kAsConfigured);
  AnsiSetPageColumns(kTextColumns);
}
