// The list of subdirectories, art files and drives that the picker shows.
#pragma once

// Fills the file list for the current directory. last_change_failed: the caller's change
// of directory and its return to the start directory both failed.
void BuildFileList(bool last_change_failed);
// True when the platform reports a disk size above 0 for the drive letter.
bool DrivePresent(char letter);
