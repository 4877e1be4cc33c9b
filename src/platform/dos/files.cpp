// Reading files: binary access by offset, and text read character by character through a
// buffer up to the physical end or the first Ctrl-Z. Nothing is ever opened for writing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/pack.h"

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr size_t kTextBufferBytes = 16 * 1024;

// Fills the text buffer when it is used up; false at the end of the text.
bool FillText(DosTextFile& text) {
  if (text.pos < text.len) return true;
  if (text.hit_end) return false;
  text.buffer.resize(kTextBufferBytes);
  size_t got = 0;
  const int error = DosRead(text.file, text.buffer.data(), text.buffer.size(), &got);
  text.pos = 0;
  text.len = got;
  if (error != kDosOk) {
    text.error = error;
    text.hit_end = true;
    text.len = 0;
  } else if (got == 0) {
    text.hit_end = true;
  }
  const void* ctrl_z = std::memchr(text.buffer.data(), kCtrlZ, text.len);
  if (ctrl_z != nullptr) {
    text.len = static_cast<size_t>(static_cast<const uint8_t*>(ctrl_z) - text.buffer.data());
    text.hit_end = true;
  }
  return text.pos < text.len;
}

}  // namespace

namespace {
uint64_t FilesOpened = 0;
}  // namespace

uint64_t DosFilesOpened() { return FilesOpened; }

namespace {

// A pack's member opened as a file: its bytes, read into memory (or remembered).
int OpenMember(const DosPack& pack, int32_t member, DosFile& file) {
  int error = kDosOk;
  file.bytes = DosPackMemberBytes(pack, member, &error);
  file.pos = 0;
  return file.bytes != nullptr ? kDosOk : error;
}

}  // namespace

int DosOpenRead(std::string_view path, DosFile& file) {
  file = DosFile{};
  DosPath parsed;
  DosLocated located;
  int error = DosParsePath(path, false, &parsed);
  if (error == kDosOk) error = DosLocate(parsed, &located);
  if (error != kDosOk) return error;
  // A pack, and a pack's directory, is a directory: DOS does not open those.
  if (located.pack || (located.in_pack && located.directory)) return kDosAccessDenied;
  if (located.in_pack) return OpenMember(*located.dir.pack, located.member, file);
  return DosOpenHostFile(located.host_path, file);
}

int DosOpenHostFile(const std::string& host, DosFile& file) {
  file = DosFile{};
  // Opened without blocking, so a fifo cannot hang the program; only ordinary files are
  // read. DOS answers access denied for a directory, and so it does here for the rest.
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 && (errno == ENOTDIR || errno == ENOENT) && DosPacksEnabled()) {
    const int open_errno = errno;
    DosPackWalk walk;
    if (DosWalkHostPathIntoPack(host, &walk) == kDosOk) {
      if (walk.directory) return kDosAccessDenied;
      return OpenMember(*walk.place.pack, walk.member, file);
    }
    errno = open_errno;
  }
  if (fd < 0) return DosErrorFromErrno(errno);
  ++FilesOpened;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kDosAccessDenied;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.fd = fd;
  return kDosOk;
}

int64_t DosFileSize(DosFile& file) {
  if (file.bytes != nullptr) return static_cast<int64_t>(file.bytes->size());
  struct stat st {};
  if (file.fd < 0 || fstat(file.fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int DosSeek(DosFile& file, int64_t offset) {
  if (file.bytes != nullptr && offset >= 0) {
    file.pos = static_cast<uint64_t>(offset);
    return kDosOk;
  }
  if (file.fd < 0 && file.bytes == nullptr) return kDosAccessDenied;
  if (offset < 0) return kDosReadFault;
  if (lseek(file.fd, static_cast<off_t>(offset), SEEK_SET) < 0) return DosErrorFromErrno(errno);
  return kDosOk;
}

int DosRead(DosFile& file, void* buffer, size_t size, size_t* got) {
  *got = 0;
  if (file.bytes != nullptr) {
    const std::vector<uint8_t>& bytes = *file.bytes;
    if (file.pos < bytes.size()) {
      *got = std::min<size_t>(size, static_cast<size_t>(bytes.size() - file.pos));
      std::memcpy(buffer, bytes.data() + file.pos, *got);
      file.pos += *got;
    }
    return kDosOk;
  }
  if (file.fd < 0) return kDosAccessDenied;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (*got < size) {
    const ssize_t n = read(file.fd, bytes + *got, size - *got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return DosErrorFromErrno(errno);
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return kDosOk;
}

void DosClose(DosFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  file.bytes.reset();
  file.pos = 0;
}

int DosTextOpen(std::string_view path, DosTextFile& text) {
  DosTextClose(text);
  return DosOpenRead(path, text.file);
}

int DosTextOpenHostFile(const std::string& host_path, DosTextFile& text) {
  DosTextClose(text);
  return DosOpenHostFile(host_path, text.file);
}

bool DosTextEof(DosTextFile& text) {
  return !FillText(text);
}

bool DosTextEoln(DosTextFile& text) {
  return !FillText(text) || text.buffer[text.pos] == kCarriageReturn;
}

uint8_t DosTextPeek(DosTextFile& text) {
  return FillText(text) ? text.buffer[text.pos] : kCtrlZ;
}

uint8_t DosTextGet(DosTextFile& text) {
  return FillText(text) ? text.buffer[text.pos++] : kCtrlZ;
}

void DosTextClose(DosTextFile& text) {
  DosClose(text.file);
  text.buffer.clear();
  text.buffer.shrink_to_fit();
  text.pos = 0;
  text.len = 0;
  text.hit_end = false;
  text.error = kDosOk;
}
