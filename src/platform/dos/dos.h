// The DOS view of the host filesystem. Drive letters map to host directories; paths use
// backslashes; names are 8.3, upper case, in code page 437. A host name that is not a valid
// 8.3 name gets a stable NAME~N.EXT alias, as VFAT gives one, so it can still be listed,
// entered and opened. The view is read-only: nothing here creates or changes a host file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// DOS error numbers.
inline constexpr int kDosOk = 0;
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidDrive = 15;
inline constexpr int kDosNotReady = 21;
inline constexpr int kDosNoMoreFiles = 18;
inline constexpr int kDosReadFault = 30;
// The errors of packs, by the numbers DOS has for their kinds: a file that is no pack the
// view reads (invalid format), one that is damaged (invalid data), a member whose CRC
// check fails, a member whose method needs what the host does not have.
inline constexpr int kDosInvalidFormat = 11;
inline constexpr int kDosInvalidData = 13;
inline constexpr int kDosCrcError = 23;
inline constexpr int kDosNotSupported = 50;
// The words of an error number as a message gives them: "access denied".
const char* DosErrorText(int error);

// File attributes.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolume = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

// ---- Drives -------------------------------------------------------------------------

// Maps drive letters to host directories from a text such as "C=/;D=/home/me/art".
// A null or empty map gives C: = "/" and D: = home (when home is set). A malformed map
// (bad letter, missing "=", relative host path, a letter twice) returns false with a
// one-line reason in *error and leaves the previous mapping alone.
bool DosMountDrives(const char* map, const char* home, std::string* error);

// Makes the drive and directory that hold this host directory current. A host directory
// outside every drive makes the root of C: current. Every other drive starts at its root.
void DosStartIn(const std::string& host_dir);

// Current drive, 1 = A.
int DosCurrentDrive();
// Current directory of a drive (0 = the current drive), with drive letter and colon:
// "C:\" at the root, "C:\ART\NEW" below it (no trailing backslash).
std::string DosCurrentDir(int drive = 0);
// Changes directory as DOS ChDir does: a leading letter and colon first selects that
// drive (when it exists), the rest, if any, changes that drive's directory.
// Returns kDosOk, kDosPathNotFound or kDosInvalidDrive.
int DosChangeDir(std::string_view path);
// Total size in bytes of a drive (1 = A), -1 for a letter with no mapping or whose host
// directory is missing. Never asks anyone anything.
int64_t DosDiskSize(int drive);

// ---- Names and paths ----------------------------------------------------------------

// Full DOS path: drive, colon, backslash, directories from the root, name; "." and ".."
// resolved; a to z upper-cased. Relative paths are taken from the current directory of
// their drive. Does not look at the host.
std::string DosFullPath(std::string_view path);
// The host path of an existing DOS path (file or directory), or empty with *error set.
std::string DosHostPath(std::string_view path, int* error);
// A DOS path as a message on the host names it: its host path, or its full DOS path when
// it names nothing on the host (a file removed meanwhile).
std::string DosPathForMessages(std::string_view path);
// A host path (absolute, or relative to the host's working directory) as a DOS path:
// the drive whose host directory holds it, then each component by its DOS name. Empty
// when it lies outside every drive or does not exist; *why_not (when given) then tells
// which, in a few words that follow the path in a message ("lies outside every drive;
// map a drive to it with VEKVIEW_DRIVES").
std::string DosPathFromHost(const std::string& host_path, std::string* why_not = nullptr);
// The host directory that a drive letter (1 = A) stands for; empty when it has none.
std::string DosDriveHostDir(int drive);
// Code page 437 upper-casing with the country rules (a..z and the national letters).
uint8_t DosUpperChar(uint8_t ch);
std::string DosUpperCase(std::string_view text);

// ---- Directory search ---------------------------------------------------------------

struct DosSearchState;

struct DosSearchRec {
  std::string Name;      // 8.3 DOS name, upper case
  // The entry's own name on the host, as the host spells it; a pack's member's name as the
  // pack stores it (in UTF-8).
  std::string HostName;
  uint8_t Attr = 0;
  uint32_t Size = 0;   // bytes, capped at 4 GB - 1
  uint32_t Time = 0;   // packed DOS date and time
  // A pack (packs on): an archive file, which the view shows as a directory (Attr has the
  // directory bit) that paths continue into.
  bool Pack = false;
  // Search state: the directory being searched, the position of the next candidate and
  // the matches looked at ahead. It holds no host file open between calls.
  std::shared_ptr<DosSearchState> state;
  DosSearchRec() = default;
  DosSearchRec(const DosSearchRec&) = delete;
  DosSearchRec& operator=(const DosSearchRec&) = delete;
  ~DosSearchRec();
};

// What a search tells of each match besides its name.
enum DosFindDetail : uint8_t {
  kDosFindAll,    // Attr, Size and Time as DOS gives them
  // Attr without its read-only bit, Size and Time 0: what tells a directory from a file
  // and decides which entries qualify. The host's listing of a directory says that much of
  // most entries, so they are not looked at one by one.
  kDosFindKinds,
};

// First match of a mask (may hold a directory part and the wildcards * and ?) with the
// DOS attribute rules: ordinary, read-only and archived entries always qualify; hidden,
// system and directory entries only when their bit is in attr; volume labels only when
// attr is exactly kAttrVolume. "." and ".." are found in subdirectories.
// Returns kDosOk, kDosPathNotFound, kDosInvalidDrive, kDosAccessDenied (a directory that
// cannot be read) or kDosNoMoreFiles (nothing matches).
int DosFindFirst(std::string_view mask, uint8_t attr, DosSearchRec& rec,
                 DosFindDetail detail = kDosFindAll);
