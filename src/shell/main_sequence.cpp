#include "shell/main_sequence.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "browser/browser_state.h"
#include "browser/file_list.h"
#include "browser/picker.h"
#include "browser/viewer.h"
#include "music/kit.h"
#include "music/music.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos/dos.h"
#include "platform/exit_codes.h"
#include "platform/process.h"
#include "platform/short_string.h"
#include "screen/ansi.h"
#include "screen/display_helpers.h"
#include "screen/error_screen.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "settings/settings_state.h"
#include "shell/exit_animation.h"
#include "shell/shell_state.h"
#include "shell/start_menu.h"

namespace {

// A start-up error of the main sequence: its screen, and what the run undoes before it
// ends (the music, the hidden cursor). Each ends with an exit code of its own, so a
// script can tell it from a normal end; the settings file's 3 is the original's.
struct ShellErrorCase {
  ErrorCase screen;
  bool stops_music;
  bool shows_cursor;
};

constexpr ShellErrorCase kProgramDataNotFound = {
    {"^12ERROR: ^07The programm datas can`t be found.",
     "       ^09Please add the directory for this programm to your path !!", 15,
     kExitProgramDataNotFound},
    false,
    false};
constexpr ShellErrorCase kSettingsFileMissing = {
    {"^12ERROR: ^07The file ^14VekVIEW.INI^07 can`t be found.",
     "       ^09Please reinstall this file .....", 15, kExitSettingsFileMissing},
    false,
    false};
constexpr ShellErrorCase kDataFileMissing = {
    {"^12ERROR: ^07The file ^14VekVIEW.DAT^07 can`t be found.",
     "       ^09Please reinstall this file .....", 15, kExitDataFileMissing},
    false,
    false};
constexpr ShellErrorCase kStartDirMissing = {
    {"^12ERROR: ^07Your startup directory can`t be found.",
     "       ^09Please check the settings in the ^11VekVIEW.INI^09 file ....", 16,
     kExitStartDirMissing},
    true,
    true};

[[noreturn]] void EndWithError(const ShellErrorCase& error, const std::string* detail) {
  ShowErrorCase(error.screen, detail);
  if (error.stops_music && Music.SoundCard != kNoSoundCard) StopMusic();
  if (error.shows_cursor) BiosSetCursorShape(7, 8);
  EndAfterErrorCase(error.screen);
}

// The command line names exactly one ordinary file when the search finds a first match
// and the search for a second one reports that there are no more files.
bool FindSingleFile(const std::string& word, std::string* found_name) {
  DosSearchRec rec;
  if (DosFindFirst(word, kAttrReadOnly | kAttrArchive, rec, kDosFindKinds) != kDosOk) return false;
  *found_name = rec.Name;
  return DosFindNext(rec) == kDosNoMoreFiles;
}

size_t DirectoryPartLength(std::string_view word) {
  size_t cut = word.find_last_of("\\:");
  return cut == std::string_view::npos ? 0 : cut + 1;
}

// Whether anything at all answers to the word: a file of any attribute or a directory.
bool NamesAnything(const std::string& word) {
  DosSearchRec rec;
  return DosFindFirst(word, kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory |
                                kAttrArchive,
                      rec) == kDosOk;
}

void TakeCommandLine() {
  const std::vector<std::string>& words = DosCommandWords();
  if (words.empty()) return;
  const std::string& word = words.front();
  std::string found;
  size_t dir_length = DirectoryPartLength(word);
  if (FindSingleFile(word, &found)) {
    // Open the file the search found, under the directory the user named, however long
    // that path is.
    Browser.ChosenFile = word.substr(0, dir_length) + found;
    ViewArt();
    RestoreStartState();
    if (Music.SoundCard != kNoSoundCard) StopMusic();
    EndProcess(0);
  }
  std::string dir = CutTo(word.substr(0, dir_length), kDirChars);
  std::string_view rest = std::string_view(word).substr(dir_length);
  size_t dot = rest.find('.');
  std::string name = CutTo(rest.substr(0, dot), 8);
  std::string ext = dot == std::string_view::npos ? std::string() : CutTo(rest.substr(dot), 4);
  if (name.empty()) name = "*";
  if (ext.empty()) ext = ".*";
  Browser.FileMask = CutTo(name + ext, kMaskChars);
  // A name that is no art file to show opens the picker all the same. Where the user
  // meant a file it could not show, that is told once the run is over.
  uint8_t attr = 0;
  const bool hidden = DosGetAttr(word, &attr) == kDosOk && (attr & kAttrHidden) != 0 &&
                      (attr & kAttrDirectory) == 0;
  const bool named_anything = hidden || NamesAnything(word);
  const bool entered = !dir.empty() && DosChangeDir(dir) == kDosOk;
  if (hidden)
    ProcessNoteAtEnd(DosPathForMessages(word) +
                     " is hidden to the DOS view (its name starts with a dot), so it was not "
                     "shown: the picker showed its directory without it");
  else if (!named_anything && !entered)
    ProcessNoteAtEnd("'" + word + "' was not found: the picker showed the current directory");
}

void RunSetUp() {
  Browser.StartDir = CutTo(DosCurrentDir(), kFullPathChars);
  ConClearScreen();
  Browser.FileMask = "*.*";
  Shell.SavedVideoMode = BiosGetVideoMode();
  BiosSetCursorShape(0x20, 0);  // bit 5 of the start line turns the cursor off
  char letter = 'C';
  while (letter <= 'Z' && DrivePresent(letter)) ++letter;
  Browser.LastDrive = static_cast<char>(letter - 1);
  Browser.TopIndex = 0;
  Browser.SelectedIndex = 0;
  TakeCommandLine();
}

void GoToUploadDir() {
  Shell.UploadPath = CutTo(ReadSetting(SettingsFile(), "STARTUP", "UPLOADPATH", 255), kDirChars);
  if (Shell.UploadPath.empty()) return;
  if (DosChangeDir(Shell.UploadPath) != kDosOk) {
    // The failed attempt may have selected another drive already.
    DosChangeDir(Browser.StartDir);
    std::string detail = "     ^05Directory : ^14" + Shell.UploadPath + " ^02(path not found)";
    EndWithError(kStartDirMissing, &detail);
  }
}

// Returns false when the user chose to quit.
bool ChooseStartDir() {
  std::string choice = CountryUpperCase(ReadSetting(SettingsFile(), "STARTUP", "PATHDEFAULT", 20));
  if (choice == "CURRENT") return true;
  if (choice == "UPLOAD") {
    GoToUploadDir();
    return true;
  }
  Shell.StartMenuChoice = static_cast<uint8_t>(StartMenu());
  if (Shell.StartMenuChoice == 3) return false;
  if (Shell.StartMenuChoice == 2) GoToUploadDir();
  return true;
}

void ReadEdgeSounds() {
  Browser.TopSound = 0;
  Browser.BottomSound = 0;
  if (CountryUpperCase(ReadSetting(SettingsFile(), "SCROLLVIEW", "TOPSOUND", 4)) == "ON")
    Browser.TopSound = 1;
  if (CountryUpperCase(ReadSetting(SettingsFile(), "SCROLLVIEW", "BOTTOMSOUND", 4)) == "ON")
    Browser.BottomSound = 1;
}

}  // namespace

