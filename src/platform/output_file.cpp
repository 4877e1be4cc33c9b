#include "platform/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

// Temporaries with a name that have not taken their file's name yet: an exit that does not
// pass OutputClose or OutputDiscard (a refused option after the dump was opened) removes
// them.
std::vector<std::string> named_temps;

void RemoveNamedTemps() {
  for (const std::string& name : named_temps) unlink(name.c_str());
  named_temps.clear();
}

void KeepTempName(const std::string& name) {
  static bool registered = false;
  if (!registered) registered = std::atexit(RemoveNamedTemps) == 0;
  named_temps.push_back(name);
}

void ForgetTempName(const std::string& name) {
  named_temps.erase(std::remove(named_temps.begin(), named_temps.end(), name), named_temps.end());
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryWords(const std::string& dir) {
  return dir == "." ? "the current directory" : "the directory " + dir;
}

// Why no file could be made in dir: its rights get words of their own, since "Permission
// denied" alone would seem to be about the file.
std::string DirectoryRefusal(const std::string& dir, bool replacing, int error) {
  if (error != EACCES && error != EPERM && error != EROFS) return std::strerror(error);
  const std::string why = DirectoryWords(dir) + (error == EROFS ? " lies on a read-only file system"
                                                                : " is not writable");
  return replacing ? why + ", so the file cannot be replaced (a new file is written beside it "
                           "and takes its name when complete)"
                   : why;
}

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N names; -1 for
// any other name. Such a name means the open file itself (a shell's redirection, with its
// offset and append mode), not a new file at the place it leads to.
int DescriptorNamed(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const size_t length = std::strlen(prefix);
    if (path.compare(0, length, prefix) != 0 || path.size() == length || path.size() > length + 6)
      continue;
    if (path.find_first_not_of("0123456789", length) != std::string::npos) return -1;
    return std::atoi(path.c_str() + length);
  }
  return -1;
}

// The hidden name beside target that a temporary takes: ".NAME.vekview-PID-N".
std::string TempNameFor(const std::string& target, int attempt) {
  return DirectoryOf(target) + "/." + BaseOf(target) + ".vekview-" + std::to_string(getpid()) +
         "-" + std::to_string(attempt);
}

