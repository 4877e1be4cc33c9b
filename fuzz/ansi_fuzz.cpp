// Fuzz target for the ANSI interpreter: any bytes, in chunks of any length, from any
// start cursor. Address and undefined-behaviour checks catch a store outside the text page
// or an overflowing cursor; the run is then repeated byte by byte through AnsiWriteByte,
// and the two must leave the same page, attribute and interpreter state (cursor, row
// maximum, saved cursor, parser state and parameter text).
//
// Input: 4 bytes start column, 4 bytes start row, 1 byte attribute, then chunks: a length
// byte and that many bytes; a length of 0 is the viewer's line end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/text_page.h"
#include "screen/ansi.h"

namespace {

struct Start {
  int32_t column = 1;
  int32_t row = 1;
  uint8_t attr = 0x07;
};

uint8_t first_page[kTextPageBytes];

int32_t ReadInt32(const uint8_t* bytes) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
  return static_cast<int32_t>(value);
}

void Begin(const Start& start) {
  // The bell waits 75 ms; on the virtual clock that costs nothing.
  ClockUseVirtual(true);
  std::memset(TextPage, 0, TextPageBytes());
  AnsiReset();
  TextAttr = start.attr;
  AnsiSetCursor(start.column, start.row);
}

void LineEnd() {
  Ansi.AnsiColumn = 1;
  Ansi.AnsiRow = static_cast<int32_t>(static_cast<uint32_t>(Ansi.AnsiRow) + 1u);
  Ansi.AnsiMaxRow = static_cast<int32_t>(static_cast<uint32_t>(Ansi.AnsiMaxRow) + 1u);
}

// Walks the chunks; by_bytes feeds each byte alone instead of the chunk as a text.
void Feed(const uint8_t* data, size_t size, bool by_bytes) {
  size_t pos = 0;
  while (pos < size) {
    const size_t length = data[pos++];
    if (length == 0) {
      LineEnd();
      continue;
    }
    const size_t take = length < size - pos ? length : size - pos;
    if (by_bytes) {
      for (size_t i = 0; i < take; ++i) AnsiWriteByte(data[pos + i]);
    } else {
      AnsiWriteText(std::string_view(reinterpret_cast<const char*>(data + pos), take));
    }
    pos += take;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Start start;
  if (size >= 9) {
    start.column = ReadInt32(data);
    start.row = ReadInt32(data + 4);
    start.attr = data[8];
    data += 9;
    size -= 9;
  }

  Begin(start);
  Feed(data, size, false);
  std::memcpy(first_page, TextPage, sizeof first_page);
  const AnsiState first_state = Ansi;
  const uint8_t attr = TextAttr;

  Begin(start);
  Feed(data, size, true);
  if (std::memcmp(first_page, TextPage, sizeof first_page) != 0 || !(first_state == Ansi) ||
      attr != TextAttr) {
    __builtin_trap();
  }
  return 0;
}
