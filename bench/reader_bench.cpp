// The viewer's reading of an art file into the text page: 16 MB that never end a row
// (cursor-forward sequences, or colour sequences between glyphs), through the reader's
// chunking rules and the ANSI interpreter, beside the floor of one memchr over the same
// bytes. Reports bytes per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "browser/art_file.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "screen/ansi.h"

namespace {

constexpr size_t kBytes = 16u * 1024u * 1024u;

ArtFile Art(const std::string& unit) {
  ArtFile art;
  art.bytes.reserve(kBytes);
  while (art.bytes.size() + unit.size() <= kBytes) art.bytes.insert(art.bytes.end(), unit.begin(), unit.end());
  art.file_size = art.bytes.size();
  art.text_bytes = art.bytes.size();
  art.opened = true;
  return art;
}

void Render(benchmark::State& state, const std::string& unit) {
  ClockUseVirtual(true);
  PowerOn(3);
  AnsiInit();
  const ArtFile art = Art(unit);
  for (auto _ : state) benchmark::DoNotOptimize(RenderArtText(art));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(art.bytes.size()));
}

void BM_ReaderCursorForward(benchmark::State& state) {
  Render(state, "\x1b[C");
}
BENCHMARK(BM_ReaderCursorForward)->Unit(benchmark::kMillisecond);

void BM_ReaderColours(benchmark::State& state) {
  Render(state, "\x1b[1;33;44m");
}
BENCHMARK(BM_ReaderColours)->Unit(benchmark::kMillisecond);

void BM_ReaderFloorMemchr(benchmark::State& state) {
  const ArtFile art = Art("\x1b[C");
  for (auto _ : state) {
    size_t found = 0;
    const uint8_t* p = art.bytes.data();
    const uint8_t* end = p + art.bytes.size();
    while ((p = static_cast<const uint8_t*>(std::memchr(p, 0x1b, static_cast<size_t>(end - p)))) != nullptr) {
      ++found;
      ++p;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(art.bytes.size()));
}
BENCHMARK(BM_ReaderFloorMemchr)->Unit(benchmark::kMillisecond);

}  // namespace
