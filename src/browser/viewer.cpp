#include "browser/viewer.h"

#include "browser/browser_state.h"
#include "browser/scroll.h"
#include "music/music.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos/dos.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/text_page.h"
#include "screen/ansi.h"
#include "screen/display_helpers.h"
#include "screen/palette.h"

namespace {

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kArtStartAttr = 0x07;  // light grey on black
// Reading stops at the first chunk boundary at which the art is this tall.
constexpr int32_t kRowLimit = 201;
constexpr size_t kChunkChars = 255;
// No art is more than a few megabytes. Reading stops after this many characters, so that
// a huge file whose text never reaches the row limit (a run of TABs takes the column past
// the edge, and no row is ever added) still shows within a moment: the page holds what was
// rendered by then.
constexpr size_t kReadLimit_bytes = 16u * 1024u * 1024u;

int32_t NextRow(int32_t row) {
  return static_cast<int32_t>(static_cast<uint32_t>(row) + 1u);
}

// One chunk: up to a line end or a lower-case "m" (the end of a colour sequence), CR left
// out. A chunk that fills up before either goes to the interpreter as it is; the
// interpreter keeps its state, so the next chunk carries on where it stopped. Takes at
// most most_bytes characters (at least one) and returns how many it took.
size_t RenderChunk(DosTextFile& text, size_t most_bytes) {
  char chunk[kChunkChars];
  size_t length = 0;
  size_t taken = 0;
  uint8_t ch = 0;
  do {
    ch = DosTextGet(text);
    ++taken;
    if (ch != kCarriageReturn) chunk[length++] = static_cast<char>(ch);
  } while (!DosTextEoln(text) && ch != 'm' && length < kChunkChars && taken < most_bytes);
  AnsiWriteText(std::string_view(chunk, length));
  return taken;
}

void RenderText(DosTextFile& text) {
  size_t left_bytes = kReadLimit_bytes;
  while (left_bytes > 0 && !DosTextEof(text) && Ansi.AnsiMaxRow < kRowLimit) {
    left_bytes -= RenderChunk(text, left_bytes);
    if (left_bytes > 0 && DosTextEoln(text) && !DosTextEof(text)) {
      // The file's own line end: CR and one LF after it, then column 1 of the next row.
      DosTextGet(text);
      --left_bytes;
      if (left_bytes > 0 && DosTextPeek(text) == kLineFeed) {
        DosTextGet(text);
        --left_bytes;
      }
      Ansi.AnsiRow = NextRow(Ansi.AnsiRow);
      Ansi.AnsiMaxRow = NextRow(Ansi.AnsiMaxRow);
      Ansi.AnsiColumn = 1;
    }
  }
}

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

// Renders the opened text (nothing when it could not be opened: opened is the DOS error of
// the opening); *error gets that error, or the first read fault.
int32_t RenderOpenedArt(DosTextFile& text, int opened, int* error) {
  TextAttr = kArtStartAttr;
  Ansi.AnsiMaxRow = 0;
  // The rest of the interpreter's state carries over from the previous picture.
  AnsiSetCursor(1, 1);
  if (opened == kDosOk) RenderText(text);
  *error = opened != kDosOk ? opened : text.error;
  DosTextClose(text);
  return Ansi.AnsiMaxRow;
}

}  // namespace

int32_t RenderArtFile(std::string_view path) {
  DosTextFile text;
  const int opened = DosTextOpen(path, text);
  int error = kDosOk;
  const int32_t rows = RenderOpenedArt(text, opened, &error);
  // The view shows what the program showed (nothing, or what came before the fault); the
  // user hears why once the run is over.
  if (error != kDosOk)
    ProcessNoteAtEnd("cannot read the art file " + DosPathForMessages(path) + " (" +
                     DosErrorText(error) + "): " +
                     (opened != kDosOk ? "its view stayed empty"
                                       : "its view shows what was read before"));
  return rows;
}

int32_t RenderArtHostFile(const std::string& host_path, int* dos_error) {
  DosTextFile text;
  *dos_error = DosTextOpenHostFile(host_path, text);
  int error = kDosOk;
  return RenderOpenedArt(text, *dos_error, &error);
}

void ViewArt() {
  // Whatever a file sets up on the adapter (its row width, cell size, blink bit, font,
  // palette) is given back when the view ends, so the picker and the next file find the
  // adapter as it was.
  const std::shared_ptr<const VideoState> adapter = BiosSaveVideoState();
  // The DAC keeps its colours while the art is drawn; the fade then flashes it in from cyan.
  SaveTextPalette(SavedPalette);
  PresetFadeCyan();
  const int32_t row_count = RenderArtFile(Browser.ChosenFile);
  FadeToSavedPalette();
  if (row_count > kTextRows) {
    ScrollArt(row_count);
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
}
