// Packs as directories: a pack's members made into directories whose entries get 8.3
// names and aliases as a host directory's do, the packs read (remembered while their file
// stays unchanged), members' bytes read and remembered within a bound, what a pack carries
// (FILE_ID.DIZ, the ZIP comment), and host paths that run into packs.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/pack.h"
#include "platform/process.h"
#include "platform/short_string.h"

namespace {

// Turns an archive into read-only DOS directory tables and serves its members' bytes. A load first
// looks in the global Cache; on a miss it reads an index through ReadIndex, lets MakeDirectories
// build the tables, reports problems and remembers the result, errors included. An inner pack
// takes its bytes from DosPackMemberBytes on its outer pack, so each level rests on the one
// outside it. The Load functions hand back a pack even when its index holds an error, while the
// DosOpen functions turn that into null. Cache has no lock, so calls must not overlap between
// threads.
bool PacksOn = false;

// The packs remembered, and the members' bytes: a browse goes in and out of a few packs,
// and the picker's SAUCE lookups read the members the viewer then shows.
constexpr size_t kCachedPacks = 16;
// 64 * 1024 * 1024 is 67,108,864 bytes. The bound gives way for a single larger member, because
// ForgetLeastUsedMembers keeps the last one whatever its size.
constexpr size_t kCachedMemberBytes = 64u * 1024u * 1024u;
// What the packs remembered may hold in memory: the bytes of packs inside packs and the
// members kept while solid packs were listed.
constexpr size_t kCachedPackBytes = 96u * 1024u * 1024u;
// A FILE_ID.DIZ larger than this is no description: it is not handed out.
constexpr size_t kMostDizBytes = 64 * 1024;

// One remembered pack, keyed in one of two ways: a host file by its path and stat values with
// member at -1, or an inner pack by outer_id and member. A key must be filled in completely before
// Remember, or lookups would miss the entry or match the wrong one.
struct CachedPack {
  // On the host: the file as it was read.
  std::string host_path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t mtime_ns = 0;
  // The change time is compared too, because a program can set the modification time back after
  // rewriting a file, but doing so moves the change time.
  int64_t ctime_ns = 0;
  // Inside a pack: which member of which pack.
  uint64_t outer_id = 0;
  // Negative marks a host pack; LoadHostPack tests this before it compares the path.
  int32_t member = -1;
  std::shared_ptr<const DosPack> pack;
  // Set by Remember from WeightOf and not updated later; a pack is not changed once it is
  // remembered.
  size_t weight_bytes = 0;  // what it holds in memory besides its index
  // The value of Cache.uses at the last hit or insertion: a counter, not a clock, so the smallest
  // value is the least recently used.
  uint64_t last_use = 0;
};

// Decoded bytes of one member, keyed by the pack's id and not its path. A host file that changed
// is loaded as a new pack with a new id, so bytes from its earlier state no longer match. The
// bytes are shared, and a caller may go on holding them after the entry is dropped.
struct CachedMember {
  uint64_t pack_id = 0;
  int32_t member = -1;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  uint64_t last_use = 0;
};

struct PackCache {
  std::vector<CachedPack> packs;
  std::vector<CachedMember> members;
  // Must equal the sum of the sizes in members; whatever adds, erases or clears entries has to
  // adjust it as well.
  size_t member_bytes = 0;
  uint64_t uses = 0;
  uint64_t next_id = 1;
};

PackCache Cache;
uint64_t IndexesRead = 0;
uint64_t MembersRead = 0;

// Seconds and nanoseconds joined in one number so that two times compare with a single test: 2 s
// and 5 ns give 2,000,000,005.
int64_t Nanoseconds(const timespec& ts) {
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
  return out;
}

// The text must be longer than the ending, so a bare ".zip" does not count.
bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The format a pack's name promises, as the readers name formats.
std::string FormatOfName(std::string_view name) {
  // Only the ending decides, in any case of letters. Whatever matches none of the tests is called
  // tar, which covers .tgz, .tbz, .txz and the like.
  const std::string lower = Lower(name);
  if (EndsWith(lower, ".zip")) return "ZIP";
  if (EndsWith(lower, ".lzh") || EndsWith(lower, ".lha")) return "LHA";
  if (EndsWith(lower, ".rar")) return "RAR";
  if (EndsWith(lower, ".7z")) return "7-Zip";
  return "tar";
}

// A prefix test: the reader's format may say more than the name promised, so a format that begins
// with "ZIP" fits the promise "ZIP".
bool SameFamily(const std::string& format, const std::string& promised) {
  return format.compare(0, promised.size(), promised) == 0;
}

// Drops the least recently used members until the bound holds or one is left. The newest entry has
// the highest last_use, so while there are two or more it is not the one dropped. Erasing moves
// vector elements, so references into Cache.members do not survive this call.
void ForgetLeastUsedMembers() {
  while (Cache.member_bytes > kCachedMemberBytes && Cache.members.size() > 1) {
    auto oldest = Cache.members.begin();
    for (auto it = Cache.members.begin(); it != Cache.members.end(); ++it)
      if (it->last_use < oldest->last_use) oldest = it;
    Cache.member_bytes -= oldest->bytes->size();
    Cache.members.erase(oldest);
  }
}

// Counts only the large buffers: an inner pack's own bytes and the members captured while listing.
// A host pack's file stays on disk and adds nothing; null slots in captured are skipped.
size_t WeightOf(const DosPack& pack) {
  size_t bytes = pack.bytes != nullptr ? pack.bytes->size() : 0;
  for (const auto& kept : pack.index.captured) bytes += kept != nullptr ? kept->size() : 0;
  return bytes;
}

// Remembers the pack, forgetting the least recently used ones beyond the bounds; the one
// just read stays.
void Remember(CachedPack cached) {
  cached.weight_bytes = WeightOf(*cached.pack);
  cached.last_use = ++Cache.uses;
  Cache.packs.push_back(std::move(cached));
  for (;;) {
    // The weight is summed afresh on each round, so no running total has to be kept in step with
    // erasures. With 17 packs of little weight one round drops one; a single pack of over 96 MB is
    // kept all the same.
    size_t weight = 0;
    for (const CachedPack& pack : Cache.packs) weight += pack.weight_bytes;
    if (Cache.packs.size() <= 1 ||
        (Cache.packs.size() <= kCachedPacks && weight <= kCachedPackBytes))
      return;
    auto oldest = Cache.packs.begin();
    // The search stops before the last element, which is the pack just pushed. Dropping a pack
    // only releases the cache's share: callers, and inner packs through their outer pointer, keep
    // theirs alive.
    for (auto it = Cache.packs.begin(); it != Cache.packs.end() - 1; ++it)
      if (it->last_use < oldest->last_use) oldest = it;
    Cache.packs.erase(oldest);
  }
}

// The directories of the pack from its members' paths. A directory that a member's path
// passes through is made when no member names it; where a file and a directory share a
// path, the directory stays; of two members with one path, the later one stays (as an
// unpacker leaves them).
struct DirBuild {
  // names and targets run in parallel, and by_name gives the position in both. A target of 0 or
  // more is an index into the pack's members; a negative one is directory d stored as -1 - d, so
  // directory 3 is -4 and -1 - (-4) gives 3 back.
  std::vector<std::string> names;
  std::vector<int32_t> targets;
  std::unordered_map<std::string, size_t> by_name;
  // Stays 0 unless a member names the directory itself; MakeDirectories then shows a default date.
  uint32_t time = 0;
};

// Returns the index of the named subdirectory, making it if needed. A file already under that name
// has its target overwritten in place, so the name keeps its position and the file is no longer
// reachable.
int32_t SubdirOf(std::vector<DirBuild>* dirs, size_t dir, const std::string& name) {
  DirBuild& build = (*dirs)[dir];
  const auto found = build.by_name.find(name);
  if (found != build.by_name.end() && build.targets[found->second] < 0)
    return -1 - build.targets[found->second];
  const auto index = static_cast<int32_t>(dirs->size());
  if (found != build.by_name.end()) {
    build.targets[found->second] = -1 - index;
  } else {
    build.by_name.emplace(name, build.names.size());
    build.names.push_back(name);
    build.targets.push_back(-1 - index);
  }
  // This has to come after the last use of build: growing the vector may move its elements and
  // leave that reference dangling.
  dirs->emplace_back();
  return index;
}

// Works in two passes. The first walks each member's path from directory 0, the root, and collects
// names; the second gives each directory its DOS names and fills in the looks from the index, so
// that listing needs no stat. Dir numbers are the same in both passes, which is what keeps the
// negative targets valid.
void MakeDirectories(DosPack* pack) {
  std::vector<DirBuild> build(1);
  const std::vector<DosPackMember>& members = pack->index.members;
  for (size_t i = 0; i < members.size(); ++i) {
    const DosPackMember& member = members[i];
    size_t dir = 0;
    size_t start = 0;
    for (;;) {
      const size_t slash = member.path.find('/', start);
      // Without a further slash, slash - start is a huge unsigned count, which substr cuts to the
      // rest of the path.
      const std::string part = member.path.substr(start, slash - start);
      const bool last = slash == std::string::npos;
      // For "a/b.txt" the part "a" comes through here and "b.txt" goes to the file branch; a
      // directory member "a/b" takes this branch for both parts, and only the last one receives
      // the member's time.
      if (!last || member.directory) {
        dir = static_cast<size_t>(SubdirOf(&build, dir, part));
        if (last) build[dir].time = member.time;
      } else {
        DirBuild& holder = build[dir];
        const auto found = holder.by_name.find(part);
        if (found == holder.by_name.end()) {
          holder.by_name.emplace(part, holder.names.size());
          holder.names.push_back(part);
          holder.targets.push_back(static_cast<int32_t>(i));
        } else if (holder.targets[found->second] >= 0) {
          holder.targets[found->second] = static_cast<int32_t>(i);
        }
      }
      if (last) break;
      start = slash + 1;
    }
  }
  // Directories without a time of their own show the first day DOS knows.
  constexpr uint32_t kFirstDosDay = (1u << 5 | 1u) << 16;
  pack->dirs.resize(build.size());
  for (size_t d = 0; d < build.size(); ++d) {
    DirBuild& from = build[d];
    std::string packed;
    std::vector<DosHostKind> kinds;
    for (size_t e = 0; e < from.names.size(); ++e) {
      packed.append(from.names[e]).push_back('\0');
      kinds.push_back(from.targets[e] < 0 ? kHostDirectory : kHostFile);
    }
    auto table = std::make_shared<DosDirTable>();
    DosAssignNames(std::move(packed), kinds, table.get());
    DosPackDir& dir = pack->dirs[d];
    dir.target.resize(table->entries.size());
    table->looks.resize(table->entries.size());
    for (size_t e = 0; e < table->entries.size(); ++e) {
      // The target is found by host name and not by position, so the table need not keep the order
      // in which the names were handed over. Each host_name must match a collected name exactly,
      // since at() throws otherwise.
      const int32_t target = from.targets[from.by_name.at(std::string(table->entries[e].host_name))];
      dir.target[e] = target;
      DosEntryLook& look = table->looks[e];
      look.looked = true;
      look.found = true;
      if (target < 0) {
        // No write bits, for directories or files: nothing here writes into a pack.
        look.mode = S_IFDIR | 0555;
        const uint32_t time = build[static_cast<size_t>(-1 - target)].time;
        look.time = time != 0 ? time : kFirstDosDay;
      } else {
        const DosPackMember& member = members[static_cast<size_t>(target)];
        look.mode = S_IFREG | 0444;
        // DOS holds a size in 32 bits, so a member of 5 GB shows as 4,294,967,295 bytes instead of
        // wrapping to a small number.
        look.size = member.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(member.size);
        look.time = member.time != 0 ? member.time : kFirstDosDay;
      }
    }
    dir.table = std::move(table);
  }
}

// Says once, at the end of the run, what of the pack could not be read.
void NoteProblems(const DosPack& pack, const std::string& promised) {
  const DosPackIndex& index = pack.index;
  if (index.error != kDosOk) {
    ProcessNoteAtEnd("the pack " + PrintableText(pack.host_path) + " " + index.problem +
                     ": it was not entered");
    return;
  }
  if (!promised.empty() && !SameFamily(index.format, promised))
    ProcessNoteAtEnd("the pack " + PrintableText(pack.host_path) + " is " + index.format +
                     ", not the " + promised + " its name says: it was read as " +
                     index.format);
  if (!index.problem.empty())
    ProcessNoteAtEnd("the pack " + PrintableText(pack.host_path) + " " + index.problem);
  if (index.left_out > 0)
    ProcessNoteAtEnd("the pack " + PrintableText(pack.host_path) + ": " +
                     std::to_string(index.left_out) +
                     (index.left_out == 1 ? " member is" : " members are") +
                     " not shown: names that climb out of the pack, absolute names, names "
                     "with control characters, and links (such as '" +
                     index.left_out_example + "')");
}

// The ZIP reader goes first and tells by its result whether the bytes are its own. The index is
// reset before the second reader so that nothing a declined ZIP reading left behind mixes with its
// members. Both attempts count as one index read.
void ReadIndex(const DosPackSource& source, const std::string& host_path, DosPackIndex* index) {
  ++IndexesRead;
  if (!DosReadZipIndex(source, index)) {
    *index = DosPackIndex{};
    DosReadArchiveIndex(source, host_path, index);
  }
}

// Ids start at 1 and rise with each load. They link inner packs and member bytes to exactly this
// loaded pack, not to whatever later lies at its path.
std::shared_ptr<DosPack> NewPack() {
  auto pack = std::make_shared<DosPack>();
  pack->id = Cache.next_id++;
  return pack;
}

// The pack of a host file, read or remembered; its index may hold an error.
std::shared_ptr<const DosPack> LoadHostPack(const std::string& host_path, int* error) {
  struct stat st {};
  if (stat(host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = errno == EACCES ? kDosAccessDenied : kDosPathNotFound;
    return nullptr;
  }
  // The path and all five stat values must match. Any difference leads to a new read, and the old
  // entry simply ages out of the cache. A remembered error is handed back too, so a broken pack is
  // not read and reported again at each look.
  for (CachedPack& cached : Cache.packs) {
    if (cached.member < 0 && cached.host_path == host_path && cached.device == st.st_dev &&
        cached.inode == st.st_ino && cached.size == st.st_size &&
        cached.mtime_ns == Nanoseconds(st.st_mtim) && cached.ctime_ns == Nanoseconds(st.st_ctim)) {
      cached.last_use = ++Cache.uses;
      *error = cached.pack->index.error;
      return cached.pack;
    }
  }
  // O_NONBLOCK keeps the open from hanging if a pipe has taken the file's place since the stat,
  // and O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *error = DosErrorFromErrno(errno);
    return nullptr;
  }
  std::shared_ptr<DosPack> pack = NewPack();
  pack->host_path = host_path;
  pack->outer_host_file = host_path;
  DosPackSource source;
  source.fd = fd;
  source.size = static_cast<uint64_t>(st.st_size);
  ReadIndex(source, host_path, &pack->index);
  close(fd);
  // With an error the dirs stay empty, so callers must check index.error before they touch
  // dirs[0].
  if (pack->index.error == kDosOk) MakeDirectories(pack.get());
  NoteProblems(*pack, FormatOfName(host_path));
  CachedPack cached;
  cached.host_path = host_path;
  // The key holds what stat said before the read. If the file changes during or after the read,
  // the next lookup sees other values and reads it again.
  cached.device = st.st_dev;
  cached.inode = st.st_ino;
  cached.size = st.st_size;
  cached.mtime_ns = Nanoseconds(st.st_mtim);
  cached.ctime_ns = Nanoseconds(st.st_ctim);
  cached.pack = pack;
  Remember(std::move(cached));
  *error = pack->index.error;
  return pack;
}

std::string MemberHostPath(const DosPack& pack, int32_t member) {
  return DosHostJoin(pack.host_path, pack.index.members[static_cast<size_t>(member)].path);
}

// The same steps as LoadHostPack, with the outer pack's id and the member index as the key. member
// must be a valid index into outer's members. A refusal for depth or a failed read of the member
// is not remembered, whereas a pack whose index fails is.
std::shared_ptr<const DosPack> LoadInnerPack(const std::shared_ptr<const DosPack>& outer,
                                             int32_t member, int* error) {
  for (CachedPack& cached : Cache.packs) {
    if (cached.member == member && cached.outer_id == outer->id) {
      cached.last_use = ++Cache.uses;
      *error = cached.pack->index.error;
      return cached.pack;
    }
  }
  const std::string host_path = MemberHostPath(*outer, member);
  if (outer->level >= kPackMostLevels) {
    ProcessNoteAtEnd("the pack " + PrintableText(host_path) + " lies inside " +
                     std::to_string(outer->level) + " packs: packs are entered " +
                     std::to_string(kPackMostLevels) + " deep at most");
    *error = kDosNotSupported;
    return nullptr;
  }
  std::shared_ptr<const std::vector<uint8_t>> bytes = DosPackMemberBytes(*outer, member, error);
  if (bytes == nullptr) return nullptr;
  std::shared_ptr<DosPack> pack = NewPack();
  pack->host_path = host_path;
  pack->outer_host_file = outer->outer_host_file;
  // Holds the outer pack alive for as long as this one is, even after the cache drops it.
  pack->outer = outer;
  pack->level = outer->level + 1;
  pack->bytes = bytes;
  // Fewer bytes than the member's stated size means only its beginning was read. It is not parsed
  // as a pack then; the error is set here and remembered. The shift by 20 turns bytes into MB, so
  // 67,108,864 would print as 64.
  if (bytes->size() < outer->index.members[static_cast<size_t>(member)].size) {
    pack->index.error = kDosNotSupported;
    pack->index.problem = "is larger than the " + std::to_string(kPackReadLimit_bytes >> 20) +
                          " MB a member is read to";
  } else {
    DosPackSource source;
    source.bytes = bytes->data();
    source.size = bytes->size();
    ReadIndex(source, std::string(), &pack->index);
  }
  if (pack->index.error == kDosOk) MakeDirectories(pack.get());
  NoteProblems(*pack, FormatOfName(host_path));
  CachedPack cached;
  cached.outer_id = outer->id;
  cached.member = member;
  cached.pack = pack;
  Remember(std::move(cached));
  *error = pack->index.error;
  return pack;
}

// Reads one member without any cache. The source is the bytes in memory for an inner pack, or a
// newly opened host file, whose descriptor is closed again on each way out. host_path stays empty
// for an inner pack, as no host file holds it directly.
DosMemberBytes ReadMember(const DosPack& pack, const DosPackMember& member) {
  DosPackSource source;
  std::string host_path;
  int fd = -1;
  if (pack.bytes != nullptr) {
    source.bytes = pack.bytes->data();
    source.size = pack.bytes->size();
  } else {
    host_path = pack.host_path;
    fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
      if (fd >= 0) close(fd);
      DosMemberBytes failed;
      failed.error = kDosReadFault;
      failed.problem = "could not be read: its pack cannot be opened";
      return failed;
    }
    source.fd = fd;
    source.size = static_cast<uint64_t>(st.st_size);
  }
  DosMemberBytes read;
  if (!pack.index.zip) {
    read = DosReadArchiveMember(source, host_path, member);
  } else if (DosZipMethodReadHere(member.method) || member.encrypted) {
    read = DosReadZipMember(source, member);
  } else if (DosZipMethodForUnzip(member.method)) {
    read = DosUnzipMember(source, host_path, member);
  } else {
    read.error = kDosNotSupported;
    read.problem = std::string("uses the method ") + DosZipMethodName(member.method) +
                   ", which neither this program nor Info-ZIP's unzip reads";
  }
  if (fd >= 0) close(fd);
  return read;
}

}  // namespace

