// The whole program: start headless, end on the error screen of a missing settings file.
// Reports the wall time per run and the largest resident set of the runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef VEK_BINARY
#define VEK_BINARY "vekview"
#endif

namespace {

void BM_StartupToErrorScreen(benchmark::State& state) {
  char pattern[] = "/tmp/vekbench-XXXXXX";
  std::string root = mkdtemp(pattern);
  std::filesystem::create_directory(root + "/PROG");
  FILE* marker = std::fopen((root + "/PROG/VekVIEW.EXB").c_str(), "w");
  std::fclose(marker);
  std::string drives = "C=" + root;
  std::string dump = "--dump=" + root + "/screen.txt";
  int last_exit = -1;
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) {
      int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      if (chdir((root + "/PROG").c_str()) != 0) _exit(101);
      setenv("VEKVIEW_DRIVES", drives.c_str(), 1);
      execl(VEK_BINARY, VEK_BINARY, "--display=headless", dump.c_str(), static_cast<char*>(nullptr));
      _exit(102);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    last_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  state.counters["max_rss_kb"] = static_cast<double>(usage.ru_maxrss);
  state.counters["exit_code"] = last_exit;
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_StartupToErrorScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
