// Start-up in a terminal to the first screen, against `less` showing the same text in the
// same pseudo-terminal: from the fork to the moment the terminal has received the text of
// the art. The runs of the kinds take turns, round by round, so a busy machine slows each
// of them alike; the counters give the minimum and the median of each kind in ms.
//   less              the floor
//   cells             vekview --no-sound --graphics=cells FILE
//   sound             vekview --graphics=cells FILE with the sound card of the settings
//                     (on a host without a sound device: the attempt, then silence)
//   probe             vekview --no-sound FILE, asking the terminal what it can draw; the
//                     terminal here answers the device attributes at once, as one does
// VEK_BENCH_BINARY names another build to measure (one of an earlier commit).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef VEK_BINARY
#define VEK_BINARY "vekview"
#endif
#ifndef VEK_MUSIC_DATA
#define VEK_MUSIC_DATA "VekVIEW.DAT"
#endif

namespace {

constexpr const char* kMarker = "first screen of the start-up bench";
constexpr int kRounds = 21;

int64_t NowUs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// A program directory with the shipped settings' sound and extension, the music data and
// one small piece of art.
struct ProgramDir {
  std::string root;
  ProgramDir() {
    char pattern[] = "/tmp/vekstartup-XXXXXX";
    root = mkdtemp(pattern);
    std::ofstream(root + "/VekVIEW.EXB");
    std::ofstream(root + "/VekVIEW.INI")
        << "[SOUND]\r\nSOUNDCARD=1\r\nRATE=44100\r\nGAIN=100\r\nUSEDAT=YES\r\nMODULESELECT=1\r\n"
           "[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n[SCROLLVIEW]\r\n"
           "[BEYONDDOS]\r\nSILENCEWITHOUTAUDIODEVICE=ON\r\n";
    std::filesystem::copy_file(VEK_MUSIC_DATA, root + "/VekVIEW.DAT");
    std::ofstream(root + "/ART.ANS") << "\x1b[1;33m" << kMarker << "\x1b[0m\r\nA second row\r\n";
  }
  ~ProgramDir() { std::filesystem::remove_all(root); }
};

// One run in a pseudo-terminal of 100 x 30: microseconds from the fork until the marker
// has come out, or -1.
int64_t TimeToMarker(const std::vector<std::string>& argv, const std::string& dir) {
  winsize size = {30, 100, 0, 0};
  int master = -1;
  const int64_t start_us = NowUs();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(101);
    setenv("TERM", "xterm-256color", 1);
    setenv("VEKVIEW_DRIVES", ("C=" + dir).c_str(), 1);
    unsetenv("COLORTERM");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(102);
  }
  std::string seen;
  int64_t found_us = -1;
  const int64_t give_up_us = start_us + 5000000;
  while (found_us < 0 && NowUs() < give_up_us) {
    pollfd in = {master, POLLIN, 0};
    if (poll(&in, 1, 100) <= 0) continue;
    char buf[65536];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find(kMarker) != std::string::npos) found_us = NowUs();
    // The device attributes request of the probe, answered at once as a terminal would
    // (a VT220 without pictures). Only once.
    const size_t request = seen.find("\x1b[c");
    if (request != std::string::npos) {
      const char reply[] = "\x1b[?62;22c";
      if (write(master, reply, sizeof reply - 1) < 0) break;
      seen[request + 2] = '.';
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  return found_us < 0 ? -1 : found_us - start_us;
}

void Report(benchmark::State& state, const char* name, std::vector<int64_t> times_us) {
  std::sort(times_us.begin(), times_us.end());
  if (times_us.empty() || times_us.front() < 0) {
    state.SkipWithError((std::string(name) + ": the first screen never came").c_str());
    return;
  }
  state.counters[std::string(name) + "_min_ms"] = static_cast<double>(times_us.front()) / 1000.0;
  state.counters[std::string(name) + "_median_ms"] =
      static_cast<double>(times_us[times_us.size() / 2]) / 1000.0;
}

void BM_StartupToFirstScreen(benchmark::State& state) {
  ProgramDir dir;
  const char* other = std::getenv("VEK_BENCH_BINARY");
  const std::string binary = other != nullptr && *other != '\0' ? other : VEK_BINARY;
  const std::string art = dir.root + "/ART.ANS";
  struct Kind {
    const char* name;
    std::vector<std::string> argv;
    std::vector<int64_t> times_us;
  } kinds[] = {
      {"less", {"less", art}, {}},
      {"cells", {binary, "--display=terminal", "--no-sound", "--graphics=cells", "ART.ANS"}, {}},
      {"sound", {binary, "--display=terminal", "--graphics=cells", "ART.ANS"}, {}},
      {"probe", {binary, "--display=terminal", "--no-sound", "ART.ANS"}, {}},
  };
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round)
      for (Kind& kind : kinds) kind.times_us.push_back(TimeToMarker(kind.argv, dir.root));
  }
  for (const Kind& kind : kinds) Report(state, kind.name, kind.times_us);
  const auto median = [](std::vector<int64_t> v) {
    std::sort(v.begin(), v.end());
    return static_cast<double>(v[v.size() / 2]);
  };
  state.counters["cells_per_less"] = median(kinds[1].times_us) / median(kinds[0].times_us);
}
BENCHMARK(BM_StartupToFirstScreen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
