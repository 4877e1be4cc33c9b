#include "shell/shell_state.h"

#include "platform/bios.h"
#include "platform/dos.h"

ShellState Shell;

std::string SettingsFile() { return Shell.ProgramDir + "VekVIEW.INI"; }

void RestoreStartState() {
  BiosSetVideoMode(Shell.SavedVideoMode);
  DosChangeDir(Shell.StartDir);
  BiosSetCursorShape(7, 8);
}
