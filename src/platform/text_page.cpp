#include "platform/text_page.h"

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> storage(kTextPageBytes, 0);
bool extended_page = false;

void UseStorage() {
  TextPage = storage.data();
  TextPageMask = static_cast<uint32_t>(storage.size() - 1);
}

}  // namespace

uint8_t* TextPage = storage.data();
uint32_t TextPageMask = kTextPageBytes - 1;

uint32_t TextPageBytes() {
  return TextPageMask + 1;
}

uint32_t DisplayMemoryBytes() {
  return extended_page ? TextPageBytes() : kDisplayMemoryBytes;
}

void TextPageUseExtended(bool extended) {
  extended_page = extended;
  TextPageClear();
}

bool TextPageExtended() {
  return extended_page;
}

void TextPageClear() {
  if (storage.size() != kTextPageBytes) {
    storage.assign(kTextPageBytes, 0);
    storage.shrink_to_fit();
  } else {
    std::memset(storage.data(), 0, storage.size());
  }
  UseStorage();
}

bool TextPageRoomFor(int64_t offset) {
  if (!extended_page) return true;
  const uint64_t end = static_cast<uint64_t>(offset) + 2;
  if (end > kMaxTextPageBytes) return false;
  size_t size = storage.size();
  while (size < end) size *= 2;
  storage.resize(size, 0);
  UseStorage();
  return true;
}

void TextPageScrollUp(int64_t first_offset, int64_t row_bytes, int rows, uint8_t attr) {
  if (rows < 1 || row_bytes < 2) return;
  for (int r = 0; r + 1 < rows; ++r)
    for (int64_t i = 0; i < row_bytes; i += 2) {
      const int64_t to = first_offset + r * row_bytes + i;
      const int64_t from = to + row_bytes;
      const uint32_t f = static_cast<uint32_t>(from) & TextPageMask;
      PokeCell(to, TextPage[f], TextPage[(f + 1) & TextPageMask]);
    }
  for (int64_t i = 0; i < row_bytes; i += 2) PokeCell(first_offset + (rows - 1) * row_bytes + i, 0x20, attr);
}
