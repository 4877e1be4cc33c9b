// What the parts of the DOS view share among themselves: the drive table, parsed DOS
// paths, the name tables of host directories and the walk from a drive root to a
// directory. Besides the DOS view's own files, only tests, fuzz targets and benchmarks
// that reach into its tables include this; no layer above does.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/short_string.h"

// A DOS directory path (drive letter, colon and root backslash included) is shorter than
// kDirChars, so that with a backslash after it it still fits the program's directory
// strings.

// ---- Drives (drives.cpp) ----------------------------------------------------------

// Host directory of a drive (1 = A), empty when the letter has no mapping.
const std::string& DosDriveHost(int drive);
// True when the drive is mapped and its host directory exists.
bool DosDriveReady(int drive);

// A DOS path taken apart: its drive and the names from the root down, upper-cased, with
// "." and ".." steps resolved.
struct DosPath {
  int drive = 0;
  std::vector<std::string> parts;
};

// Takes a DOS path apart against the current directory of its drive. A ".." at the root
// stays at the root when clamp_at_root is set and is kDosPathNotFound otherwise. A drive
// letter that is not A to Z gives kDosInvalidDrive. Does not look at the host.
int DosParsePath(std::string_view path, bool clamp_at_root, DosPath* out);
// "C:\" or "C:\ART\NEW" for the first count parts of a parsed path.
std::string DosPathText(const DosPath& path, size_t count);

// ---- Names (names.cpp) -------------------------------------------------------------

// A name in the 11-character form of a directory entry: 8 of name, 3 of extension,
// padded with blanks.
using DosFcbName = std::array<char, 11>;
DosFcbName DosFcbFromName(std::string_view dos_name);
// The same form for a search mask: "*" fills the rest of its field with "?".
DosFcbName DosFcbFromMask(std::string_view mask);
bool DosFcbMatch(const DosFcbName& mask, const DosFcbName& name);

// True for a valid upper-case 8.3 name: 1 to 8 name characters, optionally a dot and 1 to
// 3 extension characters, all of them allowed in DOS names.
bool DosValidName(std::string_view dos_name);
// The host name as an upper-cased 8.3 name when it is valid UTF-8, every character has an
// exact code page 437 form and the result is a valid 8.3 name; empty otherwise.
std::string DosExactName(std::string_view host_name);
// The alias parts of a host name: up to 6 name characters and up to 3 of the last
// extension, spaces and extra dots dropped, characters DOS does not allow as "_".
void DosAliasBasis(std::string_view host_name, std::string* base, std::string* ext);

// What the listing of a host directory says an entry is. A link, or an entry of a file
// system whose listing gives no kinds, has to be looked at to tell.
enum DosHostKind : uint8_t {
  kHostUnknown = 0,
  kHostDirectory,
  kHostFile,   // an ordinary file
  kHostOther,  // a socket, a device or a fifo
};

// One entry of a host directory with the DOS name it goes by.
struct DosDirEntry {
  std::string_view host_name;  // inside DosDirTable::host_names, followed by a NUL
  std::string dos_name;
  DosFcbName fcb{};
  DosHostKind kind = kHostUnknown;
};

// What a look at one entry found: enough for its DOS attributes, size and date. A searcher
// fills it the first time it looks at the entry, so the searches of an unchanged directory
// look at each entry once. (A file changed in place, without a change to its directory,
// keeps what was found until the directory changes or its table is forgotten.)
struct DosEntryLook {
  bool looked = false;
  bool found = false;  // the entry could be looked at (a dangling link cannot)
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  uint32_t size = 0;
  uint32_t time = 0;  // packed DOS date and time
};

// The DOS names of one host directory. entries are sorted by host name (byte order).
struct DosDirTable {
  std::string host_names;  // every host name, each followed by a NUL
  std::vector<DosDirEntry> entries;
  // The entries by DOS name: open addressing over entry indices (index + 1, 0 for a free
  // slot, the name's hash beside it), twice as many slots as entries, so a large directory
  // costs no allocation per name.
  std::vector<uint64_t> name_slots;
  // One per entry once a search has looked at any; remembered with the table.
  mutable std::vector<DosEntryLook> looks;
  const DosDirEntry* Find(std::string_view dos_name) const;
  const DosDirEntry* FindHost(std::string_view host_name) const;
  DosDirTable() = default;
  DosDirTable(const DosDirTable&) = delete;  // entries point into host_names
  DosDirTable& operator=(const DosDirTable&) = delete;
};

// Gives each host name its DOS name: valid names claim their own upper-case form first
// (in host-name order), the rest get NAME~N.EXT with the smallest free N. packed_names
// holds the host names, each followed by a NUL; kinds (when not empty) the kind of each,
// in the same order. With the table the directory had before it changed (previous), a
// name keeps the alias it had, as a DOS disk keeps the alias it stored: a path the
// program kept (the current directory, the start directory) leads where it led while its
// names are there, whatever arrives beside them.
void DosAssignNames(std::string packed_names, const std::vector<DosHostKind>& kinds,
                    DosDirTable* table, const DosDirTable* previous = nullptr);
