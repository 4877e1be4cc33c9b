/*
 * Exports many art files at once through forked worker processes, which take tasks by raising one
 * counter in shared memory and send their outcomes back over one pipe. The first process alone
 * prints: it reads the pipe until the workers' ends are closed, counts each outcome once, then
 * reaps the workers and charges an unfinished task to the one that died on it. ExportBatch settles
 * the names and the task list before the first fork, since the workers work on inherited copies of
 * it. The shared mapping and the table of reported tasks outlive a round, so a later round goes on
 * where the last one stopped.
 */
#include "export/batch.h"

#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <new>

#include "platform/exit_codes.h"
#include "platform/short_string.h"

namespace {

struct Task {
  std::string art;  // host path of the art file
  std::string out;  // host path of its picture
};

// What the processes of the run share: the next task to take, and the task each worker
// is at (-1: none), so that a worker that dies is known by the file it was exporting.
struct SharedState {
  // Goes past the number of tasks at the end, as each worker that finds nothing left has still
  // added one.
  std::atomic<uint32_t> next_task{0};
  // Set before the fork, so the address holds in the workers too.
  std::atomic<int32_t>* working_on = nullptr;  // one a worker, in the same shared mapping
};

// A report of one task, written to the pipe in one piece: no longer than the pipe writes
// whole, so the reports of the workers never mix.
struct ReportHead {
  uint32_t task;
  uint8_t exported;
  uint16_t message_bytes;
} __attribute__((packed));
constexpr size_t kReportBytes = PIPE_BUF;
// With a PIPE_BUF of 4096 and the packed head of 7 bytes, 4089 bytes of message; a longer one is
// cut.
constexpr size_t kMessageBytes = kReportBytes - sizeof(ReportHead);

// The workers and the terminal, for the signal handler of the first process.
constexpr int kMaxWorkers = 256;
volatile sig_atomic_t WorkerCount = 0;
pid_t WorkerPids[kMaxWorkers];
volatile sig_atomic_t BarShown = 0;

// The cores this process may run on, which can be fewer than the machine has; the count of online
// cores stands in when the mask cannot be read.
int AvailableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

bool WriteWhole(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Leaves by _exit alone, so the exit handlers and stdio buffers inherited from the first process
// are not run or flushed a second time.
[[noreturn]] void RunWorker(const std::vector<Task>& tasks, const ExportLook& look,
                            SharedState* shared, int slot, int report_fd) {
  for (;;) {
    // The atomic add hands each index to one worker only, with no lock that a dying worker could
    // leave held.
    const uint32_t task = shared->next_task.fetch_add(1);
    if (task >= tasks.size()) break;
    shared->working_on[slot].store(static_cast<int32_t>(task));
    ExportRequest request;
    request.art_host_path = tasks[task].art;
    request.out_path = tasks[task].out;
    request.look = look;
    std::string error;
    const bool exported = ExportArt(request, &error);
    uint8_t report[kReportBytes];
    ReportHead head = {task, exported ? uint8_t{1} : uint8_t{0},
                       static_cast<uint16_t>(std::min(error.size(), kMessageBytes))};
    std::memcpy(report, &head, sizeof head);
    std::memcpy(report + sizeof head, error.data(), head.message_bytes);
    if (!WriteWhole(report_fd, report, sizeof head + head.message_bytes)) _exit(1);
    // Cleared only once the report is in the pipe: a worker that dies before that is still tied to
    // its task, and one that dies just after its report is caught by the reported table.
    shared->working_on[slot].store(-1);
  }
  _exit(0);
}

// A signal that ends the run ends the workers too, and takes the progress bar off the
// terminal's line; then the run ends by that signal.
void OnEndSignal(int signal_number) {
  for (sig_atomic_t i = 0; i < WorkerCount; ++i) kill(WorkerPids[i], SIGTERM);
  if (BarShown) {
    const char clear[] = "\r\033[K";
    // write may be called in a signal handler, the stdio functions may not.
    ssize_t ignored = write(STDERR_FILENO, clear, sizeof clear - 1);
    (void)ignored;
  }
  signal(signal_number, SIG_DFL);
  // The signal is blocked while its handler runs, so the default action ends the process when the
  // handler returns, and the parent sees a death by that signal.
  raise(signal_number);
}

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The progress bar and the failures on standard error.
struct Progress {
  bool bar = false;  // standard error is a terminal that takes the bar
  size_t total = 0;
  size_t done = 0;
  size_t failed = 0;
  // -1 while no bar stands on the line, which makes the next count draw it whatever the
  // percentage.
  int shown_percent = -1;
};

// Needs a total above 0. Both divisions round down: 1 of 3 done gives 33% and 13 of the 40 cells,
// the other 27 padded with blanks.
void DrawBar(Progress* progress) {
  constexpr int kBarCells = 40;
  const int percent = static_cast<int>(progress->done * 100 / progress->total);
  const int filled = static_cast<int>(progress->done * kBarCells / progress->total);
  std::fprintf(stderr, "\r[%.*s%*s] %3d%% %zu/%zu\033[K", filled,
               "########################################", kBarCells - filled, "", percent,
               progress->done, progress->total);
  std::fflush(stderr);
  progress->shown_percent = percent;
  BarShown = 1;
}

void ClearBar(Progress* progress) {
  if (!progress->bar || progress->shown_percent < 0) return;
  std::fputs("\r\033[K", stderr);
  progress->shown_percent = -1;
  BarShown = 0;
}

void CountDone(Progress* progress, bool exported, const std::string& error) {
  ++progress->done;
  if (!exported) {
    ++progress->failed;
    ClearBar(progress);
    std::fprintf(stderr, "vekview: %s\n", PrintableText(error).c_str());
  }
  // Redrawn only when the whole percentage changes, so with 1000 files once in ten, or after a
  // failure message took the bar away.
  if (progress->bar &&
      static_cast<int>(progress->done * 100 / progress->total) != progress->shown_percent)
    DrawBar(progress);
}

// Takes the complete reports out of the bytes read so far.
void TakeReports(std::string* pending, std::vector<uint8_t>* reported, Progress* progress) {
  size_t at = 0;
  while (pending->size() - at >= sizeof(ReportHead)) {
    ReportHead head;
    std::memcpy(&head, pending->data() + at, sizeof head);
    if (pending->size() - at < sizeof head + head.message_bytes) break;
    const std::string message = pending->substr(at + sizeof head, head.message_bytes);
    at += sizeof head + head.message_bytes;
    // The position is already past this report, so one with an unknown or already counted task is
    // dropped without stalling the rest.
    if (head.task >= reported->size() || (*reported)[head.task]) continue;
    (*reported)[head.task] = 1;
    CountDone(progress, head.exported != 0, message);
  }
  pending->erase(0, at);
}

std::string EndReason(int status) {
  if (WIFSIGNALED(status))
    return "its worker process ended by signal " + std::to_string(WTERMSIG(status));
  return "its worker process ended with exit code " + std::to_string(WEXITSTATUS(status));
}

// One round of workers over the tasks not yet taken: false when none could be started.
bool RunWorkers(const std::vector<Task>& tasks, const ExportLook& look, int jobs,
                SharedState* shared, std::vector<uint8_t>* reported, Progress* progress,
                std::string* error) {
  int fds[2];
  // Close-on-exec keeps the write end out of any program started by a worker; held open there, it
  // would keep the read below from ending.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = std::string("cannot start the workers: ") + std::strerror(errno);
    return false;
  }
  std::fflush(stderr);
  std::vector<pid_t> pids;
  for (int slot = 0; slot < jobs; ++slot) {
    // A worker that died in an earlier round may have left its task here.
    shared->working_on[slot].store(-1);
    const pid_t pid = fork();
    if (pid == 0) {
      // The inherited handler would signal the sibling workers listed in the copied WorkerPids; a
      // worker must just end.
      for (int signal_number : kEndSignals) signal(signal_number, SIG_DFL);
      close(fds[0]);
      RunWorker(tasks, look, shared, slot, fds[1]);
    }
    // The workers already started carry on with the tasks; the caller prints the error after the
    // round.
    if (pid < 0) {
      *error = std::string("cannot start a worker process: ") + std::strerror(errno);
      break;
    }
    pids.push_back(pid);
    // The pid goes in before the count is raised, so the handler does not reach an unfilled entry.
    WorkerPids[WorkerCount] = pid;
    WorkerCount = WorkerCount + 1;
  }
  // Without this the first process would hold a write end itself and its read would never see the
  // end of the pipe.
  close(fds[1]);
  std::string pending;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    TakeReports(&pending, reported, progress);
  }
  close(fds[0]);
  // Starting stops at the first failed fork, so the index in pids is also the slot. The pipe is
  // drained by now, so the reported table is final for this round.
  for (size_t slot = 0; slot < pids.size(); ++slot) {
    int status = 0;
    while (waitpid(pids[slot], &status, 0) < 0 && errno == EINTR) {
    }
    const int32_t task = shared->working_on[slot].load();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    if (task >= 0 && static_cast<size_t>(task) < tasks.size() && !(*reported)[task]) {
      (*reported)[static_cast<size_t>(task)] = 1;
      CountDone(progress, false,
                "cannot export '" + tasks[static_cast<size_t>(task)].art + "': " + EndReason(status));
    }
  }
  // The ids of reaped processes can be given to others, which the handler must not signal.
  WorkerCount = 0;
  return !pids.empty();
}

}  // namespace

