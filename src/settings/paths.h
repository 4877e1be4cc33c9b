// Finding the program's own files: the directory along the search path that holds a file,
// and whether a directory search finds anything under a name.
#pragma once

#include <string>
#include <string_view>

// The full directory (drive, path, trailing backslash; at most 67 characters) of the first
// place that holds the file: the current directory first, then each directory of PATH.
// Empty when it is found nowhere. Directories of that name do not count.
std::string SearchPathDir(std::string_view name);
// The same search along a given list of directories separated by ";".
std::string SearchPathList(std::string_view name, std::string_view path_list);
// True when a search for the name (which may hold a directory part and wildcards) finds
// an entry of any kind; names are cut to 79 characters.
bool FileExists(std::string_view name);
