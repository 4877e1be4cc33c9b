#include "frontend/command_line.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "platform/short_string.h"

namespace {

bool HasWildcard(const std::string& s) {
  return s.find_first_of("*?") != std::string::npos;
}

bool HostExists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

bool HostIsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool TranslateWord(const std::string& word, std::string* translated, std::string* why_not) {
  *translated = word;
  std::string dir = word;
  std::string mask;
  size_t slash = word.find_last_of('/');
  // A pack, or a path into one ("pack.zip/TOWER.ANS"), while packs are on.
  bool pack_dir = false;
  bool in_pack = DosPackHostPath(word, &pack_dir);
  if (!HostExists(word) && !in_pack) {
    if (slash == std::string::npos || !HasWildcard(word.substr(slash + 1))) return true;
    dir = slash == 0 ? std::string("/") : word.substr(0, slash);
    mask = word.substr(slash + 1);
    in_pack = DosPackHostPath(dir, &pack_dir);
    if (!HostExists(dir) && !in_pack) return true;
  }
  std::string dos = DosPathFromHost(dir, why_not);
  if (dos.empty()) return false;
  const bool is_dir = HostIsDirectory(dir) || (in_pack && pack_dir);
  if (is_dir && dos.back() != '\\') dos += '\\';
  // DOS keeps a directory in 67 characters with its backslash; a deeper one cannot be
  // entered, and a file in it cannot be opened.
  const std::string dos_dir = is_dir ? dos : dos.substr(0, dos.rfind('\\') + 1);
  if (dos_dir.size() > kDirChars) {
    *why_not = "is deeper than the " + std::to_string(kDirChars - 1) +
               " characters a DOS directory holds (" + dos_dir + ")";
    return false;
  }
  *translated = dos + mask;
  return true;
}

bool TranslateCommandLine(const std::vector<std::string>& host_words,
                          std::vector<std::string>* dos_words, std::string* error) {
  for (const std::string& word : host_words) {
    std::string translated;
    std::string why_not;
    if (!TranslateWord(word, &translated, &why_not)) {
      *error = "'" + word + "' " + why_not;
      return false;
    }
    SplitWords(translated, dos_words);
  }
  return true;
}

void SplitWords(const std::string& text, std::vector<std::string>* words) {
  std::string word;
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) <= ' ') {
      if (!word.empty()) words->push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words->push_back(word);
}