void DosAssignNames(const std::vector<std::string>& host_names, DosDirTable* table);

// True for a name that is its own DOS name whatever else its directory holds: a valid 8.3
// name in plain upper case (ASCII only). Every other host spelling of the same DOS name
// (lower case, an accented letter) sorts after it, so it claims the name first.
bool DosPlainName(std::string_view name);

// ---- Directory tables (tables.cpp) -------------------------------------------------

// The name table of a host directory, read again when the directory has changed.
// *error: kDosPathNotFound when it is missing or no directory, kDosAccessDenied when it
// cannot be read.
std::shared_ptr<const DosDirTable> DosReadDirTable(const std::string& host_dir, int* error);
// The table of host_dir when one is remembered and the directory has not changed since;
// null otherwise (nothing is read).
std::shared_ptr<const DosDirTable> DosRememberedDirTable(const std::string& host_dir);
// Forgets every remembered table (the benchmark uses it to measure a cold listing) and
// goes back to the usual trust delay.
void DosForgetDirTables();
// How many host directories have been read in full since the program started; for tests
// and benchmarks that check when a name needs its directory's table.
uint64_t DosDirTablesRead();
// How long after its last change a directory's table may be remembered; for tests.
void DosSetTableTrustDelay(int64_t delay_ns);
// For tests: false reads every directory as a file system that tells no kinds in its
// listing does, so that every entry is looked at; it stays so until set back. Forgets
// every remembered table.
void DosUseListedKinds(bool use);

// True when host_dir holds an entry spelled exactly name, a plain DOS name
// (DosPlainName), which then is that entry's DOS name: found by looking the name up,
// without reading the directory. False when it is missing or in doubt: the directory
// cannot be read (its listing would fail, so the name is not found either), or the same
// entry answers to the name in lower case too (a file system that ignores case, where the
// entry's own spelling may differ). The caller then goes by the directory's name table.
bool DosHostHoldsPlainName(const std::string& host_dir, std::string_view name);
// Whether host_dir surely holds no entry named dos_name, told by one pass over its names
// without making its table: a name without "~" is no alias, so only an entry whose own
// name it is can carry it. False when the directory cannot be listed (its table then tells
// why) or an entry may carry it (its table tells which one does).
bool DosHostSurelyLacks(const std::string& host_dir, const std::string& dos_name);

struct DosPack;

// Where a DOS directory lies: a host directory, or a directory inside a pack (packs on).
struct DosPlace {
  std::string host;  // the host directory; in a pack, the host path messages give it
  std::shared_ptr<const DosPack> pack;  // null on the host
  int32_t dir = 0;                      // in a pack: which of its directories
};

// Walks from the root of path.drive through the first count parts, each a directory or a
// pack. Gives the place, or an error: kDosInvalidDrive, kDosPathNotFound (a part that is
// missing, no directory, or a path longer than DOS allows), kDosAccessDenied (a directory
// on the way that cannot be read) or why a pack on the way cannot be entered.
int DosWalkDirs(const DosPath& path, size_t count, DosPlace* place);
// The walk for a path that must stay on the host (where the program starts).
int DosWalkHostDirs(const DosPath& path, size_t count, std::string* host_dir);

// The named entry of a parsed path.
struct DosLocated {
  DosPlace dir;           // the place that holds it (a path without parts: the root itself)
  std::string host_path;  // its host path; in a pack, the one messages give it
  int32_t member = -1;    // in a pack: the member it is; -1 for one of the pack's directories
  bool in_pack = false;   // it lies in a pack
  bool pack = false;      // it is a pack itself (packs on): a directory to the DOS view
  bool directory = false; // it is a directory (a host directory, or one of a pack's)
};
// Errors as DosWalkDirs, and kDosFileNotFound for a missing last part.
int DosLocate(const DosPath& path, DosLocated* located);
// The host path of the named entry of a parsed path (the drive root for a path without
// parts); in a pack, the path messages give it.
int DosLocate(const DosPath& path, std::string* host_path);

// dir + "/" + name, without doubling the slash of the host root.
std::string DosHostJoin(const std::string& dir, std::string_view name);
// Maps a host errno to a DOS error number.
int DosErrorFromErrno(int host_errno);

// ---- Directory search (search.cpp) -------------------------------------------------
// The packed DOS date and time (date in the high word) of a host time stamp, within the
// years DOS can hold, 1980 to 2107.
uint32_t DosPackedTime(time_t host_time);

// ---- Environment (env.cpp) ---------------------------------------------------------
void DosResetEnvironment();
