#include "settings/settings_state.h"

#include <unistd.h>

#include <cstring>

#include "platform/dos/dos.h"
#include "platform/short_string.h"
#include "settings/paths.h"

SettingsState Settings;

namespace {

// Anything of that name on the host counts: a file the program cannot read is reported
// when it is read, as the program directory's would be.
bool HostEntryExists(const std::string& host_path) {
  return access(host_path.c_str(), F_OK) == 0;
}

}  // namespace

std::string SettingsFile() {
  if (!Settings.UserSettingsFile.empty()) return Settings.UserSettingsFile;
  return Settings.ProgramDir + "VekVIEW.INI";
}

int OpenSettingsText(std::string_view file, DosTextFile& text) {
  if (!file.empty() && file.front() == '/') return DosTextOpenHostFile(std::string(file), text);
  return DosTextOpen(file, text);
}

bool SettingsFileExists() {
  if (!Settings.UserSettingsFile.empty()) return HostEntryExists(Settings.UserSettingsFile);
  return FileExists(SettingsFile());
}

std::string InstalledProgramDir() {
  // A directory on the path without the settings file gives way to the program's own
  // directory when that one has it: a link to the program on the path leads to where its
  // files are.
  std::string dir = SearchPathDir(DosProgramName());
  const std::string program = DosProgramPath();
  const std::string own = program.empty()
                              ? std::string()
                              : CutTo(program.substr(0, program.rfind('\\') + 1), kDirChars);
  if (dir.empty() ||
      (!FileExists(dir + "VekVIEW.INI") && !own.empty() && FileExists(own + "VekVIEW.INI")))
    dir = own;
  // An installed program: PREFIX/bin/vekview with its data in PREFIX/share/vekview.
  if (!own.empty() && !FileExists(dir + "VekVIEW.INI")) {
    const size_t parent = own.rfind('\\', own.size() - 2);
    const std::string data =
        parent == std::string::npos ? std::string() : own.substr(0, parent + 1) + "SHARE\\VEKVIEW\\";
    if (!data.empty() && data.size() <= kDirChars && FileExists(data + "VekVIEW.INI")) dir = data;
  }
  return dir;
}

bool LocateProgramDir() {
  Settings.UserSettingsFile.clear();
  if (FileExists("VekVIEW.EXB")) {
    std::string dir = DosCurrentDir();
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    Settings.ProgramDir = CutTo(dir, kDirChars);
    return true;
  }
  Settings.ProgramDir = InstalledProgramDir();
  if (Settings.ProgramDir.empty()) return false;
  const std::string user = UserSettingsPath();
  if (!user.empty() && HostEntryExists(user)) Settings.UserSettingsFile = user;
  return true;
}

bool SettingsFileLacksCr(std::string_view file) {
  DosTextFile text;
  if (OpenSettingsText(file, text) != kDosOk) return false;
  char buffer[4096];
  size_t got = 0;
  bool any = false;
  bool cr = false;
  while (!cr && DosRead(text.file, buffer, sizeof buffer, &got) == kDosOk && got > 0) {
    any = true;
    cr = std::memchr(buffer, '\r', got) != nullptr;
  }
  DosTextClose(text);
  return any && !cr;
}
