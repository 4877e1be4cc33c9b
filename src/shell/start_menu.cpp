#include "shell/start_menu.h"

// Until the menu is drawn, the choice is always the current directory.
int StartMenu() { return 1; }