void DosEnablePacks(bool on) {
  PacksOn = on;
}

bool DosPacksEnabled() {
  return PacksOn;
}

namespace {

// Asked of every file of every directory listed while packs are on: no copy of the name.
bool EndsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() <= end.size()) return false;
  const std::string_view tail = text.substr(text.size() - end.size());
  for (size_t i = 0; i < end.size(); ++i) {
    const char ch = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] + 32) : tail[i];
    if (ch != end[i]) return false;
  }
  return true;
}

}  // namespace

bool DosPackName(std::string_view name) {
  static constexpr std::string_view kEnds[] = {
      ".zip", ".lzh", ".lha", ".rar", ".7z", ".tar", ".tgz", ".tar.gz",
      ".tbz", ".tbz2", ".tar.bz2", ".txz", ".tar.xz"};
  for (std::string_view end : kEnds)
    if (EndsWithNoCase(name, end)) return true;
  return false;
}

// DecodeUtf8 moves pos past each character and gives a negative value for a malformed one; empty
// text is valid.
bool DosValidUtf8(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size())
    if (DecodeUtf8(text, &pos) < 0) return false;
  return true;
}

std::string DosCp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto byte = static_cast<uint8_t>(ch);
    // ASCII bytes are the same in UTF-8 and are copied. The upper half becomes several bytes each,
    // so the result can outgrow the reserved size.
    if (byte < 0x80) {
      out.push_back(ch);
    } else {
      AppendUtf8(out, Cp437ToUnicode(byte));
    }
  }
  return out;
}

