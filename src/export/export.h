// The exports: art files turned into files of their own without opening a screen. Each
// powers the PC on by itself, renders the art into the text page through the viewer's own
// reading, and writes what the adapter would show. Every export of the program (one file,
// a directory of them, a file manager's thumbnail) goes through ExportArt, so whatever the
// rendering learns shows in all of them.
#pragma once

#include <string>
#include <vector>

#include "frontend/options.h"
#include "frontend/term_colors.h"

// How one art file becomes a file of its own: a picture, or the page as text.
struct ExportLook {
  ExportFormat format = ExportFormat::kPng;
  int cell_width_px = 9;  // 8 or 9 dots a character cell
  int scale = 1;          // whole-number enlargement of the picture
  int thumbnail_px = 0;   // > 0: the first screen only, made to fit a square of this size
  ColorMode color_mode = ColorMode::kTrueColor;  // the colours of the UTF-8 text
};

struct ExportRequest {
  std::string art_host_path;  // the art file as the user named it
  std::string out_path;       // the file to write; "-": standard output
  ExportLook look;
};

// One art file into one file. True, or false with a one-line reason that names the file
// it is about.
bool ExportArt(const ExportRequest& request, std::string* error);

// The file an art file is exported to in a directory of exports: its own name with the
// format's extension added ("TOWER.ANS" gives "TOWER.ANS.png"), so that art of one name
// and several extensions gets pictures of its own.
std::string ExportFileName(const std::string& art_host_path, ExportFormat format);

// The --export or --cat run the options ask for (CheckExportOptions has accepted them):
// one file, every art file named into a directory, on as many worker processes as asked,
// or every art file named as text on standard output, one after the other.
// Returns the run's exit code; what went wrong is said on standard error.
int RunExport(const Options& options);
