// The name tables of host directories, remembered while a directory stays unchanged, and
// the walk from a drive root through them to a directory or an entry.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/pack.h"

namespace {

// A table is trusted again only when the directory's change time lies this far before
// the moment it was read: a change in the same clock tick as the read could otherwise
// leave the time stamp as it was. Both times are the host's wall clock, the one the file
// system stamps with; the program's own clock has no part in this.
constexpr int64_t kTrustDelay_ns = 2'000'000'000;
// The tables remembered: the directories of a start (the search path and the ways to the
// program and the start directory) and of a browse, within a bound on their entries.
constexpr size_t kCachedTables = 64;
constexpr size_t kCachedEntries = 500'000;

// Tables are found by the directory itself, so two paths to one directory (a link on the
// search path, such as /bin to /usr/bin) share one.
struct CachedTable {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  bool trusted = false;
  uint64_t last_use = 0;
  std::shared_ptr<const DosDirTable> table;
};

struct TableCache {
  std::vector<CachedTable> tables;
  uint64_t uses = 0;
  int64_t trust_delay_ns = kTrustDelay_ns;
};

TableCache Cache;
bool UseListedKinds = true;
uint64_t TablesRead = 0;

int64_t Nanoseconds(const timespec& ts) {
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return Nanoseconds(ts);
}

DosHostKind KindOf(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return kHostDirectory;
    case DT_REG:
      return kHostFile;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      return kHostOther;
    default:  // a link (only its target tells) or a file system that does not say
      return kHostUnknown;
  }
}

// Forgets the least recently used tables beyond the bounds; the one used last stays.
void ForgetLeastUsed() {
  size_t entries = 0;
  for (const CachedTable& cached : Cache.tables) entries += cached.table->entries.size();
  while (Cache.tables.size() > 1 &&
         (Cache.tables.size() > kCachedTables || entries > kCachedEntries)) {
    auto oldest = Cache.tables.begin();
    for (auto it = Cache.tables.begin(); it != Cache.tables.end(); ++it) {
      if (it->last_use < oldest->last_use) oldest = it;
    }
    entries -= oldest->table->entries.size();
    Cache.tables.erase(oldest);
  }
}

int StatError(int host_errno) {
  if (host_errno == EACCES || host_errno == EPERM) return kDosAccessDenied;
  return kDosPathNotFound;
}

}  // namespace

std::string DosHostJoin(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

const char* DosErrorText(int error) {
  switch (error) {
    case kDosFileNotFound:
      return "file not found";
    case kDosPathNotFound:
      return "path not found";
    case kDosAccessDenied:
      return "access denied";
    case kDosInvalidDrive:
      return "invalid drive";
    case kDosNotReady:
      return "drive not ready";
    case kDosReadFault:
      return "read fault";
    case kDosInvalidFormat:
      return "invalid format";
    case kDosInvalidData:
      return "invalid data";
    case kDosCrcError:
      return "data error (CRC)";
    case kDosNotSupported:
      return "not supported";
    default:
      return "disk error";
  }
}

int DosErrorFromErrno(int host_errno) {
  switch (host_errno) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kDosPathNotFound;
    case EIO:
      return kDosReadFault;
    default:
      return kDosAccessDenied;
  }
}

namespace {

// The remembered table of the directory st describes, if any (in *slot), and whether it
// still holds.
bool RememberedTable(const struct stat& st, CachedTable** slot) {
  *slot = nullptr;
  for (CachedTable& cached : Cache.tables) {
    if (cached.device == st.st_dev && cached.inode == st.st_ino) *slot = &cached;
  }
  return *slot != nullptr && (*slot)->trusted && (*slot)->mtime_ns == Nanoseconds(st.st_mtim) &&
         (*slot)->ctime_ns == Nanoseconds(st.st_ctim);
}

}  // namespace

