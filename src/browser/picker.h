// The browser screen: the header with the column labels and the logo, and a window of
// seven list rows over the file list, each art file with the title and creator of its
// SAUCE record.
#pragma once

#include <cstdint>

#include "browser/file_list.h"

// Shows the list until the user picks an art file (ChosenFile := its name) or presses
// Escape (ChosenFile := "*"). Entering a directory or a drive rebuilds the list there.
// TopIndex and SelectedIndex are kept across calls, so the picker comes back to its place.
void PickFile();

// The parts of the picker, as PickFile runs them.
// Brings TopIndex and SelectedIndex into range, fills the seven window rows (reading the
// SAUCE record of each art file that shows for the first time) and waits for the end of a
// vertical retrace.
void RedrawPicker();
// Moves the highlight by step entries and the window along when the highlight leaves it.
void StepPicker(int step);
// The last entry the window showed at its last redraw.
int32_t PickerBottomIndex();
// Looks for the SAUCE record in the entry's file, once for the life of the list.
void LoadSauce(FileEntry& entry);
