// What the terminal's pictures cost: the kitty renderer's new pixels (a screen at rest,
// the whole display memory when the view starts to move) and a placement, and a sixel
// picture of one screen. The counters give the bytes each sends to the terminal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/cell_view.h"
#include "frontend/frame_renderer.h"
#include "frontend/terminal/kitty_renderer.h"
#include "frontend/terminal/sixel_renderer.h"
#include "platform/bios.h"
#include "platform/text_page.h"
#include "platform/vga.h"
#include "screen/palette.h"

namespace {

// 200 rows of dense art: shaded blocks and box lines in changing colours.
struct DenseMemory {
  uint8_t bytes[kDisplayMemoryBytes] = {};
  DenseMemory() {
    for (size_t i = 0; i < 200 * 80; ++i) {
      bytes[i * 2] = static_cast<uint8_t>(0xB0 + (i * 7 / 5) % 48);
      bytes[i * 2 + 1] = static_cast<uint8_t>(((i / 80 + i / 13) % 8) << 4 | (i / 3) % 16);
    }
  }
};

// The memory is the display memory, which the renderers read through the cell view.
CellView ViewOf(const DenseMemory& memory, int start_row, int preset_row_scan, int64_t time_ms) {
  VgaResetRegisters();
  std::memcpy(TextPage, memory.bytes, sizeof memory.bytes);
  CellView v;
  v.start_address = static_cast<uint16_t>(start_row * 80);
  v.preset_row_scan = static_cast<uint8_t>(preset_row_scan);
  ReadDisplayCells(v.start_address, 26, 81, 80, v.cells.data());
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch) v.palette[i][ch] = Vga.dac[VgaColorDacIndex(static_cast<uint8_t>(i))][ch];
  v.time_us = time_ms * 1000;
  return v;
}

// A new renderer each time: the first picture at rest, one screen.
void BM_KittyScreenAtRest(benchmark::State& state) {
  static DenseMemory memory;
  const CellView view = ViewOf(memory, 0, 0, 0);
  size_t bytes = 0;
  for (auto _ : state) {
    KittyRenderer renderer({80, 25});
    std::string out;
    renderer.Render(view, &out);
    bytes = out.size();
  }
  state.counters["tty_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KittyScreenAtRest)->Unit(benchmark::kMillisecond);

// The view starts to move: the whole display memory goes out.
void BM_KittyDisplayMemoryWhenMoving(benchmark::State& state) {
  static DenseMemory memory;
  size_t bytes = 0;
  for (auto _ : state) {
    KittyRenderer renderer({80, 25});
    std::string out;
    renderer.Render(ViewOf(memory, 0, 0, 0), &out);
    out.clear();
    renderer.Render(ViewOf(memory, 0, 1, 14), &out);
    bytes = out.size();
  }
  state.counters["tty_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KittyDisplayMemoryWhenMoving)->Unit(benchmark::kMillisecond);

// Each frame of the motion after that: a placement.
void BM_KittyPlacement(benchmark::State& state) {
  static DenseMemory memory;
  KittyRenderer renderer({80, 25});
  std::string out;
  renderer.Render(ViewOf(memory, 0, 0, 0), &out);
  renderer.Render(ViewOf(memory, 0, 1, 14), &out);
  int position = 1;
  int64_t time_ms = 28;
  size_t bytes = 0;
  for (auto _ : state) {
    position = position % (170 * 16) + 7;
    out.clear();
    renderer.Render(ViewOf(memory, position / 16, position % 16, time_ms), &out);
    time_ms += 14;
    bytes = out.size();
  }
  state.counters["tty_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_KittyPlacement)->Unit(benchmark::kMicrosecond);

// A fade-in as the viewer runs it: the screen before it shown, the art drawn as the fade
// starts, the colours saved, cyan preset and 32 steps back. Counters: the bytes of the
// whole fade, of the art's screen at rest on its own (the floor: the picture once), and the
// largest of the steps after the first.
void BM_KittyFadeIn(benchmark::State& state) {
  static DenseMemory memory;
  static DenseMemory before;
  for (size_t i = 0; i < sizeof before.bytes; i += 2) before.bytes[i] = static_cast<uint8_t>(' ');
  size_t fade_bytes = 0, step_bytes_max = 0, picture_bytes = 0;
  for (auto _ : state) {
    KittyRenderer alone({80, 25});
    std::string out;
    alone.Render(ViewOf(memory, 0, 0, 0), &out);
    picture_bytes = out.size();

    KittyRenderer renderer({80, 25});
    BiosSetVideoMode(3);  // the registers and the ROM font
    Vga.crtc[kCrtcCursorStart] = 0x20;
    std::memcpy(TextPage, before.bytes, sizeof before.bytes);
    out.clear();
    renderer.Render(CaptureCellView(0), &out);
    SaveTextPalette(SavedPalette);
    PresetFadeCyan();
    std::memcpy(TextPage, memory.bytes, sizeof memory.bytes);
    ComputeFadeIncrement();
    fade_bytes = 0;
    step_bytes_max = 0;
    for (int step = 1; step <= 32; ++step) {
      FadeStep();
      out.clear();
      renderer.Render(CaptureCellView(step * 25000), &out);
      fade_bytes += out.size();
      if (step > 1) step_bytes_max = std::max(step_bytes_max, out.size());
    }
  }
  state.counters["fade_bytes"] = static_cast<double>(fade_bytes);
  state.counters["picture_bytes"] = static_cast<double>(picture_bytes);
  state.counters["step_bytes_max"] = static_cast<double>(step_bytes_max);
}
BENCHMARK(BM_KittyFadeIn)->Unit(benchmark::kMillisecond);

// One sixel picture of the screen, for cells of 9 x 16 and of 10 x 20 pixels.
void BM_SixelScreen(benchmark::State& state) {
  static DenseMemory memory;
  FrameImage frame;
  RenderCellView(ViewOf(memory, 0, 0, 0), &frame);
  const int cell_width = static_cast<int>(state.range(0));
  const int cell_height = static_cast<int>(state.range(1));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    AppendSixels(frame, 80 * cell_width, 25 * cell_height, 0, 0, &out);
    bytes = out.size();
  }
  state.counters["tty_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SixelScreen)->Args({9, 16})->Args({10, 20})->Unit(benchmark::kMillisecond);

}  // namespace