int ExportBatch(const BatchRequest& request) {
  std::string dir = request.out_dir;
  if (dir.empty()) dir = "./";
  if (dir.back() != '/') dir += '/';
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "vekview: cannot make the directory '%s': %s\n",
                 PrintableText(request.out_dir).c_str(),
                 ec ? ec.message().c_str() : "something else has that name");
    return kExitUsage;
  }

  Progress progress;
  const char* term = std::getenv("TERM");
  progress.bar = isatty(STDERR_FILENO) == 1 && term != nullptr && std::strcmp(term, "dumb") != 0;
  // Counts the clashing files too, which are added to done as failures before any worker starts.
  progress.total = request.art_host_paths.size();

  // Two art files of one name would be written to one picture: the first named keeps it.
  std::vector<Task> tasks;
  std::vector<std::string> clashes;
  std::map<std::string, std::string> first_of;
  for (const std::string& art : request.art_host_paths) {
    const std::string out = dir + ExportFileName(art, request.look.format);
    // emplace leaves an existing entry alone, so it->second is still the first art file with that
    // picture name.
    const auto [it, inserted] = first_of.emplace(out, art);
    if (inserted) {
      tasks.push_back({art, out});
    } else {
      clashes.push_back("cannot export '" + art + "': '" + it->second + "' is exported to " +
                        out + " already");
    }
  }
  for (const std::string& clash : clashes) CountDone(&progress, false, clash);

  const int wanted = request.jobs > 0 ? request.jobs : AvailableCores();
  // With 8 cores, no jobs given and 3 tasks, 3 workers. No tasks give 0, and then neither the
  // mapping nor a round is made.
  const int jobs = static_cast<int>(
      std::min({static_cast<size_t>(wanted), tasks.size(), static_cast<size_t>(kMaxWorkers)}));
  const size_t shared_bytes =
      sizeof(SharedState) + static_cast<size_t>(jobs) * sizeof(std::atomic<int32_t>);
  // Shared and made before the fork, so the counter and slots are the same memory in all the
  // processes; a private mapping would give each worker its own counter.
  void* mapping = jobs > 0 ? mmap(nullptr, shared_bytes, PROT_READ | PROT_WRITE,
                                  MAP_SHARED | MAP_ANONYMOUS, -1, 0)
                           : nullptr;
  if (mapping == MAP_FAILED) {
    std::fprintf(stderr, "vekview: cannot start the workers: %s\n", std::strerror(errno));
    return kExitUsage;
  }
  SharedState* shared = nullptr;
  if (jobs > 0) {
    shared = new (mapping) SharedState;
    auto* slots = reinterpret_cast<std::atomic<int32_t>*>(static_cast<uint8_t*>(mapping) +
                                                          sizeof(SharedState));
    for (int i = 0; i < jobs; ++i) new (&slots[i]) std::atomic<int32_t>(-1);
    shared->working_on = slots;
  }

  struct sigaction action = {};
  struct sigaction previous[std::size(kEndSignals)] = {};
  action.sa_handler = OnEndSignal;
  for (size_t i = 0; i < std::size(kEndSignals); ++i)
    sigaction(kEndSignals[i], &action, &previous[i]);

  if (progress.bar && progress.done < progress.total) DrawBar(&progress);
  std::vector<uint8_t> reported(tasks.size(), 0);
  // A worker that dies leaves the files it has not taken to a new round of workers.
  while (shared != nullptr && shared->next_task.load() < tasks.size()) {
    // A worker that ends normally has seen the counter pass the last task, so another round is
    // needed only when all those started have died early.
    const uint32_t taken_before = shared->next_task.load();
    const size_t done_before = progress.done;
    std::string error;
    const int left = static_cast<int>(tasks.size() - taken_before);
    const bool started = RunWorkers(tasks, request.look, std::min(jobs, left), shared, &reported,
                                    &progress, &error);
    if (!error.empty()) {
      ClearBar(&progress);
      std::fprintf(stderr, "vekview: %s\n", error.c_str());
    }
    // A round that took no task and counted none would repeat without end, for example when
    // workers die before their first task.
    if (!started || (shared->next_task.load() == taken_before && progress.done == done_before))
      break;
  }
  // Also catches a task whose worker died between raising the counter and noting the task in its
  // slot.
  for (size_t task = 0; task < tasks.size(); ++task)
    if (!reported[task])
      CountDone(&progress, false, "cannot export '" + tasks[task].art + "': no worker took it");

  for (size_t i = 0; i < std::size(kEndSignals); ++i)
    sigaction(kEndSignals[i], &previous[i], nullptr);
  if (mapping != nullptr) munmap(mapping, shared_bytes);
  ClearBar(&progress);
  // Without the bar there is no summary: the failure lines and the exit code tell the outcome.
  if (progress.bar) {
    if (progress.failed == 0) {
      std::fprintf(stderr, "vekview: %zu file%s exported into %s\n", progress.total,
                   progress.total == 1 ? "" : "s", PrintableText(dir).c_str());
    } else {
      std::fprintf(stderr, "vekview: %zu of %zu files could not be exported\n", progress.failed,
                   progress.total);
    }
  }
  return progress.failed == 0 ? kExitNormal : kExitUsage;
}
