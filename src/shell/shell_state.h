// The shell state: one record for the whole run, shared by the shell, the browser and the
// music. Limits are the lengths of the program's fixed strings.
#pragma once

#include <cstdint>
#include <string>

inline constexpr size_t kDirLength = 67;
inline constexpr size_t kFullPathLength = 79;
inline constexpr size_t kMaskLength = 14;
inline constexpr uint16_t kNoSoundCard = 8;

struct ShellState {
  std::string ProgramDir;        // drive, directory and trailing backslash; up to 67
  uint16_t SoundCard = 0;        // 1..7 a sound card, 8 none
  std::string StartDir;          // current directory at start, drive included; up to 79
  std::string FileMask = "*.*";  // up to 14
  uint8_t SavedVideoMode = 3;
  char LastDrive = 'B';
  int16_t TopIndex = 0;
  int16_t SelectedIndex = 0;
  // The file to view: a picker entry's name, "*" to quit, or the file found for the
  // command line with the directory part the user typed.
  std::string ChosenFile;
  uint8_t StartMenuChoice = 0;
  std::string UploadPath;        // up to 67
  uint8_t TopSound = 0;
  uint8_t BottomSound = 0;
};

extern ShellState Shell;

// The settings file, "VekVIEW.INI" in the program directory.
std::string SettingsFile();

// Restore step: saved video mode, start directory, cursor shape 7..8.
void RestoreStartState();
