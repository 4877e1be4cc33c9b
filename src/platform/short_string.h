// The lengths the program gives its strings, and small helpers for text. The program keeps
// its strings in std::string; where it had a fixed-length string, a longer value keeps only
// its first characters (CutTo to the limit below), and DOS paths are made to fit them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A directory with its drive and trailing backslash.
inline constexpr size_t kDirChars = 67;
// A full path with drive, directories and name.
inline constexpr size_t kFullPathChars = 79;
// A file mask or a chosen file name.
inline constexpr size_t kMaskChars = 14;

inline std::string CutTo(std::string_view value, size_t max_chars) {
  return std::string(value.substr(0, max_chars));
}

// The elements of a list separated by one character, empty elements included ("a;;b"
// gives "a", "", "b"; an empty text gives one empty element).
std::vector<std::string_view> SplitList(std::string_view text, char separator);

// The text with its control bytes (00h-1Fh, 7Fh) written as \xNN, so that a message
// naming outside input cannot move the cursor or change the terminal when it is shown.
std::string PrintableText(std::string_view text);