// Accepts both kinds of slash and joins the parts with '/', so "a//.\b/" becomes "a/b". A ".." is
// refused wherever it stands and not resolved: "a/../b" fails even though it would stay inside. On
// failure path may hold the parts gathered so far, so use it only after true. A name such as "./"
// succeeds with an empty path.
bool DosCleanMemberPath(std::string_view name, std::string* path) {
  path->clear();
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  for (char ch : name) {
    // The byte is made unsigned first; where char is signed, bytes from 0x80 up would be negative
    // and be taken for control characters.
    const auto byte = static_cast<uint8_t>(ch);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    if (!path->empty()) path->push_back('/');
    path->append(part);
  }
  return true;
}

// Clears the bytes so that a failed read does not hand out the part it had already decoded.
void DosFailMember(DosMemberBytes* out, int error, std::string problem) {
  out->error = error;
  out->problem = std::move(problem);
  out->bytes.clear();
}

void DosAddPackMember(DosPackIndex* index, DosPackMember member, std::string_view name) {
  if (!DosCleanMemberPath(name, &member.path)) {
    // The count rises for each refused name, but only the first is kept as the example for the
    // note.
    if (index->left_out++ == 0) index->left_out_example = PrintableText(std::string(name));
    return;
  }
  if (member.path.empty()) return;  // "./": the pack's own root
  index->members.push_back(std::move(member));
}

