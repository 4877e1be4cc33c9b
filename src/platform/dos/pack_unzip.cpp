// The old ZIP methods (Shrink, Implode; Deflate64 and bzip2 too), which zlib and Debian's
// libarchive do not read: Info-ZIP's unzip -p writes the member to a pipe, read into
// memory. It runs without a shell (the archive's and member's names are arguments, never
// parsed), in a session of its own (no controlling terminal: it can ask nobody anything),
// with standard input from /dev/null, an empty environment (UNZIP and UNZIPOPT would add
// options) and a time limit; an encrypted member is never handed to it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/pack.h"
#include "platform/short_string.h"

namespace {

int UnzipTimeLimit_ms = 10'000;
constexpr size_t kMostErrorBytes = 4096;
constexpr size_t kReadChunkBytes = 64 * 1024;

int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}


// The first line unzip wrote on its standard error, for the note.
std::string FirstLine(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  const size_t end = text.find_first_of("\r\n", start);
  return PrintableText(text.substr(start, end == std::string::npos ? end : end - start));
}

struct Pipes {
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  ~Pipes() {
    for (int fd : {out[0], out[1], err[0], err[1]})
      if (fd >= 0) close(fd);
  }
};

// An anonymous file in memory holding the bytes: how unzip, which reads a ZIP only from a
// file it can seek in, gets a pack that lies inside another. Nothing is written to disk.
int MemoryFileOf(const DosPackSource& source) {
  const int fd = memfd_create("vekview-pack", MFD_CLOEXEC);
  if (fd < 0) return -1;
  uint64_t done = 0;
  while (done < source.size) {
    const ssize_t n = write(fd, source.bytes + done, static_cast<size_t>(source.size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<uint64_t>(n);
  }
  return fd;
}

// Reads the child's output until it ends, `most` bytes have come, or the time is up.
// Returns false when the time ran out.
bool Collect(int out_fd, int err_fd, size_t most, int64_t deadline_ms,
             std::vector<uint8_t>* bytes, std::string* errors) {
  bool out_open = true;
  bool err_open = true;
  std::vector<uint8_t> chunk(kReadChunkBytes);
  while (out_open && bytes->size() < most) {
    const int64_t left_ms = deadline_ms - MonotonicMs();
    if (left_ms <= 0) return false;
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_open ? err_fd : -1, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(left_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return true;
    if (fds[0].revents != 0) {
      const size_t room = std::min(chunk.size(), most - bytes->size());
      const ssize_t n = read(out_fd, chunk.data(), room);
      if (n > 0) {
        bytes->insert(bytes->end(), chunk.begin(), chunk.begin() + n);
      } else if (n == 0 || errno != EINTR) {
        out_open = false;
      }
    }
    if (err_open && fds[1].revents != 0) {
      char text[512];
      const ssize_t n = read(err_fd, text, sizeof text);
      if (n > 0 && errors->size() < kMostErrorBytes) {
        errors->append(text, static_cast<size_t>(n));
      } else if (n == 0 || (n < 0 && errno != EINTR)) {
        err_open = false;
      }
    }
  }
  return true;
}

}  // namespace

void DosSetUnzipTimeLimit(int limit_ms) {
  UnzipTimeLimit_ms = limit_ms;
}

std::string DosUnzipPattern(std::string_view stored_name) {
  std::string pattern;
  for (size_t i = 0; i < stored_name.size(); ++i) {
    const char ch = stored_name[i];
    // Its wildcards and their escape, and a leading "-" that would read as an option ("-x").
    if (ch == '[' || ch == ']' || ch == '*' || ch == '?' || ch == '\\' || (i == 0 && ch == '-'))
      pattern += '\\';
    pattern += ch;
  }
  return pattern;
}

DosMemberBytes DosUnzipMember(const DosPackSource& source, const std::string& host_path,
                              const DosPackMember& member) {
  DosMemberBytes out;
  const std::string method = DosZipMethodName(member.method);
  if (member.encrypted) {
    DosFailMember(&out, kDosAccessDenied, kDosEncryptedProblem);
    return out;
  }
  int memory_fd = -1;
  std::string archive = host_path;
  if (host_path.empty()) {
    memory_fd = MemoryFileOf(source);
    if (memory_fd < 0) {
      DosFailMember(&out, kDosNotSupported, "uses the method " + method + ", and unzip cannot be given it");
      return out;
    }
    archive = "/dev/fd/3";
  }
  Pipes pipes;
  if (pipe2(pipes.out, O_CLOEXEC) != 0 || pipe2(pipes.err, O_CLOEXEC) != 0) {
    if (memory_fd >= 0) close(memory_fd);
    DosFailMember(&out, kDosNotSupported, "uses the method " + method + ", and unzip cannot be started");
    return out;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipes.out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipes.err[1], 2);
  if (memory_fd >= 0) posix_spawn_file_actions_adddup2(&actions, memory_fd, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const std::string pattern = DosUnzipPattern(member.stored_name);
  char* argv[] = {const_cast<char*>("unzip"), const_cast<char*>("-p"), const_cast<char*>("-qq"),
                  const_cast<char*>(archive.c_str()), const_cast<char*>(pattern.c_str()),
                  nullptr};
  char* envp[] = {const_cast<char*>("LC_ALL=C"), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "unzip", &actions, &attributes, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (memory_fd >= 0) close(memory_fd);
  if (spawned != 0) {
    DosFailMember(&out, kDosNotSupported,
         "uses the old method " + method +
             ", which needs Info-ZIP's unzip: " +
             (spawned == ENOENT ? std::string("it is not installed (apt install unzip)")
                                : std::string("it cannot be started (") + std::strerror(spawned) + ")"));
    return out;
  }
  close(pipes.out[1]);
  close(pipes.err[1]);
  pipes.out[1] = pipes.err[1] = -1;
  out.cut_short = member.size > kPackReadLimit_bytes;
  const size_t most = out.cut_short ? kPackReadLimit_bytes : static_cast<size_t>(member.size) + 1;
  std::string errors;
  const int64_t deadline_ms = MonotonicMs() + UnzipTimeLimit_ms;
  bool in_time = Collect(pipes.out[0], pipes.err[0], most, deadline_ms, &out.bytes, &errors);
  // What it writes from now on goes nowhere; a child that lingers is ended at the deadline.
  for (int& fd : {std::ref(pipes.out[0]), std::ref(pipes.err[0])}) {
    close(fd);
    fd = -1;
  }
  int status = 0;
  bool ended = false;
  if (in_time && out.bytes.size() < most) {
    while (!ended && MonotonicMs() < deadline_ms) {
      const pid_t got = waitpid(pid, &status, WNOHANG);
      ended = got == pid || (got < 0 && errno != EINTR);
      if (!ended) {
        const timespec pause{0, 1'000'000};
        nanosleep(&pause, nullptr);
      }
    }
    in_time = ended;
  }
  if (!ended) {
    // Its own session: the group is unzip alone.
    kill(-pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (!in_time) {
    DosFailMember(&out, kDosReadFault,
         "took unzip longer than " + std::to_string(UnzipTimeLimit_ms / 1000) + " s: not read");
    return out;
  }
  const bool stopped = out.cut_short && out.bytes.size() >= most;
  if (!stopped && out.bytes.size() <= member.size &&
      (!WIFEXITED(status) || WEXITSTATUS(status) > 1)) {
    const std::string why = FirstLine(errors);
    DosFailMember(&out, kDosInvalidData,
         "could not be read by unzip" + (why.empty() ? std::string() : " (" + why + ")"));
    return out;
  }
  DosCheckZipMember(member, !stopped, &out);
  return out;
}