// Next match; kDosNoMoreFiles when there is none.
int DosFindNext(DosSearchRec& rec);
// Attributes of one named entry (no wildcards); kDosOk or an error.
int DosGetAttr(std::string_view path, uint8_t* attr);

// ---- Environment and command line ---------------------------------------------------

// Environment variable by name (matched in upper case). PATH comes translated into DOS
// paths: each host directory that lies on a drive, joined by ";".
std::string DosGetEnv(std::string_view name);
void DosSetEnv(const std::string& name, const std::string& value);
// Takes over the host environment ("NAME=value" texts, null-terminated list, as environ).
// Where two host names differ only in case, the one written in upper case wins.
void DosSetEnvFromHost(const char* const* host_environment);
// The program's own file name in DOS form (for a host binary "vekview": "VEKVIEW").
void DosSetProgramName(const std::string& dos_name);
std::string DosProgramName();
// The full DOS path of the running program, as DOS gives it to a program behind its
// environment; empty when the program lies on no drive.
void DosSetProgramPath(const std::string& dos_path);
std::string DosProgramPath();
// The words of the command line after the program name.
void DosSetCommandLine(const std::vector<std::string>& words);
const std::vector<std::string>& DosCommandWords();

// The DOS view as a program started from the host finds it: the drives of the map (as
// DosMountDrives takes it; a letter whose directory is missing is said on standard
// error, since it reads as a drive without its disk), the drive and directory of the
// host's working directory current, the running program's own file (its DOS path and
// name; invoked_as, the name it was started by, where the system cannot tell its file),
// and the host environment. False with the reason for a map that cannot be read.
bool DosStartFromHost(const char* drive_map, const char* home, const char* invoked_as,
                      const char* const* host_environment, std::string* error);

// ---- Files --------------------------------------------------------------------------

struct DosFile {
  int fd = -1;
  // A pack member: its bytes in memory, read from pos.
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  uint64_t pos = 0;
};

int DosOpenRead(std::string_view path, DosFile& file);  // kDosOk or an error
// A host file opened by its host path, outside the drives: for the files the program is
// given from the host as such (a user's own settings file, an art file to export), which
// need not lie on any drive. The same rules as DosOpenRead: ordinary files only; with
// packs on, a path through a pack ("art/pack.zip/TOWER.ANS") opens that member.
int DosOpenHostFile(const std::string& host_path, DosFile& file);
// How many host files DosOpenRead has opened since the program started; for
// tests and benchmarks that check how often the program reads a file.
uint64_t DosFilesOpened();
int64_t DosFileSize(DosFile& file);                     // -1 when unknown
int DosSeek(DosFile& file, int64_t offset);
// Reads up to size bytes; *got tells how many came (0 at the end of the file).
int DosRead(DosFile& file, void* buffer, size_t size, size_t* got);
void DosClose(DosFile& file);

// A text file read character by character through a buffer. The text ends at the file's
// physical end or at its first Ctrl-Z (1Ah), whichever comes first.
struct DosTextFile {
  DosFile file;
  std::vector<uint8_t> buffer;
  size_t pos = 0;
  size_t len = 0;
  bool hit_end = false;  // the physical end or a Ctrl-Z has been reached in the buffer
  int error = kDosOk;    // first read error
};

int DosTextOpen(std::string_view path, DosTextFile& text);
int DosTextOpenHostFile(const std::string& host_path, DosTextFile& text);
bool DosTextEof(DosTextFile& text);
// True at a line end: the next character is CR, or the text is at its end.
bool DosTextEoln(DosTextFile& text);
// Next character without taking it; 1Ah at the end.
uint8_t DosTextPeek(DosTextFile& text);
// Takes the next character; 1Ah at the end.
uint8_t DosTextGet(DosTextFile& text);
void DosTextClose(DosTextFile& text);

// ---- Packs ----------------------------------------------------------------------------
// Archives (ZIP, LHA/LZH, RAR, 7-Zip, tar and compressed tar: .ZIP .LZH .LHA .RAR .7Z .TAR
// .TGZ and the like) are directories to the view while packs are on (off at the start):
// a search lists a pack with the directory bit and Pack set, paths continue into it
// ("C:\ART\PACK.ZIP\SUB\TOWER.ANS"), its members get 8.3 names and aliases as host
// names do and are opened and read as files, in memory; a pack inside a pack is entered
// the same way. What cannot be read is said once, at the end of the run.
void DosEnablePacks(bool on);
bool DosPacksEnabled();

// What a pack carries besides its members, for the picker's panel.
struct DosPackAbout {
  std::string format;                // "ZIP", "LHA", "RAR", "7-Zip", "tar", "tar.gz", ...
  std::vector<uint8_t> file_id_diz;  // its FILE_ID.DIZ (at its root) as stored, if any
  std::vector<uint8_t> comment;      // the ZIP archive comment as stored, if any
  // One line: why it cannot be entered, or what of it is not shown; empty when all is well.
  std::string problem;
};
// kDosOk when the path names a pack the view can enter; why it cannot be entered (problem
// says it in words); kDosFileNotFound or kDosPathNotFound when the path names no pack.
int DosPackInfo(std::string_view dos_path, DosPackAbout* about);
// Whether a host path names a pack or something inside one (packs on): "art/pack.zip",
// "art/pack.zip/SUB/TOWER.ANS", by the members' names as stored (or their DOS names).
// *directory: it is a pack or one of its directories.
bool DosPackHostPath(const std::string& host_path, bool* directory);

// Back to an empty state (no drives, no current directories, empty environment); for tests.
void DosReset();
