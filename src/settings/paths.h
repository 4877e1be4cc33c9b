// Finding the program's own files.
#pragma once

#include <string>
#include <string_view>

std::string SearchPathDir(std::string_view name);
bool FileExists(std::string_view name);
