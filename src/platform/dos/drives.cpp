// Drive letters over host directories, the current drive and the current directory of
// each drive, and the translation between DOS paths and host paths.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/pack.h"
#include "platform/short_string.h"

namespace {

// Keeps one table of 26 drive slots and answers path questions from it in both directions.
// DosParsePath first splits a DOS path into a drive and 8.3 components, purely as text joined to
// the stored current directories; only then do DosLocate or the walk functions consult the host.
// The other way, DosPathFromHost resolves links, picks the closest drive and finds a DOS name for
// each component. DosMountDrives has to fill the table before DosStartIn or DosChangeDir can
// settle on a directory, and mounting again puts every drive back at its root.
constexpr int kDriveCount = 26;

// An empty host means the letter has no mapping; an empty dir means the root.
struct Drive {
  std::string host;              // host directory, no trailing slash ("/" for the root)
  std::vector<std::string> dir;  // current directory, DOS names from the root down
};

// Drive numbers count from 1 for A, so a drive's slot is its number minus one.
struct DriveTable {
  Drive drives[kDriveCount];
  int current = 3;  // C:
};

DriveTable Drives;

bool IsLetter(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}
// Clearing bit 20h folds lower case onto upper: 'd' (64h) becomes 'D' (44h), which gives 4.
// Callers check IsLetter first, since '1' would come out as -47 and index outside the table.
int DriveOfLetter(char ch) {
  return (ch & ~0x20) - 'A' + 1;
}

std::string TrimHostDir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// The host path with every link and "." or ".." step resolved; empty when it is missing.
std::string CanonicalHost(const std::string& host_path) {
  char resolved[PATH_MAX];
  if (realpath(host_path.c_str(), resolved) == nullptr) return {};
  return resolved;
}

// The character after the prefix must be a slash, so "/home/me2" is not below "/home/me" although
// its first 8 characters match. The root directory itself counts as below. "/" is answered first
// because it already ends in the slash that the last test looks for.
bool HostIsBelow(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path.size() >= root.size() && path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

// Empty items are skipped, so a trailing ";" does no harm. On failure the table may already hold
// the earlier items, so the caller must discard it. Whether a directory exists is not checked
// here; DosDriveReady asks that at each use.
bool ParseDriveMap(std::string_view map, DriveTable* table, std::string* error) {
  bool seen[kDriveCount] = {};
  for (std::string_view item : SplitList(map, ';')) {
    if (item.empty()) continue;
    std::string quoted(1, '"');
    quoted.append(item).push_back('"');
    if (item.size() < 2 || !IsLetter(item[0]) || item[1] != '=') {
      *error = "drive map " + quoted + ": expected a drive letter A to Z, \"=\" and a directory";
      return false;
    }
    const std::string host(item.substr(2));
    if (host.empty() || host[0] != '/') {
      *error = "drive map " + quoted + ": the directory must be an absolute path";
      return false;
    }
    const int drive = DriveOfLetter(item[0]);
    if (seen[drive - 1]) {
      *error = "drive map " + quoted + ": drive " + static_cast<char>('A' + drive - 1) +
               ": is mapped twice";
      return false;
    }
    seen[drive - 1] = true;
    table->drives[drive - 1].host = TrimHostDir(host);
  }
  return true;
}

}  // namespace

const std::string& DosDriveHost(int drive) {
  static const std::string kNone;
  if (drive < 1 || drive > kDriveCount) return kNone;
  return Drives.drives[drive - 1].host;
}

bool DosDriveReady(int drive) {
  const std::string& host = DosDriveHost(drive);
  struct stat st {};
  return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DosMountDrives(const char* map, const char* home, std::string* error) {
  // Built aside and copied over Drives only when the whole map has been read, which is what keeps
  // the old mapping after an error. The copy also replaces the current drive and all current
  // directories.
  DriveTable table;
  if (map == nullptr || *map == '\0') {
    table.drives[2].host.assign(1, '/');
    if (home != nullptr && home[0] == '/') table.drives[3].host = TrimHostDir(home);
  } else {
    std::string reason;
    if (!ParseDriveMap(map, &table, &reason)) {
      if (error != nullptr) *error = reason;
      return false;
    }
  }
  table.current = 3;
  Drives = table;
  DosForgetDirTables();
  return true;
}

namespace {

// DOS keeps the first 8 characters of a name and the first 3 of its extension and drops
// the rest, so C:\ARTWORKSX names C:\ARTWORKS.
std::string ShortNameOf(std::string_view part) {
  // The first dot divides the name, so README.TAR.GZ becomes README.TAR. Without a dot, find gives
  // npos and the minimum is 8.
  const size_t dot = part.find('.');
  std::string name(part.substr(0, std::min<size_t>(dot, 8)));
  if (dot != std::string_view::npos) {
    name += '.';
    name += part.substr(dot + 1, 3);
  }
  return name;
}

}  // namespace

// With C:\ART current, "..\NEW\.\X.ANS" starts from ART, drops it, adds NEW, skips the "." and
// adds X.ANS. After an error, out may be partly filled and must not be used.
int DosParsePath(std::string_view path, bool clamp_at_root, DosPath* out) {
  out->drive = Drives.current;
  out->parts.clear();
  if (path.size() >= 2 && path[1] == ':') {
    if (!IsLetter(path[0])) return kDosInvalidDrive;
    out->drive = DriveOfLetter(path[0]);
    path.remove_prefix(2);
  }
  // "D:NEW" has no leading backslash after its drive, so it continues from D:'s own current
  // directory, not from that of the current drive.
  if (path.empty() || path[0] != '\\') out->parts = Drives.drives[out->drive - 1].dir;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." too many at the root is ignored when clamping, as DosFullPath wants, and is
      // otherwise an error, so DosChangeDir and DosHostPath refuse such a path.
      if (!out->parts.empty()) {
        out->parts.pop_back();
      } else if (!clamp_at_root) {
        return kDosPathNotFound;
      }
      continue;
    }
    out->parts.push_back(DosUpperCase(ShortNameOf(part)));
  }
  return kDosOk;
}

