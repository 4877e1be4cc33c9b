#include "settings/settings_state.h"

#include <cstring>

#include "platform/dos/dos.h"
#include "platform/short_string.h"
#include "settings/paths.h"

SettingsState Settings;

std::string SettingsFile() {
  return Settings.ProgramDir + "VekVIEW.INI";
}

bool LocateProgramDir() {
  if (FileExists("VekVIEW.EXB")) {
    std::string dir = DosCurrentDir();
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    Settings.ProgramDir = CutTo(dir, kDirChars);
    return true;
  }
  // A directory on the path without the settings file gives way to the program's own
  // directory when that one has it: a link to the program on the path (an installed
  // vekview) leads to where its files are.
  std::string dir = SearchPathDir(DosProgramName());
  const std::string program = DosProgramPath();
  const std::string own = program.empty()
                              ? std::string()
                              : CutTo(program.substr(0, program.rfind('\\') + 1), kDirChars);
  if (dir.empty() ||
      (!FileExists(dir + "VekVIEW.INI") && !own.empty() && FileExists(own + "VekVIEW.INI")))
    dir = own;
  Settings.ProgramDir = dir;
  return !Settings.ProgramDir.empty();
}

bool SettingsFileLacksCr(std::string_view file) {
  DosFile handle;
  if (DosOpenRead(file, handle) != kDosOk) return false;
  char buffer[4096];
  size_t got = 0;
  bool any = false;
  bool cr = false;
  while (!cr && DosRead(handle, buffer, sizeof buffer, &got) == kDosOk && got > 0) {
    any = true;
    cr = std::memchr(buffer, '\r', got) != nullptr;
  }
  DosClose(handle);
  return any && !cr;
}
