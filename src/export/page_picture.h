// The art in the text page as one tall picture: every row the viewer can scroll to, drawn
// as the adapter draws them, for --export.
#pragma once

#include <cstdint>
#include <string>

// The rows of the art (the reader's row count) as far as the display memory holds them,
// less the never-written rows at the bottom (at least one row), in the DAC's colours,
// blinking cells in their shown phase, no cursor. False with a one-line reason when the
// file cannot be written.
bool WritePagePng(const std::string& host_path, int32_t row_count, int cell_width_px,
                  std::string* error);
// The number of text rows WritePagePng draws for the current page.
int PageRowsShown(int32_t row_count);
