#pragma once

#include <string_view>

// Prints one line at the console cursor, with "^" and two digits setting the whole text
// attribute and "^LN" a line break. A line that would not fit on one 80-column row is
// replaced by a two-part warning.
void WriteColorCoded(std::string_view text);
