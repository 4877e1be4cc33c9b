// Directory search: FindFirst/FindNext with the DOS wildcard and attribute rules, the
// attributes of host entries, and GetAttr.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/pack.h"

// Entries are looked at in batches through one directory handle, opened and closed
// within each call; the batch grows so a search that stops early stays cheap.
struct DosSearchState {
  std::string host_dir;
  // A directory inside a pack: its entries are the members, whose looks the pack's table
  // holds; "." and ".." are directories there.
  std::shared_ptr<const DosPack> pack;
  std::string parent_host_dir;  // empty at a drive root, which has no "." and ".."
  std::shared_ptr<const DosDirTable> table;
  DosFcbName mask{};
  uint8_t attr = 0;
  DosFindDetail detail = kDosFindAll;
  // The kinds the directory's listing gives stand for what a look would find. Not so in a
  // directory that cannot be searched: there every look fails.
  bool listed_kinds = true;
  size_t candidate = 0;  // next index: "." and ".." first (below a root), then the table
  size_t batch = 8;
  struct Found {
    std::string_view name;       // points into the table or at a literal
    std::string_view host_name;  // the entry's own name on the host (a member's as its pack
                                 // stores it, in UTF-8), likewise
    uint8_t attr = 0;
    uint32_t size = 0;
    uint32_t time = 0;
    bool pack = false;
  };
  std::vector<Found> found;
  size_t found_pos = 0;
};

namespace {

// The attributes that a search takes only when they are asked for.
constexpr uint8_t kSpecial = kAttrHidden | kAttrSystem | kAttrDirectory;

uint32_t PackLocalTime(time_t host_time);

}  // namespace

// The packed DOS date and time (date in the high word) of a host time stamp, kept within
// the years DOS can hold, 1980 to 2107.
uint32_t DosPackedTime(time_t host_time) {
  // Files of one directory were often written within the same second; the last answer
  // saves the time-zone arithmetic for them.
  static time_t last_time = -1;
  static uint32_t last_packed = 0;
  if (host_time == last_time && last_time != -1) return last_packed;
  last_time = host_time;
  last_packed = PackLocalTime(host_time);
  return last_packed;
}