void RunMainSequence() {
  if (!LocateProgramDir()) EndWithError(kProgramDataNotFound, nullptr);
  if (!SettingsFileExists()) EndWithError(kSettingsFileMissing, nullptr);
  Music.SoundCard =
      static_cast<uint16_t>(ReadSettingNumber(SettingsFile(), "SOUND", "SOUNDCARD", 1));
  if (Music.SoundCard == 0 || Music.SoundCard > kNoSoundCard || Music.SoundOff)
    Music.SoundCard = kNoSoundCard;
  if (Music.SoundCard != kNoSoundCard && !FileExists(Settings.ProgramDir + "VekVIEW.DAT"))
    EndWithError(kDataFileMissing, nullptr);
  StartMusic();
  RunSetUp();
  ConClearScreen();
  if (ChooseStartDir()) {
    ReadEdgeSounds();
    BuildFileList(false);
    for (;;) {
      PickFile();
      if (Browser.ChosenFile == "*") break;
      ClearTextPage();
      ViewArt();
    }
  }
  ExitAnimation();
  if (Music.SoundCard != kNoSoundCard) StopMusic();
  ConGotoXY(1, 22);
  EndProcess(0);
}

namespace {

void EndAsTheProgramDoes(int) {
  if (Music.SoundCard != kNoSoundCard) StopMusic();
}

}  // namespace

void RunProgram() {
  ProcessOnEndRequest(EndAsTheProgramDoes);
  CheckDisplayMode();
  AnsiInit();
  KitPrepare();
  RunMainSequence();
}

void WarnOfLfSettingsFile() {
  if (!LocateProgramDir() || !SettingsFileLacksCr(SettingsFile())) return;
  int error = 0;
  std::string name = DosHostPath(SettingsFile(), &error);
  if (name.empty()) name = SettingsFile();
  std::fprintf(stderr,
               "vekview: warning: %s has no CR: its lines must end in CR LF, or the settings "
               "reader sees it as one line and every setting reads as empty\n",
               name.c_str());
}
