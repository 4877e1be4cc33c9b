// Directory search: the name tables of host directories, the walk from a drive root to a
// directory, FindFirst/FindNext with DOS wildcard and attribute rules, and GetAttr.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"

struct DosSearchState {
  std::string host_dir;
  std::string parent_host_dir;  // empty at a drive root, which has no "." and ".."
  std::shared_ptr<const DosDirTable> table;
  DosFcbName mask{};
  uint8_t attr = 0;
};

namespace {

// A table is trusted again only when the directory's change time lies this far before
// the moment it was read: a change in the same clock tick as the read could otherwise
// leave the time stamp as it was.
constexpr int64_t kRacyWindowNs = 2'000'000'000;
constexpr size_t kCachedTables = 16;

struct CachedTable {
  std::string host_dir;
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
};

TableCache Cache;

int64_t Nanoseconds(const timespec& ts) {
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return Nanoseconds(ts);
}

int StatError(int host_errno) {
  if (host_errno == EACCES || host_errno == EPERM) return kDosAccessDenied;
  return kDosPathNotFound;
}

// The packed DOS date and time (date in the high word) of a host time stamp, kept within
// the years DOS can hold, 1980 to 2107.
uint32_t PackDosTime(time_t host_time) {
  tm local{};
  if (localtime_r(&host_time, &local) == nullptr || local.tm_year < 80) {
    return (1u << 5 | 1u) << 16;  // 1 January 1980, 00:00:00
  }
  if (local.tm_year > 207)
    return ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);
  const uint32_t date =
      static_cast<uint32_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  const uint32_t time =
      static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return date << 16 | time;
}

struct HostEntry {
  uint8_t attr = 0;
  uint32_t size = 0;
  uint32_t time = 0;
};

// Attributes of a host entry as DOS shows them. An entry that cannot be looked at (a
// dangling link, a link loop) counts as a system file, as do sockets, devices and fifos,
// so that ordinary searches pass them by.
HostEntry HostAttributes(const std::string& host_path, std::string_view host_name) {
  HostEntry entry;
  struct stat st {};
  if (stat(host_path.c_str(), &st) != 0) {
    entry.attr = kAttrSystem;
    if (lstat(host_path.c_str(), &st) == 0) entry.time = PackDosTime(st.st_mtime);
  } else {
    if (S_ISDIR(st.st_mode)) {
      entry.attr = kAttrDirectory;
    } else if (S_ISREG(st.st_mode)) {
      entry.attr = kAttrArchive;
      entry.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    } else {
      entry.attr = kAttrSystem;
    }
    // Writable by us means by our effective user, the one every open would be made as.
    if (faccessat(AT_FDCWD, host_path.c_str(), W_OK, AT_EACCESS) != 0) entry.attr |= kAttrReadOnly;
    entry.time = PackDosTime(st.st_mtime);
  }
  if (!host_name.empty() && host_name[0] == '.' && host_name != "." && host_name != "..") {
    entry.attr |= kAttrHidden;
  }
  return entry;
}

std::string HostJoin(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// Moves rec to the next entry at or after rec.next that the mask and the attributes let
// through.
int Advance(DosSearchRec& rec) {
  const DosSearchState* state = rec.state.get();
  if (state == nullptr) return kDosNoMoreFiles;
  const size_t dots = state->parent_host_dir.empty() ? 0 : 2;
  const size_t count = dots + state->table->entries.size();
  for (; rec.next < count; ++rec.next) {
    std::string_view name;
    std::string host_path;
    std::string_view host_name;
    if (rec.next < dots) {
      name = rec.next == 0 ? "." : "..";
      host_name = name;
      if (!DosFcbMatch(state->mask, DosFcbFromName(name))) continue;
      host_path = rec.next == 0 ? state->host_dir : state->parent_host_dir;
    } else {
      const DosDirEntry& entry = state->table->entries[rec.next - dots];
      if (entry.dos_name.empty() || !DosFcbMatch(state->mask, entry.fcb)) continue;
      name = entry.dos_name;
      host_name = entry.host_name;
      host_path = HostJoin(state->host_dir, entry.host_name);
    }
    const HostEntry host = HostAttributes(host_path, host_name);
    constexpr uint8_t kSpecial = kAttrHidden | kAttrSystem | kAttrDirectory;
    if ((host.attr & kSpecial & ~state->attr) != 0) continue;
    rec.Name = name;
    rec.Attr = host.attr;
    rec.Size = host.size;
    rec.Time = host.time;
    ++rec.next;
    return kDosOk;
  }
  return kDosNoMoreFiles;
}

}  // namespace