std::string DosPathText(const DosPath& path, size_t count) {
  std::string text{static_cast<char>('A' + path.drive - 1), ':', '\\'};
  for (size_t i = 0; i < count && i < path.parts.size(); ++i) {
    if (i > 0) text += '\\';
    text += path.parts[i];
  }
  return text;
}

void DosStartIn(const std::string& host_dir) {
  for (Drive& drive : Drives.drives) drive.dir.clear();
  Drives.current = 3;
  const std::string dos_path = DosPathFromHost(host_dir);
  DosPath path;
  if (dos_path.empty() || DosParsePath(dos_path, true, &path) != kDosOk) return;
  // A directory deeper than DOS can hold as a current directory: its deepest ancestor
  // that fits is the nearest place to start.
  while (DosPathText(path, path.parts.size()).size() >= kDirChars) path.parts.pop_back();
  std::string host;
  if (DosWalkHostDirs(path, path.parts.size(), &host) != kDosOk) return;
  Drives.current = path.drive;
  Drives.drives[path.drive - 1].dir = path.parts;
}

int DosCurrentDrive() {
  return Drives.current;
}

std::string DosCurrentDir(int drive) {
  if (drive < 1 || drive > kDriveCount) drive = Drives.current;
  DosPath path;
  path.drive = drive;
  path.parts = Drives.drives[drive - 1].dir;
  return DosPathText(path, path.parts.size());
}

int DosChangeDir(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    if (!IsLetter(path[0]) || !DosDriveReady(DriveOfLetter(path[0]))) return kDosInvalidDrive;
    // The drive is selected before the directory is looked at, so "D:\NONE" returns
    // kDosPathNotFound but leaves D: current.
    Drives.current = DriveOfLetter(path[0]);
    if (path.size() == 2) return kDosOk;
  }
  if (path.empty()) return kDosPathNotFound;
  DosPath parsed;
  int error = DosParsePath(path, false, &parsed);
  if (error != kDosOk) return error == kDosInvalidDrive ? kDosInvalidDrive : kDosPathNotFound;
  DosPlace place;
  error = DosWalkDirs(parsed, parsed.parts.size(), &place);
  if (error == kDosInvalidDrive) return error;
  if (error != kDosOk) return kDosPathNotFound;
  // Stored only after the walk has succeeded, so a failed change leaves the drive's directory as
  // it was.
  Drives.drives[parsed.drive - 1].dir = parsed.parts;
  return kDosOk;
}

int64_t DosDiskSize(int drive) {
  if (!DosDriveReady(drive)) return -1;
  struct statvfs fs {};
  if (statvfs(DosDriveHost(drive).c_str(), &fs) != 0) return -1;
  // statvfs counts f_blocks in units of f_frsize, not f_bsize. Both are widened before multiplying
  // so the product is formed in 64 bits.
  return static_cast<int64_t>(fs.f_blocks) * static_cast<int64_t>(fs.f_frsize);
}

std::string DosFullPath(std::string_view path) {
  DosPath parsed;
  if (DosParsePath(path, true, &parsed) != kDosOk) return {};  // "1:" names no drive
  // Only a to z are upper-cased here, as DOS does when it expands a path.
  for (std::string& part : parsed.parts) {
    for (char& ch : part) ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
  }
  return DosPathText(parsed, parsed.parts.size());
}

std::string DosHostPath(std::string_view path, int* error) {
  DosPath parsed;
  std::string host;
  int result = DosParsePath(path, false, &parsed);
  if (result == kDosOk) result = DosLocate(parsed, &host);
  if (error != nullptr) *error = result;
  return result == kDosOk ? host : std::string{};
}

