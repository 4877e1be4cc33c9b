// The music's costs: mixing each module of the data file at 44100 Hz stereo, start-up with
// music up to the first screen, and interrupt-mode playback on the sound device while the
// view scrolls, counting blocks the device got late.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "browser/scroll.h"
#include "music/kit.h"
#include "music/music_state.h"
#include "platform/audio/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "platform/text_page.h"

#ifndef VEK_BINARY
#define VEK_BINARY "vekview"
#endif

namespace {

constexpr int32_t kOffsets[4] = {0, 10000, 24540, 43626};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int64_t MonotonicUs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The data file on drive C: of a fresh directory, and module `index` of it loaded.
KitModule* LoadDataModule(const std::string& root, int index) {
  std::filesystem::copy_file(VEK_MUSIC_DATA, root + "/VEKVIEW.DAT",
                             std::filesystem::copy_options::overwrite_existing);
  std::string error;
  DosMountDrives(("C=" + root).c_str(), nullptr, &error);
  DosStartIn(root);
  DosFile file;
  if (DosOpenRead("C:\\VEKVIEW.DAT", file) != kDosOk) return nullptr;
  DosSeek(file, kOffsets[index]);
  KitModule* module = LoadModFromFile(file, true);
  DosClose(file);
  return module;
}

// A host that shows nothing and sends no keys: its waits are plain sleeps, as a terminal's
// are while nobody types.
class QuietHost : public Display {
 public:
  void Present(int64_t) override {}
  bool PollInput(int64_t timeout_us) override {
    if (timeout_us > 0) {
      timespec pause = {static_cast<time_t>(timeout_us / 1000000),
                        static_cast<long>(timeout_us % 1000000 * 1000)};
      nanosleep(&pause, nullptr);
    }
    return false;
  }
  void Close(int) override {}
};

std::string TempDir() {
  char pattern[] = "/tmp/vekmusic-XXXXXX";
  return mkdtemp(pattern);
}

// One second of a module per iteration, mixed by the kit and written by the capture (to
// /dev/null): the share of one core that playing it takes.
void BM_MixOneSecond(benchmark::State& state) {
  std::string root = TempDir();
  ClockUseVirtual(true);
  PowerOn(3);
  AudioUseCapture("/dev/null");
  KitPrepare();
  uint16_t port = 0x220, irq = 7, dma = 1;
  KitModule* module = LoadDataModule(root, static_cast<int>(state.range(0)));
  if (module == nullptr || !DetectCard(1, port, irq, dma) || !SetupDevice(1, port, irq, dma) ||
      !StartPlayback(module, 0, 44100, 0)) {
    state.SkipWithError("cannot play the module");
    return;
  }
  SetSurround(true);
  timespec cpu_start, cpu_end;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_start);
  for (auto _ : state) ClockSleepUs(1000000);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_end);
  CloseDevice();
  FreeModule(module);
  std::string error;
  AudioClose(&error);
  AudioUseCapture("");
  // Processor time per second of sound, in percent of one core.
  double cpu_s = static_cast<double>(cpu_end.tv_sec - cpu_start.tv_sec) +
                 static_cast<double>(cpu_end.tv_nsec - cpu_start.tv_nsec) / 1e9;
  state.counters["core_percent"] = 100.0 * cpu_s / static_cast<double>(state.iterations());
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_MixOneSecond)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// From starting the program to its first screen, with a sound card in the settings and
// SDL's disk driver as the device: the time the frame log's first line takes to appear.
void BM_StartupWithMusicToFirstScreen(benchmark::State& state) {
  std::string root = TempDir();
  std::filesystem::create_directory(root + "/PROG");
  std::ofstream(root + "/PROG/VekVIEW.EXB") << "";
  std::ofstream(root + "/PROG/VekVIEW.INI", std::ios::binary)
      << "[SOUND]\r\nSOUNDCARD=1\r\nRATE=44100\r\nGAIN=100\r\nSURROUND=ON\r\nUSEDAT=YES\r\n"
         "MODULESELECT=RANDOM\r\n[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n";
  std::filesystem::copy_file(VEK_MUSIC_DATA, root + "/PROG/VekVIEW.DAT");
  const std::string frames = root + "/frames.jsonl";
  const std::string frames_arg = "--frames=" + frames;
  const std::string drives = "C=" + root;
  double total_ms = 0;
  int late = 0;
  for (auto _ : state) {
    std::filesystem::remove(frames);
    int64_t start = MonotonicUs();
    pid_t pid = fork();
    if (pid == 0) {
      int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      if (chdir((root + "/PROG").c_str()) != 0) _exit(101);
      setenv("VEKVIEW_DRIVES", drives.c_str(), 1);
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
      execl(VEK_BINARY, VEK_BINARY, "--display=headless", "--clock=real", frames_arg.c_str(),
            static_cast<char*>(nullptr));
      _exit(102);
    }
    struct stat st {};
    while (stat(frames.c_str(), &st) != 0 || st.st_size == 0) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        state.SkipWithError("the program ended before its first screen");
        return;
      }
      usleep(100);
    }
    double ms = static_cast<double>(MonotonicUs() - start) / 1000.0;
    total_ms += ms;
    if (ms >= 100) ++late;
    // The rest of the run (the fade at the end) is not start-up.
    state.PauseTiming();
    waitpid(pid, nullptr, 0);
    state.ResumeTiming();
  }
  state.counters["first_screen_ms"] = total_ms / static_cast<double>(state.iterations());
  state.counters["runs_over_100ms"] = late;
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_StartupWithMusicToFirstScreen)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Interrupt-mode playback on the sound device (SDL's disk driver writing to /dev/null at
// the pace of a real device) while the view scrolls up and down the whole text page, one
// position per display frame on the real clock. VEK_SOAK_S sets how long (default 60 s).
void BM_PlaybackWhileScrolling(benchmark::State& state) {
  const char* soak = std::getenv("VEK_SOAK_S");
  const int64_t seconds = soak != nullptr ? std::atoll(soak) : 60;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  std::string root = TempDir();
  ClockUseVirtual(false);
  PowerOn(3);
  // A display to present the frames and to wait on between them, as in a real run.
  QuietHost host;
  SetDisplay(&host);
  AudioUseCapture("");
  Music = MusicState();
  KitPrepare();
  for (uint32_t offset = 0; offset < kDisplayMemoryBytes; offset += 2)
    PokeCell(offset, static_cast<uint8_t>('A' + offset / 160 % 26), 0x1F);
  uint16_t port = 0x220, irq = 7, dma = 1;
  KitModule* module = LoadDataModule(root, 2);
  if (module == nullptr || !DetectCard(1, port, irq, dma) || !SetupDevice(1, port, irq, dma) ||
      !StartPlayback(module, 0, 44100, 0)) {
    state.SkipWithError("no sound device to play on");
    return;
  }
  SetSurround(true);
  AudioStats before = AudioGetStats();
  int64_t frames = 0;
  for (auto _ : state) {
    int64_t end = ClockNowUs() + seconds * 1000000;
    int32_t position = 1, speed = 7;
    while (ClockNowUs() < end) {
      ScrollTo(position);
      position += speed;
      if (position > 2816 || position < 1) speed = -speed;
      ++frames;
    }
  }
  AudioStats after = AudioGetStats();
  SetDisplay(nullptr);
  CloseDevice();
  FreeModule(module);
  std::string error;
  AudioClose(&error);
  state.counters["seconds"] = static_cast<double>(seconds);
  state.counters["frames_per_s"] = static_cast<double>(frames) / static_cast<double>(seconds);
  state.counters["blocks"] = static_cast<double>(after.blocks - before.blocks);
  state.counters["late_blocks"] = static_cast<double>(after.late_blocks - before.late_blocks);
  state.counters["mix_core_percent"] = 100.0 * static_cast<double>(after.mix_us - before.mix_us) /
                                       (static_cast<double>(seconds) * 1e6);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_PlaybackWhileScrolling)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
