#pragma once

// Asks where to begin browsing: 1 current directory, 2 upload directory, 3 quit.
int StartMenu();