std::shared_ptr<const DosDirTable> DosRememberedDirTable(const std::string& host_dir) {
  struct stat st {};
  CachedTable* slot = nullptr;
  if (stat(host_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !RememberedTable(st, &slot))
    return nullptr;
  slot->last_use = ++Cache.uses;
  return slot->table;
}

std::shared_ptr<const DosDirTable> DosReadDirTable(const std::string& host_dir, int* error) {
  struct stat st {};
  if (stat(host_dir.c_str(), &st) != 0) {
    *error = StatError(errno);
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = kDosPathNotFound;
    return nullptr;
  }
  CachedTable* slot = nullptr;
  if (RememberedTable(st, &slot)) {
    slot->last_use = ++Cache.uses;
    *error = kDosOk;
    return slot->table;
  }
  const int64_t read_ns = NowNs();
  DIR* dir = opendir(host_dir.c_str());
  if (dir == nullptr) {
    *error = errno == ENOENT || errno == ENOTDIR ? kDosPathNotFound : kDosAccessDenied;
    return nullptr;
  }
  std::string names;
  std::vector<DosHostKind> kinds;
  // A directory's size in bytes is about what its names take.
  names.reserve(static_cast<size_t>(std::min<off_t>(st.st_size, 1 << 24)));
  errno = 0;
  while (const dirent* item = readdir(dir)) {
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    names.append(name).push_back('\0');
    kinds.push_back(UseListedKinds ? KindOf(item->d_type) : kHostUnknown);
  }
  const int read_errno = errno;
  closedir(dir);
  ++TablesRead;
  if (read_errno != 0) {
    *error = kDosAccessDenied;
    return nullptr;
  }
  auto table = std::make_shared<DosDirTable>();
  DosAssignNames(std::move(names), kinds, table.get(),
                 slot != nullptr ? slot->table.get() : nullptr);

  if (slot == nullptr) slot = &Cache.tables.emplace_back();
  slot->device = st.st_dev;
  slot->inode = st.st_ino;
  slot->mtime_ns = Nanoseconds(st.st_mtim);
  slot->ctime_ns = Nanoseconds(st.st_ctim);
  slot->trusted = read_ns - std::max(slot->mtime_ns, slot->ctime_ns) > Cache.trust_delay_ns;
  slot->last_use = ++Cache.uses;
  slot->table = table;
  ForgetLeastUsed();
  *error = kDosOk;
  return table;
}

void DosForgetDirTables() {
  Cache = TableCache{};
}

uint64_t DosDirTablesRead() {
  return TablesRead;
}

void DosUseListedKinds(bool use) {
  DosForgetDirTables();
  UseListedKinds = use;
}

bool DosHostHoldsPlainName(const std::string& host_dir, std::string_view name) {
  if (faccessat(AT_FDCWD, host_dir.c_str(), R_OK, AT_EACCESS) != 0) return false;
  struct stat entry {};
  if (lstat(DosHostJoin(host_dir, name).c_str(), &entry) != 0) return false;
  std::string lower(name);
  for (char& ch : lower) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
  if (lower == name) return true;  // no letters: no other spelling to mistake it for
  struct stat other {};
  return lstat(DosHostJoin(host_dir, lower).c_str(), &other) != 0 ||
         other.st_dev != entry.st_dev || other.st_ino != entry.st_ino;
}

bool DosHostSurelyLacks(const std::string& host_dir, const std::string& dos_name) {
  if (dos_name.find('~') != std::string::npos) return false;
  DIR* dir = opendir(host_dir.c_str());
  if (dir == nullptr) return false;
  bool lacks = true;
  errno = 0;
  while (const dirent* item = readdir(dir)) {
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    if (name.size() >= dos_name.size() && DosExactName(name) == dos_name) {
      lacks = false;
      break;
    }
  }
  if (errno != 0) lacks = false;
  closedir(dir);
  return lacks;
}

void DosSetTableTrustDelay(int64_t delay_ns) {
  Cache.trust_delay_ns = delay_ns;
}

namespace {

// The host path of the entry of host_dir whose DOS name is dos_name. The directory is read
// in full (its name table, remembered while it stays unchanged) unless dos_name is a plain
// name (upper-case 8.3, ASCII only) that an entry carries spelled exactly so, which then is
// its own DOS name and is found with a lookup of that one name. So the table is read for
//  - an alias (NAME~N.EXT) that no entry carries as its own name,
//  - a name whose entry is spelled otherwise on the host: in lower or mixed case
//    (tower.ans is TOWER.ANS only when no other spelling of it sorts first), or with
//    letters beyond ASCII,
//  - a name no entry carries spelled so, unless no entry's own name is that name in any
//    spelling and the name is no alias (one pass over the names tells it),
//  - any name in a directory that cannot be read (the table's error is the answer) or
//    whose entry answers to the lower-case spelling too (a file system that ignores case).
// kDosFileNotFound when no entry has the name; the table's errors otherwise.
int FindEntry(const std::string& host_dir, const std::string& dos_name, std::string* host_path) {
  if (DosPlainName(dos_name) && DosHostHoldsPlainName(host_dir, dos_name)) {
    *host_path = DosHostJoin(host_dir, dos_name);
    return kDosOk;
  }
  // A search along PATH asks many directories for a name most of them lack.
  std::shared_ptr<const DosDirTable> table = DosRememberedDirTable(host_dir);
  if (table == nullptr && DosHostSurelyLacks(host_dir, dos_name)) return kDosFileNotFound;
  int error = kDosOk;
  if (table == nullptr) table = DosReadDirTable(host_dir, &error);
  if (table == nullptr) return error;
  const DosDirEntry* entry = table->Find(dos_name);
  if (entry == nullptr) return kDosFileNotFound;
  *host_path = DosHostJoin(host_dir, entry->host_name);
  return kDosOk;
}

// One step of a walk: into the entry of the place whose DOS name is part, a directory or
// a pack. kDosPathNotFound for a missing part or one that is neither.
int StepInto(DosPlace* place, const std::string& part) {
  if (place->pack != nullptr) {
    const DosPackDir& dir = place->pack->dirs[static_cast<size_t>(place->dir)];
    const DosDirEntry* entry = dir.table->Find(part);
    if (entry == nullptr) return kDosPathNotFound;
    const int32_t target = dir.target[static_cast<size_t>(entry - dir.table->entries.data())];
    place->host = DosHostJoin(place->host, entry->host_name);
    if (target < 0) {
      place->dir = -1 - target;
      return kDosOk;
    }
    if (!DosPacksEnabled() || !DosPackName(entry->host_name)) return kDosPathNotFound;
    int error = kDosOk;
    std::shared_ptr<const DosPack> inner = DosOpenInnerPack(place->pack, target, &error);
    if (inner == nullptr) return error;
    place->pack = std::move(inner);
    place->dir = 0;
    return kDosOk;
  }
  std::string next;
  const int error = FindEntry(place->host, part, &next);
  if (error == kDosFileNotFound) return kDosPathNotFound;
  if (error != kDosOk) return error;
  struct stat st {};
  if (stat(next.c_str(), &st) != 0) return kDosPathNotFound;
  if (!S_ISDIR(st.st_mode)) {
    const std::string_view name = std::string_view(next).substr(next.rfind('/') + 1);
    if (!S_ISREG(st.st_mode) || !DosPacksEnabled() || !DosPackName(name)) return kDosPathNotFound;
    int pack_error = kDosOk;
    std::shared_ptr<const DosPack> pack = DosOpenHostPack(next, &pack_error);
    if (pack == nullptr) return pack_error;
    place->pack = std::move(pack);
    place->dir = 0;
  }
  place->host = std::move(next);
  return kDosOk;
}

}  // namespace

int DosWalkDirs(const DosPath& path, size_t count, DosPlace* place) {
  if (!DosDriveReady(path.drive)) return kDosInvalidDrive;
  if (DosPathText(path, count).size() >= kDirChars) return kDosPathNotFound;
  DosPlace walked;
  walked.host = DosDriveHost(path.drive);
  for (size_t i = 0; i < count; ++i) {
    const int error = StepInto(&walked, path.parts[i]);
    if (error != kDosOk) return error;
  }
  *place = std::move(walked);
  return kDosOk;
}

int DosWalkHostDirs(const DosPath& path, size_t count, std::string* host_dir) {
  DosPlace place;
  const int error = DosWalkDirs(path, count, &place);
  if (error != kDosOk) return error;
  if (place.pack != nullptr) return kDosPathNotFound;
  *host_dir = std::move(place.host);
  return kDosOk;
}

int DosLocate(const DosPath& path, DosLocated* located) {
  *located = DosLocated{};
  if (path.parts.empty()) {
    located->directory = true;
    const int error = DosWalkDirs(path, 0, &located->dir);
    located->host_path = located->dir.host;
    return error;
  }
  int error = DosWalkDirs(path, path.parts.size() - 1, &located->dir);
  if (error != kDosOk) return error;
  const DosPlace& dir = located->dir;
  if (dir.pack != nullptr) {
    const DosPackDir& pack_dir = dir.pack->dirs[static_cast<size_t>(dir.dir)];
    const DosDirEntry* entry = pack_dir.table->Find(path.parts.back());
    if (entry == nullptr) return kDosFileNotFound;
    const int32_t target =
        pack_dir.target[static_cast<size_t>(entry - pack_dir.table->entries.data())];
    located->in_pack = true;
    located->member = target;
    located->directory = target < 0;
    located->pack = target >= 0 && DosPacksEnabled() && DosPackName(entry->host_name);
    located->host_path = DosHostJoin(dir.host, entry->host_name);
    return kDosOk;
  }
  error = FindEntry(dir.host, path.parts.back(), &located->host_path);
  if (error != kDosOk) return error;
  struct stat st {};
  if (stat(located->host_path.c_str(), &st) == 0) {
    located->directory = S_ISDIR(st.st_mode);
    const std::string_view name =
        std::string_view(located->host_path).substr(located->host_path.rfind('/') + 1);
    located->pack = S_ISREG(st.st_mode) && DosPacksEnabled() && DosPackName(name);
  }
  return kDosOk;
}

int DosLocate(const DosPath& path, std::string* host_path) {
  DosLocated located;
  const int error = DosLocate(path, &located);
  if (error == kDosOk) *host_path = std::move(located.host_path);
  return error;
}
