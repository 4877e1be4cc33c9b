// Fuzz target for the replies to the graphics query at start: any bytes, split into reads
// wherever the input holds FFh. Every byte comes back as a key or goes with a reply, so
// the keys never outnumber the bytes, and once the waiting is over nothing is held back;
// whatever the replies say, the sizes taken from them are sizes a terminal can have.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontend/terminal/graphics_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ProbeReplies replies;
  std::string keys;
  std::string read;
  size_t fed = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == 0xFF) {
      replies.Feed(read);
      fed += read.size();
      read.clear();
      keys += replies.TakeKeys(false);
      continue;
    }
    read += static_cast<char>(data[i]);
  }
  keys += replies.TakeKeys(true);
  if (keys.size() > fed) std::abort();
  if (!replies.TakeKeys(true).empty()) std::abort();
  const TerminalGraphics& found = replies.Found();
  // A text area is a size a terminal can have, both figures or neither.
  if (found.text_area_width_px < 0 || found.text_area_height_px < 0) std::abort();
  if (found.text_area_width_px > kMaxTextAreaPx || found.text_area_height_px > kMaxTextAreaPx)
    std::abort();
  if ((found.text_area_width_px == 0) != (found.text_area_height_px == 0)) std::abort();
  int cell_width_px = 0, cell_height_px = 0;
  if (CellSizeFromTextArea(found.text_area_width_px, found.text_area_height_px, 80, 25,
                           &cell_width_px, &cell_height_px) &&
      (cell_width_px > kMaxCellWidthPx || cell_height_px > kMaxCellHeightPx))
    std::abort();
  return 0;
}
