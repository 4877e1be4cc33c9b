// One window frame as the front end makes it at a retrace: the cells drawn into 720 x 400
// pixels, copied into the streaming texture and presented. Needs a display server
// (DISPLAY, for example Xvfb) or SDL_VIDEODRIVER=dummy; skipped without one.
#include <benchmark/benchmark.h>

#include "frontend/cell_view.h"
#include "frontend/frame_renderer.h"
#include "frontend/window/frame_texture.h"
#include "frontend/window/sdl_video.h"

namespace {

CellView DenseView() {
  CellView view;
  for (int r = 0; r < 26; ++r) {
    for (int c = 0; c < 80; ++c) {
      ViewCell(view, r, c)[0] = static_cast<uint8_t>(0xB0 + (r + c) % 48);
      ViewCell(view, r, c)[1] = static_cast<uint8_t>((r * 80 + c) * 37 % 128);
    }
  }
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch)
      view.palette[i][ch] = static_cast<uint8_t>((i * 4 + ch * 21) % 64);
  return view;
}

struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool Open() {
    std::string error;
    if (!LoadSdl(&error) || Sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    Sdl.SetHint(SDL_HINT_RENDER_VSYNC, "0");
    window = Sdl.CreateWindow("vekview bench", 0, 0, 720, 400, SDL_WINDOW_SHOWN);
    if (window == nullptr) return false;
    renderer = Sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) renderer = Sdl.CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer != nullptr;
  }
  ~SdlWindow() {
    if (renderer != nullptr) Sdl.DestroyRenderer(renderer);
    if (window != nullptr) Sdl.DestroyWindow(window);
    if (Sdl.QuitSubSystem != nullptr) Sdl.QuitSubSystem(SDL_INIT_VIDEO);
  }
};

void BM_WindowFrame(benchmark::State& state) {
  const bool present = state.range(0) != 0;
  SdlWindow sdl;
  if (!sdl.Open()) {
    state.SkipWithError(Sdl.GetError());
    return;
  }
  FrameTexture texture;
  if (!texture.Create(sdl.renderer, 720, 400)) {
    state.SkipWithError(Sdl.GetError());
    return;
  }
  CellView view = DenseView();
  FrameImage image;
  for (auto _ : state) {
    view.preset_row_scan = static_cast<uint8_t>((view.preset_row_scan + 1) % 16);
    RenderCellView(view, &image);
    texture.Upload(image);
    if (present) {
      Sdl.RenderCopy(sdl.renderer, texture.texture(), nullptr, nullptr);
      Sdl.RenderPresent(sdl.renderer);
    }
  }
  SDL_RendererInfo info;
  Sdl.GetRendererInfo(sdl.renderer, &info);
  state.SetLabel(std::string(Sdl.GetCurrentVideoDriver()) + ", " + info.name +
                 (present ? ", presented" : ", render and upload"));
}
BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
