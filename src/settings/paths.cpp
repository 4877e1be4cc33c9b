#include "settings/paths.h"

#include <cstdint>

#include "platform/dos.h"

namespace {

constexpr size_t kMaxPathChars = 79;
constexpr size_t kMaxDirChars = 67;
constexpr size_t kMaxEnvChars = 255;

std::string Cut(std::string_view text, size_t max_chars) {
  return std::string(text.substr(0, max_chars));
}

// A file is found when the system reports attributes for it that mark neither a directory
// nor a volume label; hidden, system and read-only files count.
bool IsFile(const std::string& candidate) {
  uint8_t attr = 0;
  return DosGetAttr(candidate, &attr) == kDosOk && (attr & (kAttrDirectory | kAttrVolume)) == 0;
}

}  // namespace

std::string SearchPathList(std::string_view name, std::string_view path_list) {
  const std::string file = Cut(name, kMaxPathChars);
  std::string candidate = file;
  size_t pos = 0;
  for (;;) {
    if (IsFile(candidate)) {
      std::string full = DosFullPath(candidate);
      full.resize(full.rfind('\\') + 1);
      return Cut(full, kMaxDirChars);
    }
    if (pos >= path_list.size()) return {};
    size_t end = path_list.find(';', pos);
    if (end == std::string_view::npos) end = path_list.size();
    const std::string_view element = path_list.substr(pos, end - pos);
    pos = end + 1;
    // An empty element gives "\" and the name: the root of the current drive.
    candidate = element;
    if (element.empty() || (element.back() != '\\' && element.back() != ':')) candidate += '\\';
    candidate = Cut(candidate + file, kMaxPathChars);
  }
}

std::string SearchPathDir(std::string_view name) {
  return SearchPathList(name, Cut(DosGetEnv("PATH"), kMaxEnvChars));
}

bool FileExists(std::string_view name) {
  DosSearchRec rec;
  constexpr uint8_t kEveryKind = 63;
  return DosFindFirst(Cut(name, kMaxPathChars), kEveryKind, rec) == kDosOk;
}