std::shared_ptr<const DosPack> DosOpenHostPack(const std::string& host_path, int* error) {
  if (!PacksOn) {
    *error = kDosPathNotFound;
    return nullptr;
  }
  std::shared_ptr<const DosPack> pack = LoadHostPack(host_path, error);
  return *error == kDosOk ? pack : nullptr;
}

std::shared_ptr<const DosPack> DosOpenInnerPack(const std::shared_ptr<const DosPack>& outer,
                                                int32_t member, int* error) {
  // LoadInnerPack may return a pack whose index holds an error; it becomes null here so that
  // callers can rely on dirs being built.
  std::shared_ptr<const DosPack> pack = LoadInnerPack(outer, member, error);
  return *error == kDosOk ? pack : nullptr;
}

// Tries the member cache, then the bytes captured while the index was read, and decodes only when
// both fail. Captured bytes are shared, not copied, though they count towards member_bytes.
// Failures are not cached, so a later call tries again.
std::shared_ptr<const std::vector<uint8_t>> DosPackMemberBytes(const DosPack& pack,
                                                               int32_t member, int* error) {
  for (CachedMember& cached : Cache.members) {
    if (cached.pack_id == pack.id && cached.member == member) {
      cached.last_use = ++Cache.uses;
      *error = kDosOk;
      return cached.bytes;
    }
  }
  const DosPackMember& about = pack.index.members[static_cast<size_t>(member)];
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  // Captured bytes are looked up by the member's order, not by its index in members. The list may
  // be shorter than that or hold null there, and then the member is decoded.
  if (about.order < pack.index.captured.size()) bytes = pack.index.captured[about.order];
  if (bytes == nullptr) {
    ++MembersRead;
    DosMemberBytes read = ReadMember(pack, about);
    const std::string host_path = PrintableText(MemberHostPath(pack, member));
    if (read.error != kDosOk) {
      ProcessNoteAtEnd(host_path + " " + read.problem);
      *error = read.error;
      return nullptr;
    }
    if (read.cut_short)
      ProcessNoteAtEnd(host_path + " is larger than " + std::to_string(kPackReadLimit_bytes >> 20) +
                       " MB: only its first " + std::to_string(kPackReadLimit_bytes >> 20) +
                       " MB were read");
    bytes = std::make_shared<const std::vector<uint8_t>>(std::move(read.bytes));
  }
  CachedMember& cached = Cache.members.emplace_back();
  cached.pack_id = pack.id;
  cached.member = member;
  cached.bytes = bytes;
  cached.last_use = ++Cache.uses;
  Cache.member_bytes += bytes->size();
  // May erase entries and move the rest, so cached must not be used after this; the local bytes is
  // returned instead.
  ForgetLeastUsedMembers();
  *error = kDosOk;
  return bytes;
}

