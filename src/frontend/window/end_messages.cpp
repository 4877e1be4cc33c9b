#include "frontend/window/end_messages.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/cp437.h"

namespace {

constexpr uint8_t kMessageAttr = 0x1F;  // white on blue
constexpr uint8_t kHintAttr = 0x1E;     // yellow on blue
constexpr char kHint[] = "Press a key to close this window.";

// The line in code page 437, a character it lacks shown as "?".
std::string InCodePage437(std::string_view utf8) {
  std::string text;
  size_t at = 0;
  while (at < utf8.size()) {
    const int32_t code_point = DecodeUtf8(utf8, &at);
    uint8_t ch = '?';
    if (code_point < 0 || !UnicodeToCp437(static_cast<char32_t>(code_point), &ch)) ch = '?';
    text.push_back(static_cast<char>(ch));
  }
  return text;
}

}  // namespace

void WriteEndMessages(const std::vector<std::string>& lines, CellView* view) {
  if (view->columns <= 0 || view->rows <= 1) return;
  const size_t width = static_cast<size_t>(view->columns);
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    const std::string text = InCodePage437(line);
    size_t at = 0;
    do {
      // A line wider than the screen breaks at its last blank that fits, a word longer
      // than a row where the row ends.
      size_t length = std::min(width, text.size() - at);
      if (at + length < text.size()) {
        const size_t blank = text.rfind(' ', at + length);
        if (blank != std::string::npos && blank > at) length = blank - at;
      }
      rows.push_back(text.substr(at, length));
      at += length;
      if (at < text.size() && text[at] == ' ') ++at;
    } while (at < text.size());
  }
  // One row for the hint; the first messages when they are more than the screen holds.
  const size_t room = static_cast<size_t>(view->rows) - 1;
  if (rows.size() > room) rows.resize(room);
  rows.push_back(kHint);

  view->preset_row_scan = 0;
  view->pan_px = 0;
  const int first_row = view->rows - static_cast<int>(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = first_row + static_cast<int>(i);
    const uint8_t attr = i + 1 == rows.size() ? kHintAttr : kMessageAttr;
    for (int column = 0; column < view->columns; ++column) {
      uint8_t* cell = ViewCell(*view, row, column);
      const size_t at = static_cast<size_t>(column);
      cell[0] = at < rows[i].size() ? static_cast<uint8_t>(rows[i][at]) : ' ';
      cell[1] = attr;
    }
  }
  if (view->cursor_row >= first_row) view->cursor_visible = false;
}
