// A user's own settings file: where it lies, and the copy of the installed one that
// --init-settings makes there. That copy is the one file the program ever writes, and
// only when asked to.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "platform/exit_codes.h"
#include "platform/short_string.h"
#include "settings/settings_state.h"

namespace {

constexpr const char* kUserDir = "/vekview";
constexpr const char* kUserFile = "/VekVIEW.INI";

int Refuse(const std::string& reason) {
  std::fprintf(stderr, "vekview: --init-settings: %s\n", PrintableText(reason).c_str());
  return kExitUsage;
}

// Makes the directory and those above it that are missing.
bool MakeDirectories(const std::string& dir, std::string* error) {
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at < dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "cannot make " + part + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat st = {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = dir + " is not a directory";
    return false;
  }
  return true;
}

// The whole file through the DOS view.
bool ReadDosFile(const std::string& dos_path, std::string* bytes) {
  DosFile file;
  if (DosOpenRead(dos_path, file) != kDosOk) return false;
  char buffer[4096];
  size_t got = 0;
  int error = kDosOk;
  while ((error = DosRead(file, buffer, sizeof buffer, &got)) == kDosOk && got > 0)
    bytes->append(buffer, got);
  DosClose(file);
  return error == kDosOk;
}

// Writes the bytes as a new file at path: in full under a name of its own first, then
// linked to path, which fails when a file has come there meanwhile.
bool WriteNewFile(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string partial = path + ".partial-" + std::to_string(getpid());
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = "cannot write " + partial + ": " + std::strerror(errno);
    return false;
  }
  size_t written = 0;
  bool ok = true;
  while (ok && written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) written += static_cast<size_t>(n);
  }
  if (!ok || fsync(fd) != 0) {
    *error = "cannot write " + partial + ": " + std::strerror(errno != 0 ? errno : EIO);
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    *error = "cannot write " + partial + ": " + std::strerror(errno);
    ok = false;
  }
  if (ok && link(partial.c_str(), path.c_str()) != 0) {
    *error = errno == EEXIST ? path + " is there already; it stays as it is"
                             : "cannot write " + path + ": " + std::strerror(errno);
    ok = false;
  }
  unlink(partial.c_str());
  return ok;
}

}  // namespace

std::string UserSettingsPath() {
  std::string base = DosGetEnv("XDG_CONFIG_HOME");
  if (base.empty() || base.front() != '/') {
    const std::string home = DosGetEnv("HOME");
    if (home.empty() || home.front() != '/') return {};
    base = home + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + kUserDir + kUserFile;
}

int InitUserSettings() {
  const std::string target = UserSettingsPath();
  if (target.empty()) return Refuse("neither XDG_CONFIG_HOME nor HOME names a directory");
  if (access(target.c_str(), F_OK) == 0) return Refuse(target + " is there already; it stays as it is");
  const std::string dir = InstalledProgramDir();
  const std::string source = dir + "VekVIEW.INI";
  std::string bytes;
  if (dir.empty() || !ReadDosFile(source, &bytes))
    return Refuse("no installed settings file to copy (" +
                  (dir.empty() ? std::string("no program directory found") : source) + ")");
  std::string error;
  if (!MakeDirectories(target.substr(0, target.rfind('/')), &error) ||
      !WriteNewFile(target, bytes, &error))
    return Refuse(error);
  int dos_error = 0;
  const std::string host_source = DosHostPath(source, &dos_error);
  std::printf("vekview: copied %s to %s, which vekview now reads in its place\n",
              PrintableText(host_source.empty() ? source : host_source).c_str(),
              PrintableText(target).c_str());
  return kExitNormal;
}
