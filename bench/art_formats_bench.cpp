// The art loaders on real files: every file of a directory whose extension the format
// table knows, read into memory once, its SAUCE record read and cut off as the viewer
// does, then loaded again and again.
//   VEK_ART_FORMATS_DIR=DIR build/bench/vek_bench --benchmark_filter=ArtLoader
// Reports the time of one load and, as counters, what it made: columns, rows, cells, the
// font's glyphs and scan lines, whether a palette came with it (1) and bright backgrounds
// (1); for TundraDraw also what its colours lost (changed_pct: share of cells shown in a
// colour other than the DAC's nearest to theirs; max_error: the largest channel error on
// the 0..255 scale; colours: the distinct colours that show).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "formats/art_loader.h"
#include "formats/tundra_draw.h"

namespace {

struct ArtFile {
  std::vector<uint8_t> bytes;
  SauceRecord sauce;
  const ArtFormat* format = nullptr;
};

void BM_ArtLoader(benchmark::State& state, const ArtFile& file) {
  const auto art_bytes = static_cast<size_t>(file.sauce.art_bytes);
  ArtImage image;
  std::string error;
  bool loaded = false;
  for (auto _ : state) {
    image = ArtImage{};
    loaded = file.format->load(file.bytes.data(), art_bytes, file.sauce, &image, &error);
    benchmark::DoNotOptimize(image.cells.data());
  }
  if (!loaded) {
    state.SkipWithError(error.c_str());
    return;
  }
  state.counters["columns"] = image.columns;
  state.counters["rows"] = image.rows;
  state.counters["cells"] = static_cast<double>(image.columns) * image.rows;
  state.counters["glyphs"] = image.font_glyphs;
  state.counters["scan_lines"] = image.font_height_px;
  state.counters["palette"] = image.has_palette;
  state.counters["ice"] = image.ice_colours;
  if (file.format->load == LoadTundraDraw) {
    TundraColourLoss loss;
    LoadTundraDrawMeasured(file.bytes.data(), art_bytes, file.sauce, &image, &error, &loss);
    state.counters["colours"] = loss.colours;
    state.counters["changed_pct"] =
        loss.cells > 0
            ? 100.0 * static_cast<double>(loss.changed_cells) / static_cast<double>(loss.cells)
            : 0;
    state.counters["max_error"] = loss.max_channel_error;
  }
}

// One benchmark per art file of $VEK_ART_FORMATS_DIR, registered before the benchmarks run.
const bool kRegistered = [] {
  const char* dir = std::getenv("VEK_ART_FORMATS_DIR");
  if (dir == nullptr || *dir == '\0') return false;
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  static std::vector<ArtFile> files;
  files.reserve(paths.size());
  for (const auto& path : paths) {
    const std::string extension = path.extension().string();
    const ArtFormat* format = ArtFormatByExtension(extension.empty() ? "" : extension.substr(1));
    if (format == nullptr) continue;
    std::ifstream in(path, std::ios::binary);
    ArtFile file;
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const size_t tail = std::min(file.bytes.size(), kSauceMaxTailBytes);
    file.sauce = ReadSauce(file.bytes.data() + file.bytes.size() - tail, tail, file.bytes.size());
    file.format = format;
    files.push_back(std::move(file));
    const std::string name =
        "BM_ArtLoader/" + std::string(format->extension) + "/" + path.filename().string();
    benchmark::RegisterBenchmark(name.c_str(), BM_ArtLoader, std::cref(files.back()))
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