DosSearchRec::~DosSearchRec() = default;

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
  for (CachedTable& cached : Cache.tables) {
    if (cached.host_dir == host_dir) slot = &cached;
  }
  if (slot != nullptr && slot->trusted && slot->device == st.st_dev && slot->inode == st.st_ino &&
      slot->mtime_ns == Nanoseconds(st.st_mtim) && slot->ctime_ns == Nanoseconds(st.st_ctim)) {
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
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* item = readdir(dir)) {
    const std::string_view name = item->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int read_errno = errno;
  closedir(dir);
  if (read_errno != 0) {
    *error = kDosAccessDenied;
    return nullptr;
  }
  auto table = std::make_shared<DosDirTable>();
  DosAssignNames(std::move(names), table.get());

  if (slot == nullptr) {
    if (Cache.tables.size() < kCachedTables) {
      slot = &Cache.tables.emplace_back();
    } else {
      slot = &Cache.tables.front();
      for (CachedTable& cached : Cache.tables) {
        if (cached.last_use < slot->last_use) slot = &cached;
      }
    }
  }
  slot->host_dir = host_dir;
  slot->device = st.st_dev;
  slot->inode = st.st_ino;
  slot->mtime_ns = Nanoseconds(st.st_mtim);
  slot->ctime_ns = Nanoseconds(st.st_ctim);
  slot->trusted = read_ns - std::max(slot->mtime_ns, slot->ctime_ns) > kRacyWindowNs;
  slot->last_use = ++Cache.uses;
  slot->table = table;
  *error = kDosOk;
  return table;
}

void DosForgetDirTables() {
  Cache = TableCache{};
}

int DosWalkDirs(const DosPath& path, size_t count, std::string* host_dir) {
  if (!DosDriveReady(path.drive)) return kDosInvalidDrive;
  if (DosPathText(path, count).size() > kDosMaxDirChars) return kDosPathNotFound;
  std::string host = DosDriveHost(path.drive);
  for (size_t i = 0; i < count; ++i) {
    int error = kDosOk;
    const std::shared_ptr<const DosDirTable> table = DosReadDirTable(host, &error);
    if (table == nullptr) return error;
    const DosDirEntry* entry = table->Find(path.parts[i]);
    if (entry == nullptr) return kDosPathNotFound;
    std::string next = HostJoin(host, entry->host_name);
    struct stat st {};
    if (stat(next.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosPathNotFound;
    host = std::move(next);
  }
  *host_dir = std::move(host);
  return kDosOk;
}

int DosLocate(const DosPath& path, std::string* host_path) {
  if (path.parts.empty()) return DosWalkDirs(path, 0, host_path);
  std::string dir;
  int error = DosWalkDirs(path, path.parts.size() - 1, &dir);
  if (error != kDosOk) return error;
  const std::shared_ptr<const DosDirTable> table = DosReadDirTable(dir, &error);
  if (table == nullptr) return error;
  const DosDirEntry* entry = table->Find(path.parts.back());
  if (entry == nullptr) return kDosFileNotFound;
  *host_path = HostJoin(dir, entry->host_name);
  return kDosOk;
}

int DosFindFirst(std::string_view mask, uint8_t attr, DosSearchRec& rec) {
  rec.state.reset();
  rec.next = 0;
  size_t split = mask.rfind('\\');
  if (split == std::string_view::npos)
    split = mask.size() >= 2 && mask[1] == ':' ? 1 : std::string_view::npos;
  const std::string_view dir_part =
      split == std::string_view::npos ? std::string_view{} : mask.substr(0, split + 1);
  const std::string_view name = mask.substr(dir_part.size());
  DosPath path;
  int error = DosParsePath(dir_part, false, &path);
  if (error != kDosOk) return error;
  auto state = std::make_shared<DosSearchState>();
  error = DosWalkDirs(path, path.parts.size(), &state->host_dir);
  if (error != kDosOk) return error;
  if (name.empty()) return kDosPathNotFound;
  // No drive carries a volume label.
  if (attr == kAttrVolume) return kDosNoMoreFiles;
  state->table = DosReadDirTable(state->host_dir, &error);
  if (state->table == nullptr) return error;
  if (!path.parts.empty()) {
    const size_t slash = state->host_dir.rfind('/');
    state->parent_host_dir = slash == 0 ? "/" : state->host_dir.substr(0, slash);
  }
  state->mask = DosFcbFromMask(DosUpperCase(name));
  state->attr = attr;
  rec.state = std::move(state);
  const int result = Advance(rec);
  if (result != kDosOk) rec.state.reset();
  return result;
}

int DosFindNext(DosSearchRec& rec) {
  const int result = Advance(rec);
  if (result != kDosOk) rec.state.reset();
  return result;
}

int DosGetAttr(std::string_view path, uint8_t* attr) {
  if (path.find_first_of("*?") != std::string_view::npos) return kDosFileNotFound;
  DosPath parsed;
  std::string host_path;
  int error = DosParsePath(path, false, &parsed);
  if (error == kDosOk) error = DosLocate(parsed, &host_path);
  if (error != kDosOk) return error;
  if (parsed.parts.empty()) {
    *attr = kAttrDirectory;
    return kDosOk;
  }
  *attr = HostAttributes(host_path, host_path.substr(host_path.rfind('/') + 1)).attr;
  return kDosOk;
}
