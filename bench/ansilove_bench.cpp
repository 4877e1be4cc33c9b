// --export beside Debian's ansilove, a converter of the same kind, on a directory of art:
// per file, the wall time of one run of each, process start included, both writing 9-dot
// cells. ansilove is installed for this comparison only (apt-get install ansilove).
//   VEK_ANSILOVE_ART=DIR build/release/vek_bench --benchmark_filter=Ansilove
// VEK_ANSILOVE_SAUCE=1 runs ansilove with -S (width, spacing and iCE from the SAUCE record,
// as the shipped settings read them) in place of -b 9.
// Reports vekview's time, ansilove_ms and the ratio of the two. A run longer than 10 s is
// stopped (ansilove 4.1.6 never ends on a file that holds only a SAUCE record).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifndef VEK_BINARY
#define VEK_BINARY "vekview"
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the program with its output to /dev/null; the seconds it took.
double RunSeconds(std::vector<std::string> argv_s) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : argv_s) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() - start > std::chrono::seconds(10)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ExportBesideAnsilove(benchmark::State& state, const std::string& file,
                             const std::string& out_dir) {
  double ours_s = 0, theirs_s = 0;
  for (auto _ : state) {
    const double ours = RunSeconds({VEK_BINARY, "--export=" + out_dir + "/v.png", file});
    const char* sauce = std::getenv("VEK_ANSILOVE_SAUCE");
    std::vector<std::string> theirs_argv = {"ansilove", "-q", "-b", "9"};
    if (sauce != nullptr && std::string(sauce) == "1") theirs_argv = {"ansilove", "-q", "-S"};
    theirs_argv.insert(theirs_argv.end(), {"-o", out_dir + "/a.png", file});
    const double theirs = RunSeconds(theirs_argv);
    state.SetIterationTime(ours);
    ours_s += ours;
    theirs_s += theirs;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ansilove_ms"] = theirs_s / runs * 1000;
  state.counters["ratio"] = theirs_s > 0 ? ours_s / theirs_s : 0;
}

// One benchmark per file of $VEK_ANSILOVE_ART, registered before the benchmarks run.
const bool kRegistered = [] {
  const char* dir = std::getenv("VEK_ANSILOVE_ART");
  if (dir == nullptr || *dir == '\0') return false;
  static const std::string out_dir = "/tmp/vekbench-ansilove-" + std::to_string(getpid());
  std::filesystem::create_directories(out_dir);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  setenv("VEKVIEW_DRIVES", "C=/", 1);
  for (const std::string& file : files) {
    const std::string name = "BM_ExportBesideAnsilove/" + file.substr(std::string(dir).size() + 1);
    benchmark::RegisterBenchmark(name.c_str(), BM_ExportBesideAnsilove, file, out_dir)
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
