// Where the program's own files are: the program directory, found at start-up, and the
// settings file, in it or (a user's own copy) in the user's configuration directory.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/dos.h"

struct SettingsState {
  // Drive, directory and trailing backslash (at most 67 characters); each of the
  // program's files is named by appending its name.
  std::string ProgramDir;
  // The host path of the user's own settings file when the run reads it in place of the
  // program directory's; empty otherwise.
  std::string UserSettingsFile;
};

extern SettingsState Settings;

// The settings file: the user's own when the run reads it, else "VekVIEW.INI" in the
// program directory.
std::string SettingsFile();
// Opens a settings file for reading: a full DOS path, or the host path of a user's own
// settings file (it begins with "/", which no DOS path does).
int OpenSettingsText(std::string_view file, DosTextFile& text);
// Whether the settings file is there.
bool SettingsFileExists();

// Finds the program directory: the current directory when it holds the marker file
// "VekVIEW.EXB", else the first directory along PATH (the current one first) that holds
// the program, else the running program's own directory (as a DOS program can read its
// own path from its environment), else the installed program data beside it
// (..\SHARE\VEKVIEW\ from the program's directory, as PREFIX/bin and PREFIX/share/vekview
// lie). False when none is found; ProgramDir is empty then. Unless the marker chose the
// directory (which then holds all the program's files, its settings with them), a user's
// own settings file is read in place of the program directory's when it is there.
bool LocateProgramDir();

// The program directory as found without the marker file: the directory on the path that
// holds the program, or the program's own directory, or the program data installed beside
// it, whichever first holds the settings file (the path's directory when none does).
std::string InstalledProgramDir();

// Where a user's own settings file lies on the host: $XDG_CONFIG_HOME/vekview/VekVIEW.INI,
// or ~/.config/vekview/VekVIEW.INI when XDG_CONFIG_HOME is unset or not an absolute path.
// Empty when neither variable tells.
std::string UserSettingsPath();

// --init-settings: copies the installed settings file (the program directory's, as found
// without the marker) to UserSettingsPath(), never over a file that is there, and says
// where it went. Returns the exit code; the program writes nothing else, ever.
int InitUserSettings();

// True when the file holds bytes but no carriage return at all. The reader ends its lines
// at CR, so such a file (saved with LF line ends) reads as one line and every key as empty.
bool SettingsFileLacksCr(std::string_view file);
