// The DOS view on a directory of 100,000 entries (50,000 long names that need aliases,
// 49,990 short lower-case ones, 9 directories and TOWER.ANS): the file list's searches
// against the reading of the directory alone (the floor of any listing), a search that
// looks at every entry, and lookups of one name.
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

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

namespace {

constexpr int kLongNames = 50000;
constexpr int kShortNames = 49990;
constexpr int kDirectories = 9;
constexpr size_t kEntries = kLongNames + kShortNames + kDirectories + 1;

void Touch(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  close(fd);
}

// The tree lives for the whole run and is removed at exit.
class LargeDirectory {
 public:
  LargeDirectory() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vekbench_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    dir_ = root_ + "/ART";
    mkdir(dir_.c_str(), 0755);
    char name[96];
    for (int i = 0; i < kLongNames; ++i) {
      std::snprintf(name, sizeof name, "/A rather long picture name %05d.ans", i);
      Touch(dir_ + name);
    }
    for (int i = 0; i < kShortNames; ++i) {
      std::snprintf(name, sizeof name, "/p%07d.ans", i);
      Touch(dir_ + name);
    }
    for (int i = 0; i < kDirectories; ++i) mkdir((dir_ + "/dir" + std::to_string(i)).c_str(), 0755);
    Touch(dir_ + "/TOWER.ANS");
    DosReset();
    std::string error;
    if (!DosMountDrives(("C=" + root_).c_str(), nullptr, &error)) std::abort();
    // A directory changed within the last two seconds is read afresh on every search;
    // wait that out so the remembered cases measure the remembered name table.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  }
  ~LargeDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& Dir() const { return dir_; }

 private:
  std::string root_;
  std::string dir_;
};

const LargeDirectory& Tree() {
  static LargeDirectory tree;
  return tree;
}

// The searches of the file list over the whole directory, without its limit of 225:
// the directories pass, then the five art masks, each for names and kinds.
size_t ListAsTheFileListDoes() {
  constexpr const char* kArtMasks[] = {"*.Vek", "*.ANS", "*.ASC", "*.NFO", "*.DIZ"};
  size_t count = 0;
  DosSearchRec rec;
  for (int error = DosFindFirst("C:\\ART\\*.*", kAttrDirectory, rec, kDosFindKinds);
       error == kDosOk; error = DosFindNext(rec)) {
    count += (rec.Attr & kAttrDirectory) != 0;
  }
  for (const char* mask : kArtMasks) {
    for (int error =
             DosFindFirst(std::string("C:\\ART\\") + mask, kAttrReadOnly, rec, kDosFindKinds);
         error == kDosOk; error = DosFindNext(rec)) {
      ++count;
    }
  }
  return count;
}

size_t ListEverything() {
  size_t count = 0;
  DosSearchRec rec;
  for (int error = DosFindFirst("C:\\ART\\*.*", kAttrDirectory, rec); error == kDosOk;
       error = DosFindNext(rec)) {
    ++count;
  }
  return count;
}

// The floor of every listing: reading the names and kinds of the directory, nothing more
// (what ls -f does before it prints).
void BM_ReadDirectoryOnly(benchmark::State& state) {
  const std::string& dir = Tree().Dir();
  for (auto _ : state) {
    size_t count = 0;
    DIR* handle = opendir(dir.c_str());
    while (const dirent* item = readdir(handle)) count += item->d_type == DT_DIR;
    closedir(handle);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_ReadDirectoryOnly)->Unit(benchmark::kMillisecond);

// A first listing, as each run of the program makes it: read and name the directory,
// then the file list's searches, which take the kinds the listing gives.
void BM_FileListFirst(benchmark::State& state) {
  Tree();
  size_t count = 0;
  for (auto _ : state) {
    DosForgetDirTables();
    count = ListAsTheFileListDoes();
  }
  // The directories with "." and ".." from the first pass, every .ANS file from the second.
  if (count != (kDirectories + 2) + (kLongNames + kShortNames + 1))
    state.SkipWithError("wrong number of entries");
}
BENCHMARK(BM_FileListFirst)->Unit(benchmark::kMillisecond);

// The same listing again while the directory is unchanged: the table is remembered.
void BM_FileListRemembered(benchmark::State& state) {
  Tree();
  ListAsTheFileListDoes();
  for (auto _ : state) benchmark::DoNotOptimize(ListAsTheFileListDoes());
}
BENCHMARK(BM_FileListRemembered)->Unit(benchmark::kMillisecond);

// A first listing that reports the read-only bit, size and date of every entry, so it
// looks at each one: what every listing cost before the kinds came from the listing.
void BM_ListEverythingFirst(benchmark::State& state) {
  Tree();
  size_t count = 0;
  for (auto _ : state) {
    DosForgetDirTables();
    count = ListEverything();
  }
  if (count != kEntries + 2) state.SkipWithError("wrong number of entries");
}
BENCHMARK(BM_ListEverythingFirst)->Unit(benchmark::kMillisecond);

// Only the reading of the directory and the handing out of names.
void BM_NameTableOnly(benchmark::State& state) {
  Tree();
  for (auto _ : state) {
    DosForgetDirTables();
    int error = 0;
    benchmark::DoNotOptimize(DosReadDirTable(Tree().Dir(), &error));
  }
}
BENCHMARK(BM_NameTableOnly)->Unit(benchmark::kMillisecond);

// Opening TOWER.ANS, a plain name spelled so on the host, with nothing remembered: it is
// looked up on its own, the directory is not read.
void BM_OpenPlainNameFirst(benchmark::State& state) {
  Tree();
  const uint64_t tables_before = DosDirTablesRead();
  for (auto _ : state) {
    DosForgetDirTables();
    DosFile file;
    if (DosOpenRead("C:\\ART\\TOWER.ANS", file) != kDosOk) state.SkipWithError("not found");
    DosClose(file);
  }
  state.counters["tables_read"] = static_cast<double>(DosDirTablesRead() - tables_before);
}
BENCHMARK(BM_OpenPlainNameFirst)->Unit(benchmark::kMicrosecond);

// Opening one file by its alias, as the picker does for each SAUCE, with the table
// remembered.
void BM_OpenByAliasRemembered(benchmark::State& state) {
  Tree();
  ListAsTheFileListDoes();
  for (auto _ : state) {
    DosFile file;
    if (DosOpenRead("C:\\ART\\ARATHE~9.ANS", file) != kDosOk) state.SkipWithError("not found");
    DosClose(file);
  }
}
BENCHMARK(BM_OpenByAliasRemembered)->Unit(benchmark::kMicrosecond);

}  // namespace
