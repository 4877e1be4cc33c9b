/*
 * Runs the browser's list screen as a loop: redraw the window, read a key, change the indexes or
 * the list, and go round again until a file is chosen or the user quits. The position lives in
 * Browser.TopIndex and Browser.SelectedIndex, which the key handling may leave out of range
 * because the redraw at the top of the next pass clamps them before they are used. Drawing a row
 * also reads that file's SAUCE record on first sight, so a long directory costs file reads only
 * for the rows that are shown.
 */
#include "browser/picker.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "browser/browser_state.h"
#include "browser/sauce_panel.h"
#include "platform/console.h"
#include "platform/dos/dos.h"
#include "platform/keyboard.h"
#include "screen/builtin_screens.h"
#include "screen/crunched_screen.h"
#include "screen/display_helpers.h"
#include "screen/palette.h"
#include "settings/extensions.h"

namespace {

constexpr int kWindowRows = 7;
constexpr int kFirstWindowRow = 3;
constexpr int kRowColumn = 4;
constexpr size_t kRowChars = 74;
constexpr uint8_t kPlainAttr = 0x07;      // light grey on black
constexpr uint8_t kHighlightAttr = 0x1F;  // white on blue

// Where the row's fields start (0-based positions in the 74 characters).
constexpr size_t kKindMarkPos = 15;
constexpr size_t kTitlePos = 16;
// The title fills positions 16 to 50 and the creator 53 to 72, so both copies stay inside the 74
// characters with two blanks between them.
constexpr size_t kCreatorPos = 53;
// The SAUCE fields the picker shows: title and creator (the standard's author).
constexpr size_t kSauceTitleOffset = 7;
constexpr size_t kSauceTitleBytes = 35;
constexpr size_t kSauceCreatorOffset = 42;
constexpr size_t kSauceCreatorBytes = 20;

// Left-pointing triangle, the letters, right-pointing triangle: "DiR" and "DRiVE".
constexpr char kDirectoryMark[] = "\x11\x44\xA8\x52\x10";
constexpr char kDriveMark[] = "\x11\x44\x52\xAD\x56\x45\x10";
// "PaCK": a directory that is an art pack.
constexpr char kPackMark[] = "\x11\x50\x61\x43\x4B\x10";

// Set by RedrawPicker alone, so after a step it still describes the window on screen until the
// next redraw; StepPicker relies on that.
int32_t BottomIndex = 0;

std::string WindowRow(FileEntry& entry) {
  std::string row(kRowChars, ' ');
  // Must come before the tests of Kind below: finding a record turns KindArtFile into
  // KindSauceFile, which is what brings in the title and creator.
  if (entry.Kind == KindArtFile && entry.SauceChecked == 0) LoadSauce(entry);
  const std::string name = ShownName(entry);
  row.replace(0, name.size(), name);
  if (entry.Kind == KindDirectory && entry.Pack) {
    row.replace(kKindMarkPos, sizeof kPackMark - 1, kPackMark);
  } else if (entry.Kind == KindDirectory) {
    row.replace(kKindMarkPos, sizeof kDirectoryMark - 1, kDirectoryMark);
  } else if (entry.Kind == KindDrive) {
    row.replace(kKindMarkPos, sizeof kDriveMark - 1, kDriveMark);
  } else if (entry.Kind == KindSauceFile) {
    // The bytes as the record holds them, NUL and blanks included.
    std::memcpy(row.data() + kTitlePos, entry.Sauce.data() + kSauceTitleOffset, kSauceTitleBytes);
    std::memcpy(row.data() + kCreatorPos, entry.Sauce.data() + kSauceCreatorOffset,
                kSauceCreatorBytes);
  }
  return row;
}

// Enter on a directory or a drive: into it, or back to the start directory when that fails.
void EnterEntry(const FileEntry& entry) {
  // Becomes true only when both changes of directory fail; BuildFileList then takes its fallback
  // path.
  bool back_failed = false;
  if (DosChangeDir(entry.Name) != kDosOk) back_failed = DosChangeDir(Browser.StartDir) != kDosOk;
  BuildFileList(back_failed);
  Browser.TopIndex = 0;
  Browser.SelectedIndex = 0;
}

}  // namespace

int32_t PickerBottomIndex() {
  return BottomIndex;
}

void LoadSauce(FileEntry& entry) {
  // Marked before the open, so a file that cannot be opened or read is not tried again at each
  // redraw.
  entry.SauceChecked = 1;
  DosFile file;
  if (DosOpenRead(entry.Name, file) != kDosOk) return;
  const int64_t size = DosFileSize(file);
  // A file of exactly 128 bytes or fewer is left without a record.
  if (size > static_cast<int64_t>(kSauceBytes) &&
      DosSeek(file, size - static_cast<int64_t>(kSauceBytes)) == kDosOk) {
    std::array<uint8_t, kSauceBytes> tail{};
    size_t got = 0;
    // A file that shrank since its size was read gives fewer bytes: no record then.
    if (DosRead(file, tail.data(), tail.size(), &got) == kDosOk && got == tail.size()) {
      // The tail is kept whether or not it is a record; only Kind tells whether Sauce may be
      // shown.
      entry.Sauce = tail;
      if (std::memcmp(tail.data(), "SAUCE", 5) == 0) entry.Kind = KindSauceFile;
    }
  }
  DosClose(file);
}

