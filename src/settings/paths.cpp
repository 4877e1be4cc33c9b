#include "settings/paths.h"

#include <cstdint>

#include "platform/dos/dos.h"
#include "platform/short_string.h"

namespace {

// The PATH variable is read into one of the program's 255-character strings.
constexpr size_t kMaxEnvChars = 255;

// A file is found when the system reports attributes for it that mark neither a directory
// nor a volume label; hidden, system and read-only files count.
bool IsFile(const std::string& candidate) {
  uint8_t attr = 0;
  return DosGetAttr(candidate, &attr) == kDosOk && (attr & (kAttrDirectory | kAttrVolume)) == 0;
}

}  // namespace

std::string SearchPathList(std::string_view name, std::string_view path_list) {
  const std::string file = CutTo(name, kFullPathChars);
  std::vector<std::string> candidates = {file};
  // An empty element gives "\" and the name: the root of the current drive. A list that
  // ends in ";" has no empty element after it, and an empty list has none at all.
  std::vector<std::string_view> elements = SplitList(path_list, ';');
  if (path_list.empty() || path_list.back() == ';') elements.pop_back();
  for (std::string_view element : elements) {
    std::string candidate(element);
    if (element.empty() || (element.back() != '\\' && element.back() != ':')) candidate += '\\';
    candidates.push_back(CutTo(candidate + file, kFullPathChars));
  }
  for (const std::string& candidate : candidates) {
    if (IsFile(candidate)) {
      std::string full = DosFullPath(candidate);
      full.resize(full.rfind('\\') + 1);
      return CutTo(full, kDirChars);
    }
  }
  return {};
}

std::string SearchPathDir(std::string_view name) {
  return SearchPathList(name, CutTo(DosGetEnv("PATH"), kMaxEnvChars));
}

bool FileExists(std::string_view name) {
  DosSearchRec rec;
  constexpr uint8_t kEveryKind = 63;
  return DosFindFirst(CutTo(name, kFullPathChars), kEveryKind, rec, kDosFindKinds) == kDosOk;
}