// An unnamed file in dir where the filesystem makes them (it gets a name by linking it
// through /proc when complete); else a hidden named one beside target.
int OpenTemporary(const std::string& dir, const std::string& target, std::string* temp_path) {
  if (access("/proc/self/fd", X_OK) == 0) {
    const int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    // A filesystem without unnamed files says so in one of these; anything else (no such
    // directory, no rights) holds for a named file as well.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TempNameFor(target, attempt);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *temp_path = name;
      KeepTempName(name);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Gives the unnamed temporary a hidden name beside its target, for the rename.
bool NameTemporary(OutputFile* file) {
  const std::string proc = "/proc/self/fd/" + std::to_string(file->fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TempNameFor(file->target, attempt);
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      file->temp_path = name;
      KeepTempName(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

bool WriteAll(OutputFile* file, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(file->fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {  // a pipe someone set non-blocking
      pollfd out = {file->fd, POLLOUT, 0};
      poll(&out, 1, 100);
      continue;
    }
    if (n <= 0) {
      file->failure = n < 0 ? errno : EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Opens a file that is written where it is: a device, a pipe, a dangling link (which
// creates its target), or an open descriptor named by path.
bool OpenInPlace(const std::string& path, OutputFile* file, std::string* reason) {
  const int named = DescriptorNamed(path);
  if (named >= 0) {
    const int flags = fcntl(named, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
      file->fd = fcntl(named, F_DUPFD_CLOEXEC, 3);
      if (file->fd >= 0) return true;
    }
  }
  file->fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file->fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool OutputOpen(const std::string& path, OutputFile* file, std::string* reason) {
  *file = OutputFile();
  file->path = path;
  file->target = path;
  if (path.empty()) {
    *reason = std::strerror(ENOENT);
    return false;
  }
  if (DescriptorNamed(path) >= 0) return OpenInPlace(path, file, reason);
  struct stat st = {};
  const bool exists = lstat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    *reason = std::strerror(errno);
    return false;
  }
  if (exists && S_ISLNK(st.st_mode)) {
    // A link to a file: the file it leads to is replaced, and the link stays.
    struct stat to = {};
    char* real = stat(path.c_str(), &to) == 0 && S_ISREG(to.st_mode)
                     ? realpath(path.c_str(), nullptr)
                     : nullptr;
    if (real == nullptr) return OpenInPlace(path, file, reason);
    file->target = real;
    std::free(real);
    st = to;
  } else if (exists && S_ISDIR(st.st_mode)) {
    *reason = std::strerror(EISDIR);
    return false;
  } else if (exists && !S_ISREG(st.st_mode)) {
    return OpenInPlace(path, file, reason);
  }
  // The file itself may not be written: it stays, although its directory would allow
  // replacing it.
  if (exists && faccessat(AT_FDCWD, file->target.c_str(), W_OK, AT_EACCESS) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  const std::string dir = DirectoryOf(file->target);
  file->fd = OpenTemporary(dir, file->target, &file->temp_path);
  if (file->fd < 0) {
    *reason = DirectoryRefusal(dir, exists, errno);
    return false;
  }
  file->replacing = true;
  if (exists) {
    // The new file is the old one's successor: the same rights and, where the system lets
    // us, the same owner and group. A file of another user is not taken over.
    fchmod(file->fd, st.st_mode & 07777);
    if ((st.st_uid != geteuid() || st.st_gid != getegid()) &&
        fchown(file->fd, st.st_uid, st.st_gid) != 0 && st.st_uid != geteuid()) {
      OutputDiscard(file);
      *reason = "it belongs to another user, and the file that would replace it could not";
      return false;
    }
  }
  return true;
}

void OutputUseStdout(OutputFile* file) {
  *file = OutputFile();
  file->path = "standard output";
  file->fd = STDOUT_FILENO;
  file->owned = false;
}

bool OutputIsOpen(const OutputFile& file) {
  return file.fd >= 0;
}

bool OutputWrite(OutputFile* file, const void* bytes, size_t size) {
  if (file->failure != 0) return false;
  if (file->fd < 0) {
    file->failure = EBADF;
    return false;
  }
  const char* data = static_cast<const char*>(bytes);
  if (file->buffer.size() + size > kBufferBytes) {
    if (!OutputFlush(file)) return false;
    if (size >= kBufferBytes) return WriteAll(file, data, size);
  }
  file->buffer.insert(file->buffer.end(), data, data + size);
  return true;
}

bool OutputFlush(OutputFile* file) {
  if (file->failure != 0) return false;
  if (file->buffer.empty()) return true;
  const bool ok = WriteAll(file, file->buffer.data(), file->buffer.size());
  file->buffer.clear();
  return ok;
}

bool OutputSeekable(const OutputFile& file) {
  if (file.fd < 0 || lseek(file.fd, 0, SEEK_CUR) < 0) return false;
  // Appending writes go to the end whatever the offset.
  const int flags = fcntl(file.fd, F_GETFL);
  return flags >= 0 && (flags & O_APPEND) == 0;
}

bool OutputWriteAt(OutputFile* file, uint64_t offset, const void* bytes, size_t size) {
  if (!OutputFlush(file)) return false;
  const char* data = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = pwrite(file->fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file->failure = n < 0 ? errno : EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

std::string OutputFailure(const OutputFile& file) {
  return file.failure != 0 ? std::strerror(file.failure) : std::string();
}

bool OutputClose(OutputFile* file, std::string* reason) {
  if (file->fd < 0) {
    if (file->failure != 0) *reason = OutputFailure(*file);
    return file->failure == 0;
  }
  OutputFlush(file);
  if (file->replacing && file->failure == 0) {
    // On the disk before it takes the name, so the name never holds less than the whole.
    if (fsync(file->fd) != 0 || (file->temp_path.empty() && !NameTemporary(file)))
      file->failure = errno;
  }
  if (file->owned && close(file->fd) != 0 && file->failure == 0) file->failure = errno;
  file->fd = -1;
  if (file->replacing) {
    if (file->failure == 0 && rename(file->temp_path.c_str(), file->target.c_str()) != 0)
      file->failure = errno;
    if (file->failure != 0 && !file->temp_path.empty()) unlink(file->temp_path.c_str());
    ForgetTempName(file->temp_path);
  }
  if (file->failure != 0) {
    *reason = OutputFailure(*file);
    return false;
  }
  return true;
}

void OutputDiscard(OutputFile* file) {
  if (file->fd >= 0 && file->owned) close(file->fd);
  file->fd = -1;
  if (file->replacing && !file->temp_path.empty()) {
    unlink(file->temp_path.c_str());
    ForgetTempName(file->temp_path);
  }
  file->buffer.clear();
}
