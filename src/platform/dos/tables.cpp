// The name tables of host directories, remembered while a directory stays unchanged, and
// the walk from a drive root through them to a directory or an entry.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

namespace {

// A table is trusted again only when the directory's change time lies this far before
// the moment it was read: a change in the same clock tick as the read could otherwise
// leave the time stamp as it was. Both times are the host's wall clock, the one the file
// system stamps with; the program's own clock has no part in this.
constexpr int64_t kTrustDelay_ns = 2'000'000'000;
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
  int64_t trust_delay_ns = kTrustDelay_ns;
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
  std::string names;
  // A directory's size in bytes is about what its names take.
  names.reserve(static_cast<size_t>(std::min<off_t>(st.st_size, 1 << 24)));
  errno = 0;
  while (const dirent* item = readdir(dir)) {
    const std::string_view name = item->d_name;
    if (name != "." && name != "..") names.append(name).push_back('\0');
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
  slot->trusted = read_ns - std::max(slot->mtime_ns, slot->ctime_ns) > Cache.trust_delay_ns;
  slot->last_use = ++Cache.uses;
  slot->table = table;
  *error = kDosOk;
  return table;
}

void DosForgetDirTables() {
  Cache = TableCache{};
}

void DosSetTableTrustDelay(int64_t delay_ns) {
  Cache.trust_delay_ns = delay_ns;
}

int DosWalkDirs(const DosPath& path, size_t count, std::string* host_dir) {
  if (!DosDriveReady(path.drive)) return kDosInvalidDrive;
  if (DosPathText(path, count).size() >= kDirChars) return kDosPathNotFound;
  std::string host = DosDriveHost(path.drive);
  for (size_t i = 0; i < count; ++i) {
    int error = kDosOk;
    const std::shared_ptr<const DosDirTable> table = DosReadDirTable(host, &error);
    if (table == nullptr) return error;
    const DosDirEntry* entry = table->Find(path.parts[i]);
    if (entry == nullptr) return kDosPathNotFound;
    std::string next = DosHostJoin(host, entry->host_name);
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
  *host_path = DosHostJoin(dir, entry->host_name);
  return kDosOk;
}
