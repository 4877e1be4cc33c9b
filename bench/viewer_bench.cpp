// Loading and rendering one picture of 200 rows into the text page, from opening the file
// to the row count, as the viewer does before its fade.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "browser/viewer.h"
#include "platform/dos/dos.h"
#include "screen/ansi.h"

namespace {

// 200 lines of 80 cells in shaded blocks, with a colour change every eight cells: about
// 34 KB, the size of a tall picture of this kind.
std::string TallArt() {
  std::string art;
  for (int line = 0; line < 200; ++line) {
    for (int cell = 0; cell < 80; ++cell) {
      if (cell % 8 == 0) {
        art += "\x1b[" + std::to_string(line % 2) + ";" +
               std::to_string(30 + (line + cell / 8) % 8) + ";" +
               std::to_string(40 + cell / 8 % 8) + "m";
      }
      art += static_cast<char>(0xB0 + (line + cell) % 4);
    }
    art += "\r\n";
  }
  return art;
}

void BM_ViewRender200Rows(benchmark::State& state) {
  char dir[] = "/tmp/vekview_bench_XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("cannot make a temporary directory");
    return;
  }
  const std::string path = std::string(dir) + "/TALL.ANS";
  const std::string art = TallArt();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(art.data(), 1, art.size(), file) != art.size()) {
    state.SkipWithError("cannot write the art file");
    return;
  }
  std::fclose(file);
  std::string error;
  if (!DosMountDrives((std::string("C=") + dir).c_str(), nullptr, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  DosStartIn(dir);
  AnsiInit();
  int32_t rows = 0;
  for (auto _ : state) {
    rows = RenderArtFile("TALL.ANS");
    benchmark::DoNotOptimize(rows);
  }
  if (rows != 201) state.SkipWithError("the art did not render to 201 rows");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(art.size()));
  std::remove(path.c_str());
  rmdir(dir);
}
BENCHMARK(BM_ViewRender200Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
