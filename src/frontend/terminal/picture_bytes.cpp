/*
 * Encodes bytes as padded base64, appended after what the string already holds; empty input adds
 * nothing.
 */
#include "frontend/terminal/picture_bytes.h"

void AppendBase64(const uint8_t* bytes, size_t size, std::string* out) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out->reserve(out->size() + (size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t group = static_cast<uint32_t>(bytes[i]) << 16 |
                           static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out->push_back(kDigits[(group >> shift) & 63]);
  }
  // One or two bytes are left, and the missing low bits are zero: the single byte 0x4D becomes
  // TQ==, while two bytes give three digits and one =.
  if (i < size) {
    uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < size) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    out->push_back(kDigits[(group >> 18) & 63]);
    out->push_back(kDigits[(group >> 12) & 63]);
    out->push_back(i + 1 < size ? kDigits[(group >> 6) & 63] : '=');
    out->push_back('=');
  }
}
