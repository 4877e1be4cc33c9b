// Packs inside the DOS view: what the parts of the view share about archives. A pack (a
// ZIP, LHA, RAR, 7-Zip or tar file, by its name) is a directory of the view when packs are
// on: its members are read into memory, never to disk. ZIP files are read from their
// central directory by pack_zip.cpp (store and deflate with zlib, the old methods through
// Info-ZIP's unzip in pack_unzip.cpp); every other format through libarchive
// (pack_archive.cpp); packs.cpp makes directories of the members and keeps what was read.
// Besides the DOS view's own files, only tests, fuzz targets and benchmarks include this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/internal.h"

// A member is read up to this many bytes, the most the viewer reads of a file: a larger
// member (or one that claims to be) gives its first bytes and a note, and nothing ever
// inflates further.
inline constexpr size_t kPackReadLimit_bytes = 16u * 1024u * 1024u;
// More members than this and the pack is not read: no collection comes near it, and its
// names alone would take a lot of memory.
inline constexpr size_t kPackMostMembers = 100'000;
// A pack inside a pack inside ... : this many levels in all are entered, no more, so a pack
// that holds itself (a quine) ends there.
inline constexpr int kPackMostLevels = 4;

// The bytes of a pack: a host file read by offset (open only for one operation), or bytes
// in memory (a pack inside a pack).
struct DosPackSource {
  int fd = -1;
  const uint8_t* bytes = nullptr;
  uint64_t size = 0;
  // Exactly count bytes at offset; false when they are not all there.
  bool Read(uint64_t offset, void* out, size_t count) const;
};

struct DosPackMember {
  std::string stored_name;  // the name exactly as the pack stores it (for unzip's pattern)
  std::string path;         // its path in UTF-8, parts joined by "/", "." steps dropped
  bool directory = false;
  uint64_t size = 0;        // as declared
  uint32_t time = 0;        // packed DOS date and time
  bool encrypted = false;
  // ZIP only: the central directory's fields.
  uint16_t method = 0;
  uint16_t flags = 0;
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t local_offset = 0;  // of its local header, from the start of the source
  // libarchive: the member's place in the archive's own order.
  uint32_t order = 0;
};

// What reading a pack's index found.
struct DosPackIndex {
  bool zip = false;     // read by the ZIP reader (else libarchive)
  bool solid = false;   // a member is reached only by reading through those before it
  std::string format;   // "ZIP", "LHA", "RAR", "7-Zip", "tar", "tar.gz", ...
  std::vector<DosPackMember> members;
  std::string comment;  // the ZIP archive comment as stored
  int error = kDosOk;   // the pack cannot be entered: why (kDosInvalidFormat, ...)
  std::string problem;  // in a few words, after the pack's name: "is damaged: ..."
  // Members whose names climb out of the pack, are absolute, hold control characters, or
  // that are links or devices: not listed. How many, and the first one's name.
  size_t left_out = 0;
  std::string left_out_example;
  // A solid pack is read through once when it is listed; the members' bytes read then are
  // kept (by member index, empty where not kept), within a bound.
  std::vector<std::shared_ptr<const std::vector<uint8_t>>> captured;
};

// A member's bytes as read.
struct DosMemberBytes {
  std::vector<uint8_t> bytes;
  int error = kDosOk;
  std::string problem;     // after the member's name: "fails its CRC check", ...
  bool cut_short = false;  // larger than kPackReadLimit_bytes: only its first bytes
};

// The read failed: why, in a few words after the member's name; no bytes.
void DosFailMember(DosMemberBytes* out, int error, std::string problem);
inline constexpr char kDosEncryptedProblem[] =
    "is encrypted: it is not read (no password is asked for)";

// ---- Readers ---------------------------------------------------------------------------

// The ZIP reader: the central directory found from the end record. False when the source
// has no end record of a ZIP file (it is no ZIP, or one cut short before its end: a source
// that starts as a ZIP then gets an index with an error).
bool DosReadZipIndex(const DosPackSource& source, DosPackIndex* index);
// A ZIP member of the methods zlib reads (store, deflate), its CRC checked.
DosMemberBytes DosReadZipMember(const DosPackSource& source, const DosPackMember& member);
// The bytes read of a ZIP member against what its central directory says: its size (all
// of it came out; ended: its data said it ended) and its CRC. An error replaces the bytes.
void DosCheckZipMember(const DosPackMember& member, bool ended, DosMemberBytes* out);
// Whether the ZIP reader reads the member's method itself; the old methods (Shrink, Reduce,
// Implode) go to unzip.
bool DosZipMethodReadHere(uint16_t method);
bool DosZipMethodForUnzip(uint16_t method);
const char* DosZipMethodName(uint16_t method);

