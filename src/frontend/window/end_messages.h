// The lines a run tells on standard error as it ends, shown in the window too when no
// terminal is there to show them (the window started from the desktop): written over the
// bottom rows of the last screen's picture, with a last row that says how to close the
// window. Only the window's picture changes; the adapter and the dumps keep the screen.
#pragma once

#include <string>
#include <vector>

#include "frontend/cell_view.h"

// Writes the lines (UTF-8; a line wider than the screen goes on over the next rows, broken
// between words where it can) into the bottom rows of the view, aligned to its rows (no
// preset row scan, no panning). As many as the screen holds are shown, the first first.
void WriteEndMessages(const std::vector<std::string>& lines, CellView* view);