void RedrawPicker() {
  if (Browser.TopIndex < 0) Browser.TopIndex = 0;
  // Worked out after TopIndex is raised to 0 and before the highlight is clamped to it. An empty
  // list gives -1 here and for SelectedIndex, so no row is highlighted.
  BottomIndex =
      static_cast<int32_t>(std::min<int>(Browser.TopIndex + kWindowRows - 1, EntryCount - 1));
  if (Browser.SelectedIndex < Browser.TopIndex) Browser.SelectedIndex = Browser.TopIndex;
  if (Browser.SelectedIndex > BottomIndex) Browser.SelectedIndex = BottomIndex;
  for (int i = 0; i < kWindowRows; ++i) {
    const int index = Browser.TopIndex + i;
    // Rows past the end of the list are written as blanks, which wipes what a longer list left
    // there.
    std::string row(kRowChars, ' ');
    if (index <= BottomIndex) row = WindowRow(FileList[static_cast<size_t>(index)]);
    TextAttr = index == Browser.SelectedIndex ? kHighlightAttr : kPlainAttr;
    ConGotoXY(kRowColumn, kFirstWindowRow + i);
    ConWrite(row);
  }
  WaitRetraceEnd();
}

void StepPicker(int step) {
  int selected = Browser.SelectedIndex + step;
  if (selected < 0) selected = 0;
  if (selected > EntryCount - 1) selected = EntryCount - 1;
  Browser.SelectedIndex = static_cast<int32_t>(selected);
  // The window moves by the whole step, not just far enough. With 20 entries, top 0 and highlight
  // 0, Page Down selects 7, which is past bottom 6, so the top becomes 7. Page Up from top 3 and
  // highlight 3 selects 0 and leaves the top at -4, which the redraw raises to 0.
  if (Browser.TopIndex > Browser.SelectedIndex)
    Browser.TopIndex = static_cast<int32_t>(Browser.TopIndex + step);
  if (BottomIndex < Browser.SelectedIndex)
    Browser.TopIndex = static_cast<int32_t>(Browser.TopIndex + step);
}

void PickFile() {
  ConClearScreen();
  // Saved before the fade is preset, because the fade below ends on this palette.
  SaveTextPalette(SavedPalette);
  PresetFadeWhite();
  DrawCrunchedScreen(HeaderScreen, 0, kHeaderScreenBytes);
  FadeToSavedPalette();
  ConTextBackground(0);
  // The SAUCE panel over the logo, for the highlighted entry, while it is open.
  const bool panel_allowed = ExtensionOn(Extension::kSaucePanel);
  bool panel_open = false;
  int comment_page = 0;
  int panel_entry = -1;
  for (;;) {
    RedrawPicker();
    if (panel_open && Browser.SelectedIndex >= 0 && Browser.SelectedIndex < EntryCount) {
      if (panel_entry != Browser.SelectedIndex) comment_page = 0;
      panel_entry = Browser.SelectedIndex;
      DrawSaucePanel(FileList[static_cast<size_t>(Browser.SelectedIndex)], &comment_page);
    }
    const uint8_t key = ReadKey();
    // A first byte of 0 announces an extended key, whose scan code is the next byte; it has to be
    // taken here or it would be read as a key of its own.
    const uint8_t scan = key == 0 ? ReadKey() : 0;
    // Tested ahead of the quit below, so Escape closes an open panel first and leaves the picker
    // only when pressed again.
    if (panel_allowed && (key == kPanelKey || (panel_open && key == kKeyEscape))) {
      panel_open = !panel_open;
      if (!panel_open) CloseSaucePanel();
      continue;
    }
    if (panel_open && key == 0 && (scan == kScanLeft || scan == kScanRight)) {
      // May step outside the pages; PagedLines clamps it at the next draw when there are lines to
      // page.
      comment_page += scan == kScanRight ? 1 : -1;
      continue;
    }
    if (key == kKeyEscape) {
      Browser.ChosenFile = "*";
      return;
    }
    int step = 0;
    if (key == 0) {
      if (scan == kScanUp) step = -1;
      if (scan == kScanPgUp) step = -kWindowRows;
      if (scan == kScanDown) step = 1;
      if (scan == kScanPgDn) step = kWindowRows;
    }
    if (step != 0) StepPicker(step);
    if (key == 0 && scan == kScanHome) {
      Browser.TopIndex = 0;
      Browser.SelectedIndex = 0;
    }
    if (key == 0 && scan == kScanEnd) {
      // Both values may overshoot: 20 entries give top 13 and highlight 20, clamped to 19, while 5
      // entries give top -2, raised to 0.
      Browser.TopIndex = static_cast<int32_t>(EntryCount - kWindowRows);
      Browser.SelectedIndex = EntryCount;
    }
    if (key == kKeyEnter && Browser.SelectedIndex >= 0 && Browser.SelectedIndex < EntryCount) {
      FileEntry& entry = FileList[static_cast<size_t>(Browser.SelectedIndex)];
      if (entry.Kind == KindDirectory || entry.Kind == KindDrive) {
        // Rebuilding the list clears FileList, so the entry reference is dead after this call.
        EnterEntry(entry);
        // Forces the comment page back to 0 even if the new list's highlight has the same index as
        // the old one.
        panel_entry = -1;
      } else if (entry.Kind == KindArtFile || entry.Kind == KindSauceFile) {
        // The DOS name rather than Shown, which may be a long name cut to the column.
        Browser.ChosenFile = entry.Name;
        return;
      }
    }
  }
}
