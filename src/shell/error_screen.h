#pragma once

#include <string_view>

// The one layout on which start-up errors are reported: two message lines with colour
// codes, an optional detail line, and a bar of upper half blocks on bar_row.
void ShowErrorScreen(std::string_view line1, std::string_view line2, const std::string_view* detail,
                     int bar_row);
// The closing animation of a normal end; runs the restore step first.
void ExitAnimation();