int DosPackInfo(std::string_view dos_path, DosPackAbout* about) {
  *about = DosPackAbout{};
  if (!PacksOn) return kDosFileNotFound;
  DosPath parsed;
  DosLocated located;
  int error = DosParsePath(dos_path, false, &parsed);
  if (error == kDosOk) error = DosLocate(parsed, &located);
  if (error != kDosOk) return error;
  if (!located.pack) return kDosFileNotFound;
  // The Load functions are called here, not the DosOpen ones, because a pack with an index error
  // can still tell its format, comment and problem.
  const std::shared_ptr<const DosPack> pack =
      located.in_pack ? LoadInnerPack(located.dir.pack, located.member, &error)
                      : LoadHostPack(located.host_path, &error);
  if (pack == nullptr) {
    about->problem = std::string("The pack cannot be read (") + DosErrorText(error) + ")";
    return error;
  }
  const DosPackIndex& index = pack->index;
  about->format = index.format;
  about->comment.assign(index.comment.begin(), index.comment.end());
  // This return must stay ahead of dirs[0] below, since a pack with an error has no directories.
  if (index.error != kDosOk) {
    about->problem = "The pack " + index.problem;
    return index.error;
  }
  if (!index.problem.empty()) {
    about->problem = "The pack " + index.problem;
  } else if (index.left_out > 0) {
    about->problem = std::to_string(index.left_out) +
                     (index.left_out == 1 ? " member is" : " members are") +
                     " not shown (names that climb out of the pack, or links)";
  }
  const DosPackDir& root = pack->dirs[0];
  const DosDirEntry* diz = root.table->Find("FILE_ID.DIZ");
  if (diz != nullptr) {
    // target runs in parallel with the table's entries, so the entry's distance from the start of
    // the array is its index there.
    const int32_t target = root.target[static_cast<size_t>(diz - root.table->entries.data())];
    int diz_error = kDosOk;
    const std::shared_ptr<const std::vector<uint8_t>> bytes =
        target >= 0 && pack->index.members[static_cast<size_t>(target)].size <= kMostDizBytes
            ? DosPackMemberBytes(*pack, target, &diz_error)
            : nullptr;
    if (bytes != nullptr) about->file_id_diz = *bytes;
  }
  return kDosOk;
}

