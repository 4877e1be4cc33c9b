// The picker's SAUCE panel: for the highlighted entry, over the lower part of the picker's
// screen, the whole SAUCE record of an art file (title, creator, group, date, size, flags,
// font and every comment line), the entry's own host name whole and its file's size. It
// opens and closes with one key and follows the highlight while it is open; its comment
// lines page with Left and Right. For an art pack, its format, what is wrong with it, and
// the FILE_ID.DIZ and archive comment it carries, in their colours.
#pragma once

#include "browser/file_list.h"

// The key that opens and closes the panel.
inline constexpr uint8_t kPanelKey = 9;  // Tab

// Reads the entry's whole record once (its file's last bytes) for the life of the list.
void LoadSauceDetails(FileEntry& entry);
// Draws the panel for the entry, its comment lines from the page given (0 the first); the
// page is brought into range.
void DrawSaucePanel(FileEntry& entry, int* comment_page);
// The rows the panel covers are given back to the picker's header.
void CloseSaucePanel();

// What the picker shows in an entry's name column: the 8.3 name, or with long names on,
// the host name when it is not the DOS name, cut to the column with a mark that says so.
std::string ShownName(const FileEntry& entry);
