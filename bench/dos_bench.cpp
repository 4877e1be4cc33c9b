// Listing a large directory through the DOS view: 10,000 files with long names, each of
// which needs an alias, found with FindFirst/FindNext as the file list does it.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

namespace {

constexpr int kFileCount = 10000;

// The tree lives for the whole run and is removed at exit.
class LargeDirectory {
 public:
  LargeDirectory() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vekbench_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    const std::string dir = root_ + "/ART";
    mkdir(dir.c_str(), 0755);
    for (int i = 0; i < kFileCount; ++i) {
      char name[96];
      std::snprintf(name, sizeof name, "%s/A rather long picture name %05d.ans", dir.c_str(), i);
      if (FILE* file = std::fopen(name, "w")) std::fclose(file);
    }
    DosReset();
    std::string error;
    if (!DosMountDrives(("C=" + root_).c_str(), nullptr, &error)) std::abort();
    // A directory changed within the last two seconds is read afresh on every search;
    // wait that out so the warm case measures the remembered name table.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  }
  ~LargeDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

 private:
  std::string root_;
};

void EnsureTree() {
  static LargeDirectory tree;
}

size_t ListAll() {
  size_t count = 0;
  DosSearchRec rec;
  for (int error = DosFindFirst("C:\\ART\\*.*", kAttrDirectory, rec); error == kDosOk;
       error = DosFindNext(rec)) {
    ++count;
  }
  return count;
}

// A first look at the directory: read it, sort the names, hand out the aliases, and
// look at every entry.
void BM_ListLongNamesCold(benchmark::State& state) {
  EnsureTree();
  for (auto _ : state) {
    DosForgetDirTables();
    benchmark::DoNotOptimize(ListAll());
  }
  if (ListAll() != kFileCount + 2) state.SkipWithError("wrong number of entries");
}
BENCHMARK(BM_ListLongNamesCold)->Unit(benchmark::kMillisecond);

// The same directory again, unchanged: the name table is remembered.
void BM_ListLongNamesWarm(benchmark::State& state) {
  EnsureTree();
  ListAll();
  for (auto _ : state) benchmark::DoNotOptimize(ListAll());
}
BENCHMARK(BM_ListLongNamesWarm)->Unit(benchmark::kMillisecond);

// Opening one file by its alias in that directory, as the picker does for each SAUCE.
void BM_OpenByAliasWarm(benchmark::State& state) {
  EnsureTree();
  ListAll();
  for (auto _ : state) {
    DosFile file;
    if (DosOpenRead("C:\\ART\\ARATHE~9.ANS", file) != kDosOk) state.SkipWithError("not found");
    DosClose(file);
  }
}
BENCHMARK(BM_OpenByAliasWarm)->Unit(benchmark::kMicrosecond);

// Only the reading of the directory and the handing out of names, without looking at
// the entries: the share of a cold listing that is ours rather than one stat per entry.
void BM_NameTableOnly(benchmark::State& state) {
  EnsureTree();
  for (auto _ : state) {
    DosForgetDirTables();
    int error = 0;
    benchmark::DoNotOptimize(DosReadDirTable(DosDriveHost(3) + "/ART", &error));
  }
}
BENCHMARK(BM_NameTableOnly)->Unit(benchmark::kMillisecond);

}  // namespace