// First cuts the path back to what the host has, then follows the rest through the pack's tables.
// The walk's place ends as the directory that holds the last entry named, or the pack's root when
// no step follows, and dos_names collects the DOS name of each step.
int DosWalkHostPathIntoPack(const std::string& host_path, DosPackWalk* walk) {
  *walk = DosPackWalk{};
  if (!PacksOn || host_path.empty()) return kDosFileNotFound;
  std::string absolute = host_path;
  if (absolute[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return kDosFileNotFound;
    absolute = std::string(cwd) + "/" + absolute;
  }
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  // The longest part of the path that the host has: it must be a pack.
  std::string host = absolute;
  std::vector<std::string> inside;
  struct stat st {};
  // For "/d/a.zip/sub/x.txt" stat fails twice: host becomes "/d/a.zip" and inside becomes "sub",
  // "x.txt". Each part goes in at the front because the path is taken apart from its end.
  while (stat(host.c_str(), &st) != 0) {
    const size_t slash = host.rfind('/');
    if (slash == std::string::npos || slash == 0) return kDosFileNotFound;
    inside.insert(inside.begin(), host.substr(slash + 1));
    host.resize(slash);
  }
  const std::string name = host.substr(host.rfind('/') + 1);
  if (!S_ISREG(st.st_mode) || !DosPackName(name)) return kDosFileNotFound;
  int error = kDosOk;
  DosPlace place;
  place.host = host;
  place.pack = DosOpenHostPack(host, &error);
  if (place.pack == nullptr) return error;
  walk->host_pack = host;
  walk->place = place;
  walk->directory = true;
  int32_t member = -1;  // the step before named a member (a pack, when steps follow)
  for (size_t i = 0; i < inside.size(); ++i) {
    if (inside[i].empty() || inside[i] == ".") continue;
    // An inner pack is opened only when a further step follows. A path that ends at one therefore
    // succeeds without reading it, and walk->member names it.
    if (member >= 0) {
      std::shared_ptr<const DosPack> inner = DosOpenInnerPack(place.pack, member, &error);
      if (inner == nullptr) return error;
      place.pack = std::move(inner);
      place.dir = 0;
      member = -1;
    }
    const DosPackDir& dir = place.pack->dirs[static_cast<size_t>(place.dir)];
    // The exact host name wins; only then is the step tried as a DOS name in upper case, which
    // also finds 8.3 aliases.
    const DosDirEntry* entry = dir.table->FindHost(inside[i]);
    if (entry == nullptr) entry = dir.table->Find(DosUpperCase(inside[i]));
    if (entry == nullptr) return kDosFileNotFound;
    const int32_t target = dir.target[static_cast<size_t>(entry - dir.table->entries.data())];
    // Stored before place moves on, so the walk keeps the directory containing this entry and not
    // the entry itself.
    walk->place = place;
    walk->dos_names.push_back(entry->dos_name);
    place.host = DosHostJoin(place.host, entry->host_name);
    if (target < 0) {
      place.dir = -1 - target;
      walk->directory = true;
    } else {
      // A member counts as a directory by its name alone, without a look at its content. Another
      // file with steps still to follow ends the walk.
      walk->directory = DosPackName(entry->host_name);
      if (!walk->directory && i + 1 < inside.size()) return kDosPathNotFound;
      member = target;
    }
  }
  walk->member = member;
  return kDosOk;
}

bool DosPackHostPath(const std::string& host_path, bool* directory) {
  DosPackWalk walk;
  if (DosWalkHostPathIntoPack(host_path, &walk) != kDosOk) return false;
  *directory = walk.directory;
  return true;
}

// Reads an index straight from memory: nothing is remembered, no directories are made and no notes
// are given, but the read is counted. The bytes are not copied here and must stay valid during the
// call.
DosPackIndex DosReadPackIndex(const uint8_t* bytes, size_t size) {
  DosPackIndex index;
  DosPackSource source;
  source.bytes = bytes;
  source.size = size;
  ReadIndex(source, std::string(), &index);
  return index;
}

// The uncached counterpart of DosPackMemberBytes for a pack in memory. Captured bytes are copied
// into the result, unzip is not started for the methods left to it, and MembersRead does not
// change. member must be below the number of members.
DosMemberBytes DosReadPackMember(const uint8_t* bytes, size_t size, const DosPackIndex& index,
                                 size_t member) {
  DosPackSource source;
  source.bytes = bytes;
  source.size = size;
  const DosPackMember& about = index.members[member];
  if (about.order < index.captured.size() && index.captured[about.order] != nullptr) {
    DosMemberBytes kept;
    kept.bytes = *index.captured[about.order];
    return kept;
  }
  if (!index.zip) return DosReadArchiveMember(source, std::string(), about);
  if (DosZipMethodReadHere(about.method) || about.encrypted) return DosReadZipMember(source, about);
  DosMemberBytes other;
  other.error = kDosNotSupported;
  other.problem = "is read by unzip";
  return other;
}

void DosForgetPacks() {
  // Packs and members go together: ids start again at 1, so an old member entry could otherwise
  // match a new pack. The two read counters lie outside Cache and keep their values.
  Cache = PackCache{};
}

void DosForgetPackMembers() {
  Cache.members.clear();
  // Has to go back to 0 with the clear, or later additions would seem to exceed the bound and be
  // dropped too early.
  Cache.member_bytes = 0;
}

uint64_t DosPackIndexesRead() {
  return IndexesRead;
}

uint64_t DosPackMembersRead() {
  // Counts the attempts DosPackMemberBytes makes to decode a member, failed ones included; cached
  // and captured bytes do not raise it.
  return MembersRead;
}
