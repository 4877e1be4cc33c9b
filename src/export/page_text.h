// The art in the text page as text: every row the viewer can scroll to (the page of
// page_picture.h, at the adapter's row width), one line a row with its trailing blanks
// left out, in the colours the adapter shows. Four forms: UTF-8 with the colour sequences
// of today's terminals (cat, less -R); code page 437 with the 16-colour sequences of the
// art's own files, which the viewer and its kin read back to the same page; the glyphs
// alone; one web page.
#pragma once

#include <cstdint>
#include <string>

#include "formats/sauce.h"
#include "frontend/options.h"
#include "frontend/term_colors.h"

struct PageTextSetup {
  ExportFormat format = ExportFormat::kUtf8Ansi;  // any but kPng
  ColorMode color_mode = ColorMode::kTrueColor;   // the UTF-8 form's colours
  std::string title;                              // the web page's title: the art file's name
  // The art file's own record: its title, author, group, date and comments go into the
  // record of the code page 437 copy, so the credits travel with the art.
  SauceRecord sauce;
};

// Writes the page of an art of row_count rows (the reader's row count) to host_path ("-":
// standard output, which stays open). False with a one-line reason when it cannot be
// written.
bool WritePageText(const std::string& host_path, int32_t row_count, const PageTextSetup& setup,
                   std::string* error);