std::string DosPathForMessages(std::string_view path) {
  const std::string host = DosHostPath(path, nullptr);
  return host.empty() ? DosFullPath(path) : host;
}

std::string DosDriveHostDir(int drive) {
  return DosDriveHost(drive);
}

std::string DosPathFromHost(const std::string& host_path, std::string* why_not) {
  std::string unused;
  std::string& reason = why_not != nullptr ? *why_not : unused;
  // The reason holds from here on for every early return; later steps replace it when they know
  // better, and success clears it.
  reason = "does not exist";
  if (host_path.empty()) return {};
  std::string absolute = host_path;
  if (absolute[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return {};
    absolute = std::string(cwd) + "/" + absolute;
  }
  absolute = TrimHostDir(absolute);
  // The last component keeps its own name when it is a link: the DOS path names the link
  // in its directory, not what it points to.
  std::string canonical;
  const size_t slash = absolute.rfind('/');
  const std::string last = absolute.substr(slash + 1);
  // Successful calls do not clear errno, so an old EACCES would give the wrong reason below and
  // keep the pack lookup from being tried.
  errno = 0;
  if (last.empty() || last == "." || last == "..") {
    canonical = CanonicalHost(absolute);
  } else {
    std::string parent = CanonicalHost(slash == 0 ? "/" : absolute.substr(0, slash));
    struct stat st {};
    if (!parent.empty()) {
      canonical = (parent == "/" ? "" : parent) + "/" + last;
      // lstat does not follow the last component, so a link whose target is missing still has a
      // DOS path.
      if (lstat(canonical.c_str(), &st) != 0) canonical.clear();
    }
  }
  if (canonical.empty()) {
    if (errno == EACCES) reason = "cannot be reached: a directory on the way is not open to you";
    // A path that runs on into a pack: the pack's DOS path, then the members' DOS names.
    DosPackWalk walk;
    if (errno != EACCES && DosPacksEnabled() &&
        DosWalkHostPathIntoPack(absolute, &walk) == kDosOk) {
      // The pack is itself a host file, so this same function names it; the members' DOS names are
      // then appended.
      std::string dos = DosPathFromHost(walk.host_pack, why_not);
      if (dos.empty()) return {};
      for (const std::string& name : walk.dos_names) dos += "\\" + name;
      return dos;
    }
    return {};
  }
  // The drive whose directory holds the path most closely (D: = /home/me before C: = /).
  int best = 0;
  std::string best_root;
  for (int drive = 1; drive <= kDriveCount; ++drive) {
    if (DosDriveHost(drive).empty()) continue;
    // The path was resolved through its links, so the drive's directory must be too, or a drive
    // mapped through a link would never match.
    const std::string root = CanonicalHost(DosDriveHost(drive));
    if (root.empty() || !HostIsBelow(canonical, root)) continue;
    // Only a longer root replaces the best one, so of two letters on the same directory the
    // earlier wins.
    if (best == 0 || root.size() > best_root.size()) best = drive, best_root = root;
  }
  if (best == 0) {
    reason = "lies outside every drive; map a drive to it with VEKVIEW_DRIVES";
    return {};
  }
  DosPath path;
  path.drive = best;
  std::string host_dir = best_root;
  // Steps past the root and its slash: for "/home/me" (8 characters) the first component of
  // "/home/me/art" starts at 9. When the path is the root itself, 9 is beyond its end, the loop
  // does not run and the result is the drive's root.
  size_t start = best_root == "/" ? 1 : best_root.size() + 1;
  while (start <= canonical.size()) {
    size_t end = canonical.find('/', start);
    if (end == std::string::npos) end = canonical.size();
    const std::string name = canonical.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    if (DosPlainName(name) && DosHostHoldsPlainName(host_dir, name)) {
      path.parts.push_back(name);
    } else {
      // Its DOS name depends on the other names of its directory.
      int error = kDosOk;
      const std::shared_ptr<const DosDirTable> table = DosReadDirTable(host_dir, &error);
      const DosDirEntry* entry = table ? table->FindHost(name) : nullptr;
      if (entry == nullptr || entry->dos_name.empty()) {
        if (error == kDosAccessDenied)
          reason = "is in a directory that cannot be listed (" + host_dir + ")";
        return {};
      }
      path.parts.push_back(entry->dos_name);
    }
    // Goes down by the host name, not the DOS name, since the next lookup is made on the host.
    host_dir = (host_dir == "/" ? "" : host_dir) + "/" + name;
  }
  reason.clear();
  return DosPathText(path, path.parts.size());
}

void DosReset() {
  // C: is current again but has no mapping, so no drive is ready until DosMountDrives runs.
  Drives = DriveTable{};
  DosForgetDirTables();
  DosForgetPacks();
  DosEnablePacks(false);
  DosResetEnvironment();
}
