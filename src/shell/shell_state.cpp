#include "shell/shell_state.h"

#include "browser/browser_state.h"
#include "platform/bios.h"
#include "platform/dos/dos.h"

ShellState Shell;

void RestoreStartState() {
  BiosSetVideoMode(Shell.SavedVideoMode);
  DosChangeDir(Browser.StartDir);
  BiosSetCursorShape(7, 8);
}
