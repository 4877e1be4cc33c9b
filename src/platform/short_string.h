// The program's strings are length-prefixed with a fixed maximum length: storing a longer
// value keeps only its first characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline std::string CutTo(std::string_view value, size_t max_length) {
  return std::string(value.substr(0, max_length));
}
