// The browser's hot paths: building the file list of a large directory (six searches of
// it), against a bare listing of the same directory by the host, and one picker redraw.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "browser/browser_state.h"
#include "browser/file_list.h"
#include "browser/picker.h"
#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/machine.h"

namespace {

constexpr int kFileCount = 10000;

// 10,000 art files with long names (each needs an alias) in C:\ART, for the whole run.
class LargeArtDirectory {
 public:
  LargeArtDirectory() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vekbrowse_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    dir_ = root_ + "/ART";
    mkdir(dir_.c_str(), 0755);
    for (int i = 0; i < kFileCount; ++i) {
      char name[96];
      std::snprintf(name, sizeof name, "%s/A rather long picture name %05d.ans", dir_.c_str(), i);
      if (FILE* file = std::fopen(name, "w")) {
        std::fputs("a picture\r\n", file);
        std::fclose(file);
      }
    }
    DosReset();
    std::string error;
    if (!DosMountDrives(("C=" + root_).c_str(), nullptr, &error)) std::abort();
    if (DosChangeDir("C:\\ART") != kDosOk) std::abort();
    Browser.StartDir = "C:\\ART";
    Browser.LastDrive = 'C';
    // A directory changed within the last two seconds is read afresh on every search;
    // wait that out so the warm case measures what is remembered of the directory.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  }
  ~LargeArtDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string root_;
  std::string dir_;
};

const LargeArtDirectory& Tree() {
  static LargeArtDirectory tree;
  return tree;
}

// What the host itself takes to list the directory and look at every entry once.
size_t BareListing(const std::string& dir) {
  DIR* handle = opendir(dir.c_str());
  size_t regular = 0;
  while (const dirent* item = readdir(handle)) {
    struct stat st {};
    if (fstatat(dirfd(handle), item->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) ++regular;
  }
  closedir(handle);
  return regular;
}

void BM_BareReaddirFstatat(benchmark::State& state) {
  const std::string& dir = Tree().dir();
  for (auto _ : state) benchmark::DoNotOptimize(BareListing(dir));
}
BENCHMARK(BM_BareReaddirFstatat)->Unit(benchmark::kMillisecond);

// The cold build and the bare listing in turn, so that both see the same machine: the
// counter cold_over_bare is the ratio of their total times.
void BM_BuildFileListColdOverBare(benchmark::State& state) {
  const std::string& dir = Tree().dir();
  std::chrono::nanoseconds bare{0}, cold{0};
  for (auto _ : state) {
    DosForgetDirTables();  // the tables of the last round go before the clock starts
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(BareListing(dir));
    auto middle = std::chrono::steady_clock::now();
    BuildFileList(false);
    auto end = std::chrono::steady_clock::now();
    bare += middle - start;
    cold += end - middle;
  }
  state.counters["cold_over_bare"] =
      static_cast<double>(cold.count()) / static_cast<double>(bare.count());
}
BENCHMARK(BM_BuildFileListColdOverBare)->Unit(benchmark::kMillisecond);

// A first look: nothing of the directory remembered.
void BM_BuildFileListCold(benchmark::State& state) {
  Tree();
  for (auto _ : state) {
    state.PauseTiming();
    DosForgetDirTables();
    state.ResumeTiming();
    BuildFileList(false);
    benchmark::DoNotOptimize(EntryCount);
  }
  if (EntryCount != 225 + 3) state.SkipWithError("wrong number of entries");
}
BENCHMARK(BM_BuildFileListCold)->Unit(benchmark::kMillisecond);

// The same directory again, unchanged.
void BM_BuildFileListWarm(benchmark::State& state) {
  Tree();
  BuildFileList(false);
  for (auto _ : state) {
    BuildFileList(false);
    benchmark::DoNotOptimize(EntryCount);
  }
}
BENCHMARK(BM_BuildFileListWarm)->Unit(benchmark::kMillisecond);

// One redraw of the picker's window once its SAUCE lookups are made, under the virtual
// clock (the wait for the retrace that ends it takes no time there).
void BM_PickerRedraw(benchmark::State& state) {
  Tree();
  ClockUseVirtual(true);
  PowerOn(3);
  BuildFileList(false);
  Browser.TopIndex = 0;
  Browser.SelectedIndex = 3;
  RedrawPicker();
  for (auto _ : state) RedrawPicker();
}
BENCHMARK(BM_PickerRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
