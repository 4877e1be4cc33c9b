#include "browser/picker.h"

#include "shell/shell_state.h"

// Until the picker screen exists, browsing ends at once.
void PickFile() { Shell.ChosenFile = "*"; }
