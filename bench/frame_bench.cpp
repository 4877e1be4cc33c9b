// Drawing one VGA text frame from cells, as the window does at every changed retrace and
// the dumps do once: 720 x 400 (9-dot cells) and 640 x 400 (8-dot cells).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/frame_renderer.h"
#include "frontend/png_image.h"

namespace {

// 26 rows of shaded blocks and box lines in changing colours, some blinking: every cell
// differs from its neighbour, as in dense art.
std::vector<uint8_t> DenseRows() {
  std::vector<uint8_t> bytes(26 * sizeof(TextRow));
  for (size_t i = 0; i < 26 * kTextColumns; ++i) {
    bytes[i * 2] = static_cast<uint8_t>(0xB0 + i % 48);
    bytes[i * 2 + 1] = static_cast<uint8_t>((i * 37) % 256);
  }
  return bytes;
}

constexpr uint8_t kPalette[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                     {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                     {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                     {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

void BM_RenderFrame(benchmark::State& state) {
  const std::vector<uint8_t> bytes = DenseRows();
  const auto* rows = reinterpret_cast<const TextRow*>(bytes.data());
  TextLook look;
  look.cell_width_px = static_cast<int>(state.range(0));
  look.cursor_on = true;
  look.cursor_row = 10;
  look.cursor_start_line = 14;
  look.cursor_end_line = 15;
  FrameImage image;
  int preset = 0;
  for (auto _ : state) {
    look.blink_on = !look.blink_on;
    RenderFrame(rows, 26, preset, kScreenHeightPx, look, kPalette, &image);
    preset = (preset + 3) % 16;
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetLabel(std::to_string(image.width_px) + " x " + std::to_string(image.height_px));
}
BENCHMARK(BM_RenderFrame)->Arg(9)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_WriteFramePng(benchmark::State& state) {
  const std::vector<uint8_t> bytes = DenseRows();
  const auto* rows = reinterpret_cast<const TextRow*>(bytes.data());
  FrameImage image;
  RenderFrame(rows, 26, 0, kScreenHeightPx, TextLook{}, kPalette, &image);
  const std::string path = "/tmp/vekview_frame_bench_" + std::to_string(getpid()) + ".png";
  std::string error;
  for (auto _ : state) {
    if (!WritePng(path, image, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_WriteFramePng)->Unit(benchmark::kMicrosecond);

}  // namespace
