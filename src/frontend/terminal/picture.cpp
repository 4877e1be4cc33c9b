/*
 * Centres the 80 x 25 screen in the terminal, measures how long the view has rested, and builds
 * short pieces of terminal output. ViewMotion compares each picture with the last position noted,
 * on the pictures' own clock.
 */
#include "frontend/terminal/picture.h"

bool ScreenFits(const TerminalSize& size) {
  return size.columns >= kTextColumns && size.rows >= kTextRows;
}

int ScreenOriginRow(const TerminalSize& size) {
  // An odd spare row goes below: 30 rows leave 2 above and 3 below.
  return size.rows > kTextRows ? (size.rows - kTextRows) / 2 : 0;
}

int ScreenOriginColumn(const TerminalSize& size) {
  return size.columns > kTextColumns ? (size.columns - kTextColumns) / 2 : 0;
}

void ViewMotion::Note(const CellView& picture) {
  // An unchanged position keeps the old moved_us_, so the rest time goes on growing.
  if (seen_ && picture.start_address == start_address_ &&
      picture.preset_row_scan == preset_row_scan_)
    return;
  // The first position seen is where the view starts, no motion.
  moved_ = seen_;
  moved_us_ = picture.time_us;
  seen_ = true;
  start_address_ = picture.start_address;
  preset_row_scan_ = picture.preset_row_scan;
}

int64_t ViewMotion::StillFor_us(const CellView& picture) const {
  if (!seen_) return kNeverMoved_us;
  if (picture.start_address != start_address_ || picture.preset_row_scan != preset_row_scan_)
    return 0;
  // Until a second position is noted, the view counts as rested for any threshold.
  return moved_ ? picture.time_us - moved_us_ : kNeverMoved_us;
}

void AppendDecimal(std::string* out, long n) {
  *out += std::to_string(n);
}

void AppendTooSmallMessage(const TerminalSize& size, std::string* out) {
  const std::string message = "vekview needs a terminal of at least 80 x 25 (this one is " +
                              std::to_string(size.columns) + " x " + std::to_string(size.rows) +
                              ")";
  *out += "\x1b[0m\x1b[?25l\x1b[2J\x1b[H";
  // Autowrap is off, so a terminal narrower than the message gets it in pieces.
  const size_t width = size.columns > 0 ? static_cast<size_t>(size.columns) : message.size();
  // The width is at least 1 even when the terminal reports no columns; a step of 0 would never
  // end.
  for (size_t i = 0; i < message.size(); i += width) {
    if (i > 0) *out += "\r\n";
    *out += message.substr(i, width);
  }
}