// libarchive: the index of any archive it reads (formats that can read nothing outside
// the archive only). host_path is the file's path (fd -1 then), or empty for bytes.
void DosReadArchiveIndex(const DosPackSource& source, const std::string& host_path,
                         DosPackIndex* index);
DosMemberBytes DosReadArchiveMember(const DosPackSource& source, const std::string& host_path,
                                    const DosPackMember& member);

// Info-ZIP's unzip -p, its output into memory: the member of the ZIP file at host_path (or,
// with host_path empty, of the bytes of source, handed to it through an anonymous memory
// file). No shell, no terminal, a time limit; its CRC checked here.
DosMemberBytes DosUnzipMember(const DosPackSource& source, const std::string& host_path,
                              const DosPackMember& member);
// The member name as a pattern that unzip matches only against that name.
std::string DosUnzipPattern(std::string_view stored_name);
// How long unzip may take for one member; for tests.
void DosSetUnzipTimeLimit(int limit_ms);

// Adds a member under its name (UTF-8), or counts it among those left out (DosCleanMemberPath).
void DosAddPackMember(DosPackIndex* index, DosPackMember member, std::string_view name);
bool DosValidUtf8(std::string_view text);
std::string DosCp437ToUtf8(std::string_view bytes);
// Takes a member's name (UTF-8) apart: false for a name that climbs out ("..", an absolute
// path, a drive letter) or holds control characters or NUL. Backslashes separate parts too.
bool DosCleanMemberPath(std::string_view name, std::string* path);
// The index of the bytes, whatever their format: the ZIP reader, else libarchive. For the
// fuzz target and tests.
DosPackIndex DosReadPackIndex(const uint8_t* bytes, size_t size);
// A member of such a pack read from the bytes (unzip is not run for bytes in memory here).
DosMemberBytes DosReadPackMember(const uint8_t* bytes, size_t size, const DosPackIndex& index,
                                 size_t member);

// ---- Packs as directories (packs.cpp) --------------------------------------------------

// One directory inside a pack: its entries' names (the members' last parts as "host
// names", so they get 8.3 names and aliases as a host directory's entries do), and for
// each entry what it is.
struct DosPackDir {
  std::shared_ptr<DosDirTable> table;
  // Per table entry: a member's index (>= 0), or -1 - the index of a subdirectory.
  std::vector<int32_t> target;
};

struct DosPack {
  uint64_t id = 0;             // unique in the run, for the cache of members' bytes
  std::string host_path;       // for messages: the pack's host path, through the packs it lies in
  std::string outer_host_file; // the host file that holds it (itself, on the host)
  std::shared_ptr<const DosPack> outer;  // the pack it lies in; null on the host
  std::shared_ptr<const std::vector<uint8_t>> bytes;  // its bytes, when inside a pack
  int level = 1;               // 1 on the host, 2 inside a pack, ...
  DosPackIndex index;
  std::vector<DosPackDir> dirs;  // [0] is the pack's root
};

// A host file that is a pack by its name (packs on, an ordinary file with a pack's
// extension): its pack, read or taken from those remembered. Null with *error when it
// cannot be entered.
std::shared_ptr<const DosPack> DosOpenHostPack(const std::string& host_path, int* error);
// A member of a pack that is a pack by its name.
std::shared_ptr<const DosPack> DosOpenInnerPack(const std::shared_ptr<const DosPack>& outer,
                                                int32_t member, int* error);
// A host path that runs into a pack ("/art/pack.zip/SUB/TOWER.ANS") taken apart: the pack
// file on the host, then each step inside by a member's name as stored (or its DOS name).
struct DosPackWalk {
  std::string host_pack;               // the pack file on the host
  std::vector<std::string> dos_names;  // the DOS names of the steps inside it
  DosPlace place;        // the place that holds the last step (the pack's root: none)
  int32_t member = -1;   // the member the path names; -1 for one of the pack's directories
  bool directory = false;  // a pack, or one of a pack's directories
};
// kDosOk, or why the path names nothing in a pack (kDosFileNotFound for a path through no
// pack at all).
int DosWalkHostPathIntoPack(const std::string& host_path, DosPackWalk* walk);
// True for a name with a pack's extension (.ZIP, .LZH, .TGZ, .tar.gz, ...), either case.
bool DosPackName(std::string_view name);
// A member's bytes, from those remembered or read afresh (a failure is noted for the end
// of the run).
std::shared_ptr<const std::vector<uint8_t>> DosPackMemberBytes(const DosPack& pack,
                                                               int32_t member, int* error);
// Forgets every pack and member read (tests, benchmarks).
void DosForgetPacks();
// Forgets the members' bytes only: the packs' indexes stay (benchmarks).
void DosForgetPackMembers();
// How many times a pack's index has been read, and members read from a pack's bytes
// (not from those remembered), since the start; for tests and benchmarks.
uint64_t DosPackIndexesRead();
uint64_t DosPackMembersRead();
