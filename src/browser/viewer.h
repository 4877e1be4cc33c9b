#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Zero-fills the whole text page after a vertical retrace.
void ClearTextPage();
// Shows ChosenFile on the whole screen until the user leaves it with Escape.
void ViewArt();
// Renders a text file into the text page from row 1, in chunks through the ANSI
// interpreter, up to its first Ctrl-Z, until 201 rows are reached or after its first
// 16 MB. Returns the row count: 0 when the file cannot be opened.
int32_t RenderArtFile(std::string_view path);
// The same for a file named by its host path, outside the drives (the exports' way in);
// *dos_error tells why a file could not be opened (kDosOk when it was).
int32_t RenderArtHostFile(const std::string& host_path, int* dos_error);
