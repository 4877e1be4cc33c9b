// SAUCE, the record that art files carry behind their art: 128 bytes at the very end of
// the file, "SAUCE" first, optionally behind a comment block ("COMNT" and 64 bytes a line)
// and an end-of-file mark (Ctrl-Z). One reader for the whole record, used by the picker,
// the viewer and the exports. A field that lies is ignored on its own: the record's other
// fields still count, and no field is ever trusted for how much to read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t kSauceRecordBytes = 128;
inline constexpr size_t kSauceCommentLineBytes = 64;
inline constexpr size_t kSauceCommentIdBytes = 5;  // "COMNT"
// The most a record and its comment block can take at the end of a file.
inline constexpr size_t kSauceMaxTailBytes =
    1 + kSauceCommentIdBytes + 255 * kSauceCommentLineBytes + kSauceRecordBytes;

// SAUCE data types the viewer acts on.
inline constexpr uint8_t kSauceCharacter = 1;
inline constexpr uint8_t kSauceBinaryText = 5;
inline constexpr uint8_t kSauceXBin = 6;
// File types of character data.
inline constexpr uint8_t kSauceAnsiMation = 2;

enum class SauceAspect : uint8_t { kNone, kLegacy, kSquare };

struct SauceRecord {
  bool valid = false;  // "SAUCE" stood where the record belongs
  // The text fields as the record holds them, code page 437, trailing blanks and NULs cut.
  std::string title;
  std::string author;  // the picker's "creator"
  std::string group;
  std::string date;  // CCYYMMDD as written; date_valid when it is a real date
  bool date_valid = false;
  uint32_t file_size = 0;  // the art's size as the record tells it (not trusted)
  uint8_t data_type = 0;
  uint8_t file_type = 0;
  uint16_t tinfo[4] = {};
  uint8_t comment_lines = 0;          // as the record tells it
  std::vector<std::string> comments;  // the lines of the comment block found before it
  uint8_t flags = 0;                  // TFlags as stored
  // The flags, for character and binary text data, each only when valid:
  bool ice_colours = false;                 // bit 0: bright backgrounds instead of blink
  int letter_spacing_px = 0;                // bits 1-2: 8 or 9 dots a cell, 0 when not said
  SauceAspect aspect = SauceAspect::kNone;  // bits 3-4
  std::string font_name;                    // TInfoS, when zero-terminated
  // Where the art ends in the file: before the end-of-file mark that precedes the comment
  // block or the record, or before those when there is no mark.
  uint64_t art_bytes = 0;
};

// Reads the record from the last bytes of a file (tail: its last tail_size bytes, as many
// as kSauceMaxTailBytes or the whole file when shorter; file_size: the whole file's).
// Without a record, valid is false and art_bytes is file_size.
SauceRecord ReadSauce(const uint8_t* tail, size_t tail_size, uint64_t file_size);

// The width of a character or binary text page that the record gives (0: none said).
int SauceColumns(const SauceRecord& record);
// The record's date as YYYY-MM-DD; empty when it is no real date.
std::string SauceDateText(const SauceRecord& record);