namespace {

uint32_t PackLocalTime(time_t host_time) {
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

// Who we are on the host, to tell from an entry's mode bits whether we may write it.
// Taken afresh for each search: the effective user may change between searches.
struct HostIdentity {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
  bool read_only_fs = false;
};

HostIdentity WhoWeAre(const std::string& host_dir) {
  HostIdentity who;
  who.uid = geteuid();
  who.gid = getegid();
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    who.groups.resize(static_cast<size_t>(count));
    const int got = getgroups(count, who.groups.data());
    who.groups.resize(got > 0 ? static_cast<size_t>(got) : 0);
  }
  struct statvfs fs {};
  who.read_only_fs = statvfs(host_dir.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
  return who;
}

// The permission check of the host, done on the mode bits we already have, so a listing
// costs one system call per entry. The superuser may write anything on a writable file
// system.
bool Writable(const struct stat& st, const HostIdentity& who) {
  if (who.read_only_fs) return false;
  if (who.uid == 0) return true;
  if (st.st_uid == who.uid) return (st.st_mode & S_IWUSR) != 0;
  bool in_group = st.st_gid == who.gid;
  for (gid_t group : who.groups) in_group = in_group || group == st.st_gid;
  return (st.st_mode & (in_group ? S_IWGRP : S_IWOTH)) != 0;
}

// One look at a host entry. dir_fd may be AT_FDCWD with a full path.
DosEntryLook LookAt(int dir_fd, const char* path) {
  DosEntryLook look;
  look.looked = true;
  struct stat st {};
  if (fstatat(dir_fd, path, &st, 0) != 0) {
    if (fstatat(dir_fd, path, &st, AT_SYMLINK_NOFOLLOW) == 0) look.time = DosPackedTime(st.st_mtime);
    return look;
  }
  look.found = true;
  look.mode = st.st_mode;
  look.uid = st.st_uid;
  look.gid = st.st_gid;
  if (S_ISREG(st.st_mode))
    look.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  look.time = DosPackedTime(st.st_mtime);
  return look;
}

bool HiddenName(std::string_view host_name) {
  return !host_name.empty() && host_name[0] == '.' && host_name != "." && host_name != "..";
}

// The attributes that the kind of an entry gives, as AttributesOf finds them from a look
// before the read-only bit.
uint8_t KindAttr(DosHostKind kind) {
  switch (kind) {
    case kHostDirectory:
      return kAttrDirectory;
    case kHostFile:
      return kAttrArchive;
    default:
      return kAttrSystem;
  }
}

// Attributes of a host entry as DOS shows them. An entry that cannot be looked at (a
// dangling link, a link loop) counts as a system file, as do sockets, devices and fifos,
// so that ordinary searches pass them by.
HostEntry AttributesOf(const DosEntryLook& look, std::string_view host_name,
                       const HostIdentity& who) {
  HostEntry entry;
  entry.time = look.time;
  if (!look.found) {
    entry.attr = kAttrSystem;
  } else {
    struct stat st {};
    st.st_mode = look.mode;
    st.st_uid = look.uid;
    st.st_gid = look.gid;
    if (S_ISDIR(look.mode)) {
      entry.attr = kAttrDirectory;
    } else if (S_ISREG(look.mode)) {
      entry.attr = kAttrArchive;
      entry.size = look.size;
    } else {
      entry.attr = kAttrSystem;
    }
    if (!Writable(st, who)) entry.attr |= kAttrReadOnly;
  }
  if (HiddenName(host_name)) entry.attr |= kAttrHidden;
  return entry;
}

// The entries of a pack: nobody may write them.
const HostIdentity& PackIdentity() {
  static const HostIdentity kReadOnly = [] {
    HostIdentity who;
    who.read_only_fs = true;
    return who;
  }();
  return kReadOnly;
}

// An ordinary file with a pack's name is a directory to the view while packs are on.
// Returns whether the entry is a pack.
bool MakePackDirectory(HostEntry* entry, std::string_view host_name) {
  if ((entry->attr & (kAttrDirectory | kAttrSystem)) != 0 || !DosPacksEnabled() ||
      !DosPackName(host_name))
    return false;
  entry->attr = static_cast<uint8_t>((entry->attr & ~kAttrArchive) | kAttrDirectory);
  entry->size = 0;
  return true;
}

// What a search of the given detail reports of an entry.
HostEntry Reported(HostEntry entry, DosFindDetail detail) {
  if (detail == kDosFindKinds) {
    entry.attr &= static_cast<uint8_t>(~kAttrReadOnly);
    entry.size = 0;
    entry.time = 0;
  }
  return entry;
}

HostEntry HostAttributes(int dir_fd, const char* path, std::string_view host_name,
                         const HostIdentity& who) {
  return AttributesOf(LookAt(dir_fd, path), host_name, who);
}

// Takes the next batch of candidates that the mask and the attributes let through. An
// entry whose kind the listing gives is passed over or taken on that alone, and looked at
// only when the search reports everything of it; links and entries of unknown kind are
// looked at to tell what they are.
void LookAhead(DosSearchState& state) {
  state.found.clear();
  state.found_pos = 0;
  const size_t dots = state.parent_host_dir.empty() ? 0 : 2;
  const size_t count = dots + state.table->entries.size();
  if (state.candidate >= count) return;
  // Asked for when the first look's read-only bit is wanted.
  HostIdentity who;
  bool know_who = false;
  const auto identity = [&]() -> const HostIdentity& {
    if (!know_who) {
      who = state.pack != nullptr ? PackIdentity() : WhoWeAre(state.host_dir);
      know_who = true;
    }
    return who;
  };
  const bool everything = state.detail == kDosFindAll;
  // Made the first time an entry is looked at: a search for kinds may need none.
  std::vector<DosEntryLook>& looks = state.table->looks;
  int dir_fd = -1;  // opened when an entry is first looked at
  for (; state.candidate < count && state.found.size() < state.batch; ++state.candidate) {
    std::string_view name;
    std::string_view host_name;
    HostEntry host;
    bool pack = false;
    if (state.candidate < dots) {
      name = state.candidate == 0 ? "." : "..";
      host_name = name;
      if (!DosFcbMatch(state.mask, DosFcbFromName(name))) continue;
      const std::string& path = state.candidate == 0 ? state.host_dir : state.parent_host_dir;
      if (everything && state.pack == nullptr) {
        host = HostAttributes(AT_FDCWD, path.c_str(), name, identity());
      } else {
        host.attr = static_cast<uint8_t>(kAttrDirectory | (everything ? kAttrReadOnly : 0));
      }
    } else {
      const size_t index = state.candidate - dots;
      const DosDirEntry& entry = state.table->entries[index];
      if (entry.dos_name.empty() || !DosFcbMatch(state.mask, entry.fcb)) continue;
      name = entry.dos_name;
      host_name = entry.host_name;
      const uint8_t hidden = HiddenName(entry.host_name) ? kAttrHidden : 0;
      if ((hidden & ~state.attr) != 0) continue;
      const DosHostKind kind = state.listed_kinds ? entry.kind : kHostUnknown;
      if (kind != kHostUnknown && (KindAttr(kind) & kSpecial & ~state.attr) != 0) continue;
      if (kind != kHostUnknown && !everything) {
        host.attr = static_cast<uint8_t>(KindAttr(kind) | hidden);
      } else {
        if (looks.size() != state.table->entries.size())
          looks.assign(state.table->entries.size(), {});
        DosEntryLook& look = looks[index];
        if (!look.looked) {
          if (dir_fd < 0)
            dir_fd = open(state.host_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
          if (dir_fd >= 0) {
            look = LookAt(dir_fd, entry.host_name.data());
          } else {
            look = LookAt(AT_FDCWD, DosHostJoin(state.host_dir, entry.host_name).c_str());
          }
        }
        // Without the read-only bit in the report, whose entry it is does not matter.
        static const HostIdentity kAnyone;
        host = AttributesOf(look, entry.host_name, everything ? identity() : kAnyone);
      }
      pack = MakePackDirectory(&host, entry.host_name);
    }
    if ((host.attr & kSpecial & ~state.attr) != 0) continue;
    host = Reported(host, state.detail);
    state.found.push_back({name, host_name, host.attr, host.size, host.time, pack});
  }
  if (dir_fd >= 0) close(dir_fd);
  state.batch = std::min<size_t>(state.batch * 4, 1024);
}

// The DOS name that a mask without wildcards stands for: its fields as they match,
// without their blanks ("TOWERXXXX.ANSI" matches TOWERXXX.ANS).
std::string NameOfMask(const DosFcbName& mask) {
  std::string name(mask.data(), 8);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::string ext(mask.data() + 8, 3);
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  if (!ext.empty()) name += '.' + ext;
  return name;
}

int Advance(DosSearchRec& rec) {
  DosSearchState* state = rec.state.get();
  if (state == nullptr) return kDosNoMoreFiles;
  while (state->found_pos >= state->found.size()) {
    const size_t before = state->candidate;
    LookAhead(*state);
    if (state->found.empty() && state->candidate == before) return kDosNoMoreFiles;
  }
  const DosSearchState::Found& found = state->found[state->found_pos++];
  rec.Name = found.name;
  rec.HostName = found.host_name;
  rec.Attr = found.attr;
  rec.Size = found.size;
  rec.Time = found.time;
  rec.Pack = found.pack;
  return kDosOk;
}
}  // namespace

DosSearchRec::~DosSearchRec() = default;

int DosFindFirst(std::string_view mask, uint8_t attr, DosSearchRec& rec, DosFindDetail detail) {
  rec.state.reset();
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
  DosPlace place;
  error = DosWalkDirs(path, path.parts.size(), &place);
  if (error != kDosOk) return error;
  state->host_dir = std::move(place.host);
  state->pack = std::move(place.pack);
  if (name.empty()) return kDosPathNotFound;
  // No drive carries a volume label.
  if (attr == kAttrVolume) return kDosNoMoreFiles;
  const std::string upper = DosUpperCase(name);
  state->mask = DosFcbFromMask(upper);
  // One plain name, which the directory holds spelled so, is found without its table.
  const std::string single = NameOfMask(state->mask);
  if (state->pack == nullptr && upper.find_first_of("*?") == std::string::npos &&
      upper != "." && upper != ".." && DosPlainName(single) &&
      DosHostHoldsPlainName(state->host_dir, single)) {
    const std::string host_path = DosHostJoin(state->host_dir, single);
    HostEntry host =
        HostAttributes(AT_FDCWD, host_path.c_str(), single, WhoWeAre(state->host_dir));
    const bool pack = MakePackDirectory(&host, single);
    if ((host.attr & kSpecial & ~attr) != 0) return kDosNoMoreFiles;
    host = Reported(host, detail);
    rec.Name = single;
    rec.HostName = single;
    rec.Attr = host.attr;
    rec.Size = host.size;
    rec.Time = host.time;
    rec.Pack = pack;
    return kDosOk;
  }
  // A single name no entry of the directory can carry, told without its table.
  if (state->pack == nullptr && upper.find_first_of("*?") == std::string::npos &&
      upper != "." && upper != ".." && DosValidName(single) &&
      DosRememberedDirTable(state->host_dir) == nullptr &&
      DosHostSurelyLacks(state->host_dir, single))
    return kDosNoMoreFiles;
  if (state->pack != nullptr) {
    state->table = state->pack->dirs[static_cast<size_t>(place.dir)].table;
    state->parent_host_dir = state->host_dir;  // a pack's directories all have "." and ".."
    state->listed_kinds = true;
  } else {
    state->table = DosReadDirTable(state->host_dir, &error);
    if (state->table == nullptr) return error;
    if (!path.parts.empty()) {
      const size_t slash = state->host_dir.rfind('/');
      state->parent_host_dir = slash == 0 ? "/" : state->host_dir.substr(0, slash);
    }
    state->listed_kinds = faccessat(AT_FDCWD, state->host_dir.c_str(), X_OK, AT_EACCESS) == 0;
  }
  state->attr = attr;
  state->detail = detail;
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
  DosLocated located;
  int error = DosParsePath(path, false, &parsed);
  if (error == kDosOk) error = DosLocate(parsed, &located);
  if (error != kDosOk) return error;
  if (parsed.parts.empty()) {
    *attr = kAttrDirectory;
    return kDosOk;
  }
  const std::string& host_path = located.host_path;
  const std::string name = host_path.substr(host_path.rfind('/') + 1);
  if (located.in_pack) {
    *attr = located.directory || located.pack ? kAttrDirectory | kAttrReadOnly
                                              : kAttrArchive | kAttrReadOnly;
    if (HiddenName(name)) *attr |= kAttrHidden;
    return kDosOk;
  }
  const std::string host_dir = host_path.substr(0, host_path.rfind('/'));
  HostEntry host = HostAttributes(AT_FDCWD, host_path.c_str(), name,
                                  WhoWeAre(host_dir.empty() ? "/" : host_dir));
  MakePackDirectory(&host, name);
  *attr = host.attr;
  return kDosOk;
}
