// The exports: art files turned into files of their own without opening a screen. Each
// powers the PC on by itself, renders the art into the text page through the viewer's own
// reading, and writes what the adapter would show.
#pragma once

#include <string>
#include <vector>

struct ExportRequest {
  std::string art_host_path;           // the art file as the user named it
  std::vector<std::string> dos_words;  // the command line as the program sees it
  std::string png_path;                // the picture to write
  int cell_width_px = 9;               // 8 or 9 dots a character cell
};

// --export: the art file's every row as one PNG. Returns the exit code of the run; what
// went wrong is said on standard error.
int ExportArt(const ExportRequest& request);
