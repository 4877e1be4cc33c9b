/*
 * Decodes the SAUCE record at the end of an art file and works out where the art itself stops.
 * ReadSauce finds the record by counting back from the end of the tail it is given, copies the
 * fields out, then steps back over a comment block and an end-of-file mark. SauceColumns and
 * SauceDateText work on the filled record alone, and rely on its valid and date_valid flags to
 * give 0 or an empty string when there is nothing to tell.
 */
#include "formats/sauce.h"

#include <cstring>

namespace {

constexpr size_t kIdOffset = 0;
constexpr size_t kTitleOffset = 7;
constexpr size_t kTitleBytes = 35;
constexpr size_t kAuthorOffset = 42;
constexpr size_t kAuthorBytes = 20;
constexpr size_t kGroupOffset = 62;
constexpr size_t kGroupBytes = 20;
constexpr size_t kDateOffset = 82;
constexpr size_t kDateBytes = 8;
constexpr size_t kFileSizeOffset = 90;
constexpr size_t kDataTypeOffset = 94;
constexpr size_t kFileTypeOffset = 95;
constexpr size_t kTInfoOffset = 96;
constexpr size_t kCommentsOffset = 104;
constexpr size_t kFlagsOffset = 105;
constexpr size_t kFontOffset = 106;
constexpr size_t kFontBytes = 22;
constexpr uint8_t kEndOfFile = 0x1A;

// Cuts blanks and NULs from the end only; a NUL in the middle stays, since the length is passed
// explicitly. An all-blank field gives an empty string.
std::string Field(const uint8_t* bytes, size_t size) {
  size_t n = size;
  while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] == 0)) --n;
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

uint16_t Word(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// The caller must have checked length and digits first: "19970305" from 4, count 2, gives 3.
int Digits(const std::string& text, size_t from, size_t count) {
  int value = 0;
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

bool RealDate(const std::string& date) {
  if (date.size() != kDateBytes) return false;
  for (char ch : date)
    if (ch < '0' || ch > '9') return false;
  const int year = Digits(date, 0, 4);
  const int month = Digits(date, 4, 2);
  const int day = Digits(date, 6, 2);
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month range is tested before the table is read, so the index stays within 0 to 11.
  return year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1];
}

bool HasFlags(uint8_t data_type) {
  return data_type == kSauceCharacter || data_type == kSauceBinaryText;
}

}  // namespace

SauceRecord ReadSauce(const uint8_t* tail, size_t tail_size, uint64_t file_size) {
  SauceRecord r;
  r.art_bytes = file_size;
  // Keeps the subtraction that gives art_bytes from wrapping below zero.
  if (tail_size > file_size) tail_size = static_cast<size_t>(file_size);
  if (tail_size < kSauceRecordBytes) return r;
  const uint8_t* s = tail + tail_size - kSauceRecordBytes;
  if (std::memcmp(s + kIdOffset, "SAUCE", 5) != 0) return r;
  r.valid = true;
  r.title = Field(s + kTitleOffset, kTitleBytes);
  r.author = Field(s + kAuthorOffset, kAuthorBytes);
  r.group = Field(s + kGroupOffset, kGroupBytes);
  r.date = Field(s + kDateOffset, kDateBytes);
  r.date_valid = RealDate(r.date);
  // The top byte is widened before its shift, as 24 places could reach an int's sign bit.
  r.file_size = static_cast<uint32_t>(s[kFileSizeOffset] | s[kFileSizeOffset + 1] << 8 |
                                      s[kFileSizeOffset + 2] << 16 |
                                      static_cast<uint32_t>(s[kFileSizeOffset + 3]) << 24);
  r.data_type = s[kDataTypeOffset];
  r.file_type = s[kFileTypeOffset];
  for (int i = 0; i < 4; ++i) r.tinfo[i] = Word(s + kTInfoOffset + 2 * static_cast<size_t>(i));
  r.comment_lines = s[kCommentsOffset];
  r.flags = s[kFlagsOffset];
  if (HasFlags(r.data_type)) {
    r.ice_colours = (r.flags & 0x01) != 0;
    // Flags of 0Dh, for example, give bright backgrounds, 9 dots and the legacy aspect.
    const int spacing = (r.flags >> 1) & 0x03;
    r.letter_spacing_px = spacing == 1 ? 8 : spacing == 2 ? 9 : 0;
    const int aspect = (r.flags >> 3) & 0x03;
    r.aspect = aspect == 1   ? SauceAspect::kLegacy
               : aspect == 2 ? SauceAspect::kSquare
                             : SauceAspect::kNone;
    const void* end = std::memchr(s + kFontOffset, 0, kFontBytes);
    if (end != nullptr)
      r.font_name.assign(reinterpret_cast<const char*>(s + kFontOffset),
                         static_cast<const uint8_t*>(end) - (s + kFontOffset));
  }
  // The record's start; the comment block, when the count is right and its id stands
  // where the count puts it, lies before that.
  size_t start = tail_size - kSauceRecordBytes;
  // Two comment lines make 5 + 2 * 64 = 133 bytes. Testing start against this first keeps the
  // compare inside the tail; on a mismatch comments stays empty and start stays at the record.
  const size_t block = kSauceCommentIdBytes + r.comment_lines * kSauceCommentLineBytes;
  if (r.comment_lines > 0 && start >= block &&
      std::memcmp(tail + start - block, "COMNT", kSauceCommentIdBytes) == 0) {
    const uint8_t* line = tail + start - block + kSauceCommentIdBytes;
    for (int i = 0; i < r.comment_lines; ++i, line += kSauceCommentLineBytes)
      r.comments.push_back(Field(line, kSauceCommentLineBytes));
    start -= block;
  }
  if (start > 0 && tail[start - 1] == kEndOfFile) --start;
  // Counted from the file's end, so a partial tail works: with 300 of 1000 bytes and a mark before
  // the record, start is 171 and the art takes 1000 - 129 = 871.
  r.art_bytes = file_size - (tail_size - start);
  return r;
}

int SauceColumns(const SauceRecord& record) {
  if (!record.valid) return 0;
  if (record.data_type == kSauceCharacter || record.data_type == kSauceXBin) return record.tinfo[0];
  // File type 80 means 160 columns.
  if (record.data_type == kSauceBinaryText) return record.file_type * 2;
  return 0;
}

std::string SauceDateText(const SauceRecord& record) {
  if (!record.date_valid) return {};
  return record.date.substr(0, 4) + "-" + record.date.substr(4, 2) + "-" + record.date.substr(6, 2);
}
