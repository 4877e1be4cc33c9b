// The list of subdirectories, art files and drives that the picker shows: directories in
// name order, then art files in name order, then the drives from A: to LastDrive.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/sauce.h"

enum FileKind : uint8_t {
  KindDrive = 0,
  KindDirectory = 1,  // ".." included
  KindSauceFile = 2,  // an art file whose SAUCE record has been found
  KindArtFile = 3,    // an art file with no SAUCE record found, or not looked at yet
  KindFree = 4,       // a slot not in use
};

inline constexpr size_t kSauceBytes = 128;

struct FileEntry {
  std::string Name;      // 8.3 name in upper case (at most 12), or a drive's "A:"
  std::string HostName;  // the entry's own name on the host (UTF-8); empty for drives
  std::string Shown;     // what the picker's name column shows (code page 437)
  FileKind Kind = KindFree;
  bool Pack = false;         // a directory that is an art pack (ZIP, LHA, ...) the view enters
  uint8_t SauceChecked = 0;  // art files: 1 once the picker has looked for a SAUCE record
  std::array<uint8_t, kSauceBytes> Sauce{};  // the file's last 128 bytes, for KindSauceFile
  // The whole record with its comments, read once when the SAUCE panel first shows it.
  std::shared_ptr<const SauceRecord> Details;
  uint64_t FileSize = 0;  // with Details: the file's size in bytes
};

inline constexpr size_t kFileListSlots = 256;
// Directories and art files taken at most; the drives come on top of these. With the
// whole-directory extension every entry is taken.
inline constexpr int32_t kMaxListedFiles = 225;

// At least kFileListSlots slots, more when a whole directory needs them.
extern std::vector<FileEntry> FileList;
extern int32_t EntryCount;  // slots 0 .. EntryCount - 1 are the list

// Fills the file list for the current directory. last_change_failed: the caller's change
// of directory and its return to the start directory both failed; the list is then built
// from the start directory, if it can be entered, with the directories matching FileMask.
void BuildFileList(bool last_change_failed);
// Moves slots index .. (the last but one) one slot up (the last slot's contents are lost)
// to free slot index, whose contents are then for the caller to fill.
void OpenSlot(size_t index);
// The name column of the picker: long host names are cut to this many characters, the
// last of them this mark.
inline constexpr size_t kShownNameChars = 15;
inline constexpr char kCutMark = '\xAF';  // >>
// What the picker shows of each entry's name: its 8.3 name, or with long names on its host
// name when that is not its DOS name (cut to the column; names that would come out alike
// keep their 8.3 aliases, so every entry stays distinct).
void AssignShownNames();
// True when the platform reports a disk size above 0 for the drive letter (either case).
bool DrivePresent(char letter);
