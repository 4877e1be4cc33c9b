// The screen as it stood at the end of a run (or at a snap of the key script), for
// automation.
#pragma once

#include <string>

#include "frontend/cell_view.h"
#include "platform/output_file.h"

// The file a dump goes to: FILE.txt (25 lines of UTF-8), FILE.json, FILE.png (the picture
// as the window shows it, an indexed 16-colour PNG), or "-" for the text on standard
// output. It is opened when the options are read, so that a name that cannot be written is
// refused before the screen opens; an existing file keeps its content until the dump is
// complete and takes its place (platform/output_file.h).
struct DumpFile {
  OutputFile file;
  bool json = false;
  bool png = false;
};

// False with a one-line reason when the file cannot be written.
bool OpenDump(const std::string& host_path, DumpFile* dump, std::string* error);
bool DumpIsOpen(const DumpFile& dump);
// Writes the picture and completes the file; false with a one-line reason when the writing
// fails (an existing file then stays as it was).
bool WriteDump(DumpFile* dump, const CellView& picture, int exit_code, std::string* error);

// The window and the terminal write the dump as the run ends, after the display has
// closed (register before the display connects: hooks run newest first), so a failure is
// told on the restored terminal.
void DumpAtEnd(const DumpFile& file);

// What a screen said, for the terminal after the run: the rows down to the last one with
// anything but blanks on it, each without its trailing blanks, as UTF-8 lines.
std::string FinalScreenText(const CellView& view);
