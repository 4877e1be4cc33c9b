// Packs as directories: entering a ZIP of 100 art members and drawing the picker over it
// (its list built, the SAUCE records of the members in the window read), the first time
// in a run (nothing of the pack remembered; the file in the page cache) and again; the
// same over a directory of the same 100 files on disk; a ZIP of 1,000 members; a solid
// .tgz of 100, which is read through once on entry; and viewing one member (its bytes and
// record read) against the same file on disk and against inflating it alone.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "browser/art_file.h"
#include "browser/browser_state.h"
#include "browser/file_list.h"
#include "browser/picker.h"
#include "pack_fixtures.h"
#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/pack.h"
#include "platform/machine.h"

namespace {

// An art file of about 8 KB with a SAUCE record, as the packs of the time held.
std::string ArtText(int n) {
  std::string art;
  for (int row = 0; art.size() < 8000; ++row)
    art += "\x1b[1;3" + std::to_string(1 + (row + n) % 7) + "m\xdb\xdb\xb2\xb1\xb0 row " +
           std::to_string(row) + " of picture " + std::to_string(n) + "\x1b[0m\r\n";
  std::string title = "Picture " + std::to_string(n);
  std::string record = "SAUCE00" + title + std::string(35 - title.size(), ' ') + "bench" +
                       std::string(15, ' ');
  return art + "\x1a" + record + std::string(128 - record.size(), '\0');
}

std::string Name(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "ART%05d.ANS", n);
  return name;
}

class PackTree {
 public:
  PackTree() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vekpacks_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    std::vector<ZipMember> hundred;
    std::vector<ZipMember> thousand;
    for (int n = 0; n < 1000; ++n) {
      ZipMember member{Name(n), ArtText(n), 8};
      if (n < 100) {
        hundred.push_back(member);
        WriteBytes(root_ + "/DISK/" + Name(n), member.data);
      }
      thousand.push_back(member);
    }
    WriteBytes(root_ + "/P100.ZIP", ZipBytes(hundred));
    WriteBytes(root_ + "/P1000.ZIP", ZipBytes(thousand));
    WriteBytes(root_ + "/SHRUNK.ZIP", ZipBytes({{Name(0), ArtText(0), 1}}));
    if (std::system(("tar -czf " + root_ + "/P100.TGZ -C " + root_ + "/DISK .").c_str()) != 0)
      std::abort();
    DosReset();
    std::string error;
    if (!DosMountDrives(("C=" + root_).c_str(), nullptr, &error)) std::abort();
    DosEnablePacks(true);
    Browser.LastDrive = 'C';
    ClockUseVirtual(true);
    PowerOn(3);
    // A directory changed within the last two seconds is read afresh on every search.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  }
  ~PackTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

 private:
  std::string root_;
};

void Tree() {
  static PackTree tree;
}

// Enter, build the list, draw the picker's window (its SAUCE lookups included).
void EnterAndDraw(const char* dir) {
  if (DosChangeDir(dir) != kDosOk) std::abort();
  Browser.StartDir = dir;
  BuildFileList(false);
  Browser.TopIndex = 0;
  Browser.SelectedIndex = 0;
  RedrawPicker();
}

void Enter(benchmark::State& state, const char* dir, bool cold) {
  Tree();
  EnterAndDraw(dir);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      DosForgetPacks();
      DosForgetDirTables();
      state.ResumeTiming();
    }
    EnterAndDraw(dir);
  }
  if (EntryCount < 8) state.SkipWithError("the pack was not listed");
}

void BM_EnterPack100Cold(benchmark::State& state) { Enter(state, "C:\\P100.ZIP", true); }
void BM_EnterPack100Warm(benchmark::State& state) { Enter(state, "C:\\P100.ZIP", false); }
void BM_EnterDisk100Cold(benchmark::State& state) { Enter(state, "C:\\DISK", true); }
void BM_EnterPack1000Cold(benchmark::State& state) { Enter(state, "C:\\P1000.ZIP", true); }
void BM_EnterPack1000Warm(benchmark::State& state) { Enter(state, "C:\\P1000.ZIP", false); }
void BM_EnterSolidTgz100Cold(benchmark::State& state) { Enter(state, "C:\\P100.TGZ", true); }
BENCHMARK(BM_EnterPack100Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterPack100Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterDisk100Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterPack1000Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterPack1000Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterSolidTgz100Cold)->Unit(benchmark::kMillisecond);

// Viewing reads the file whole (and its record). What is forgotten before each view: of
// a member, nothing, its bytes (the pack was entered before: its index is remembered), or
// the pack too; a file's bytes come from the page cache.
enum class Forget { kNothing, kMember, kPack };

void View(benchmark::State& state, const char* path, Forget forget) {
  Tree();
  ReadArtFile(path);
  for (auto _ : state) {
    if (forget != Forget::kNothing) {
      state.PauseTiming();
      if (forget == Forget::kPack) DosForgetPacks();
      DosForgetPackMembers();
      state.ResumeTiming();
    }
    ArtFile art = ReadArtFile(path);
    if (art.bytes.empty()) state.SkipWithError("nothing read");
    benchmark::DoNotOptimize(art.bytes.data());
  }
}

void BM_ViewDiskFile(benchmark::State& state) {
  View(state, "C:\\DISK\\ART00050.ANS", Forget::kNothing);
}
void BM_ViewMember(benchmark::State& state) {
  View(state, "C:\\P100.ZIP\\ART00050.ANS", Forget::kMember);
}
void BM_ViewMemberPackForgotten(benchmark::State& state) {
  View(state, "C:\\P100.ZIP\\ART00050.ANS", Forget::kPack);
}
void BM_ViewMemberOf1000(benchmark::State& state) {
  View(state, "C:\\P1000.ZIP\\ART00950.ANS", Forget::kMember);
}
void BM_ViewMemberOf1000PackForgotten(benchmark::State& state) {
  View(state, "C:\\P1000.ZIP\\ART00950.ANS", Forget::kPack);
}
void BM_ViewMemberRemembered(benchmark::State& state) {
  View(state, "C:\\P100.ZIP\\ART00050.ANS", Forget::kNothing);
}
void BM_ViewShrunkMember(benchmark::State& state) {
  View(state, "C:\\SHRUNK.ZIP\\ART00000.ANS", Forget::kMember);
}
void BM_ViewSolidTgzMember(benchmark::State& state) {
  View(state, "C:\\P100.TGZ\\ART00050.ANS", Forget::kMember);
}
BENCHMARK(BM_ViewDiskFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewMember)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewMemberPackForgotten)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewMemberOf1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewMemberOf1000PackForgotten)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewMemberRemembered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewShrunkMember)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewSolidTgzMember)->Unit(benchmark::kMicrosecond);

// The decompression alone: the member inflated from the pack's bytes in memory.
void BM_InflateMemberAlone(benchmark::State& state) {
  Tree();
  std::vector<ZipMember> one = {{Name(50), ArtText(50), 8}};
  const std::string bytes = ZipBytes(one);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const DosPackIndex index = DosReadPackIndex(data, bytes.size());
  for (auto _ : state) {
    DosMemberBytes read = DosReadPackMember(data, bytes.size(), index, 0);
    benchmark::DoNotOptimize(read.bytes.data());
  }
}
BENCHMARK(BM_InflateMemberAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
