#include "frontend/window/window.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/cell_view.h"
#include "frontend/dump.h"
#include "frontend/frame_renderer.h"
#include "frontend/window/frame_texture.h"
#include "frontend/window/sdl_video.h"
#include "frontend/window/window_geometry.h"
#include "frontend/window/window_keys.h"
#include "frontend/window/x11_connection.h"
#include "platform/clock.h"
#include "platform/exit_codes.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/vga.h"

namespace {

constexpr const char* kTitle = "vekview";

constexpr const char* kNoServer =
    "no display server is reachable for the window (DISPLAY or WAYLAND_DISPLAY); use "
    "--display=terminal";

bool DisplayServerNamed() {
  const char* x_display = std::getenv("DISPLAY");
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  return (x_display != nullptr && *x_display != '\0') ||
         (wayland_display != nullptr && *wayland_display != '\0');
}

std::string SdlReason(const char* what) {
  return std::string(what) + ": " + Sdl.GetError();
}

void SleepUs(int64_t duration_us) {
  if (duration_us <= 0) return;
  timespec pause = {static_cast<time_t>(duration_us / 1000000),
                    static_cast<long>(duration_us % 1000000 * 1000)};
  nanosleep(&pause, nullptr);
}

class WindowDisplay : public Display {
 public:
  explicit WindowDisplay(const WindowSettings& settings) : settings_(settings) {}
  ~WindowDisplay() override { Destroy(); }

  bool Open(std::string* error) {
    const char* asked_video = std::getenv("SDL_VIDEODRIVER");
    const bool driver_asked = asked_video != nullptr && *asked_video != '\0';
    if (!driver_asked && !DisplayServerNamed()) {
      *error = kNoServer;
      return false;
    }
    if (!LoadSdl(error)) return false;
    // A signal ends a window run as it ends a terminal run, with every output written.
    ProcessCatchEndSignals();
    CatchX11ConnectionLoss();
    if (Sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = SdlReason("cannot start SDL video");
      return false;
    }
    video_started_ = true;
    // Without a display SDL falls back to drivers that show nothing; a window there would
    // wait for keys nobody can type. Asked for by name (SDL_VIDEODRIVER), they are taken.
    const char* driver = Sdl.GetCurrentVideoDriver();
    if (!driver_asked && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "evdev") == 0)) {
      *error = kNoServer;
      return false;
    }
    // The adapter's picture as it stands when the window opens.
    frame_width_px_ = VgaShownColumns() * VgaCellWidth_px();
    frame_height_px_ = VgaShownScanLines();
    SDL_Rect usable = {0, 0, frame_width_px_, frame_height_px_};
    if (Sdl.GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    const WindowGeometry geometry =
        ChooseWindowGeometry(frame_width_px_, frame_height_px_, settings_.scale,
                             settings_.aspect_4_3, usable.w, usable.h);
    // No vertical sync: frames follow the adapter's 70 Hz, not the monitor.
    Sdl.SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (!OpenWindow(geometry, error)) return false;
    const char* asked_driver = Sdl.GetHint(SDL_HINT_RENDER_DRIVER);
    if ((asked_driver == nullptr || *asked_driver == '\0') && DrawsWithSoftwareGl()) {
      // A GL rasteriser on the CPU costs many times what copying the frame to the window
      // directly does: start again with SDL's own software drawing, framebuffer and all.
      Sdl.DestroyRenderer(renderer_);
      Sdl.DestroyWindow(window_);
      renderer_ = nullptr;
      window_ = nullptr;
      Sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      Sdl.SetHint(SDL_HINT_RENDER_DRIVER, "software");
      if (!OpenWindow(geometry, error)) return false;
    }
    // Whole-number scaling keeps every dot square and sharp.
    Sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!frame_.Create(renderer_, frame_width_px_, frame_height_px_)) {
      *error = SdlReason("cannot make the frame texture");
      return false;
    }
    picture_ = {0, 0, geometry.width_px, geometry.height_px};
    scale_ = geometry.scale;
    stretched_ = settings_.aspect_4_3;
    // The 4:3 picture is not a whole multiple of 400 lines: the frame is first scaled by the
    // whole number, then smoothed the rest of the way, so the rows stay even.
    if (settings_.aspect_4_3 && Sdl.RenderTargetSupported(renderer_)) {
      scaled_ =
          Sdl.CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                            frame_width_px_ * geometry.scale, frame_height_px_ * geometry.scale);
      if (scaled_ != nullptr) Sdl.SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    }
    WatchX11Connection(window_);
    Sdl.ShowWindow(window_);
    Sdl.StartTextInput();
    return true;
  }

  bool OpenWindow(const WindowGeometry& geometry, std::string* error) {
    window_ = Sdl.CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               geometry.width_px, geometry.height_px, SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
      *error = SdlReason("cannot open the window");
      return false;
    }
    renderer_ = Sdl.CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = Sdl.CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
      *error = SdlReason("cannot draw in the window");
      return false;
    }
    return true;
  }

  // True when the renderer draws through OpenGL and the GL itself runs on the CPU (Mesa's
  // llvmpipe or softpipe, as under Xvfb or without a graphics driver).
  bool DrawsWithSoftwareGl() const {
    SDL_RendererInfo info;
    if (Sdl.GetRendererInfo(renderer_, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
      return false;
    using GetString = const unsigned char* (*)(unsigned name);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto get_string = reinterpret_cast<GetString>(Sdl.GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) return false;
    const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
    return name != nullptr &&
           (std::strstr(name, "llvmpipe") != nullptr || std::strstr(name, "softpipe") != nullptr ||
            std::strstr(name, "Software Rasterizer") != nullptr);
  }

  void Present(int64_t time_us) override {
    if (X11ConnectionLost()) return;
    const CellView view = CaptureCellView(time_us);
    if (!shown_.NeedsPresent(view)) return;
    RenderCellView(view, &image_);
    if (image_.width_px != frame_width_px_ || image_.height_px != frame_height_px_ ||
        Stretched() != stretched_)
      FollowFrameSize();
    frame_.Upload(image_);
    Draw();
    shown_.Shown(view);
  }

  bool PollInput(int64_t timeout_us) override {
    if (X11ConnectionLost()) {
      SleepUs(timeout_us);
      return false;
    }
    bool queued = TakeEvents();
    if (queued || timeout_us <= 0) return queued;
    const int64_t start_us = ClockNowUs();
    const int64_t wait_ms = timeout_us / 1000;
    SDL_Event event;
    if (wait_ms > 0 && Sdl.WaitEventTimeout(&event, static_cast<int>(wait_ms)) != 0) {
      queued = Handle(event);
      queued = TakeEvents() || queued;
      if (queued) return true;
    }
    // SDL waits in whole milliseconds; the rest of the wait is slept.
    SleepUs(timeout_us - (ClockNowUs() - start_us));
    return TakeEvents();
  }

  void Close(int) override {
    const std::string text = FinalScreenText(CaptureCellView(ClockNowUs()));
    // Nothing more goes to a server that is gone.
    if (!X11ConnectionLost()) Destroy();
    // What the last screen said stays readable in the terminal the program started from.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }

 private:
  void Draw() {
    if (scaled_ != nullptr) {
      Sdl.SetRenderTarget(renderer_, scaled_);
      Sdl.RenderCopy(renderer_, frame_.texture(), nullptr, nullptr);
      Sdl.SetRenderTarget(renderer_, nullptr);
      Sdl.RenderCopy(renderer_, scaled_, nullptr, &picture_);
    } else {
      Sdl.RenderCopy(renderer_, frame_.texture(), nullptr, &picture_);
    }
    Sdl.RenderPresent(renderer_);
  }

  // Takes every event that has arrived; true when a key was queued.
  bool TakeEvents() {
    bool queued = false;
    SDL_Event event;
    while (Sdl.PollEvent(&event) != 0) queued = Handle(event) || queued;
    return queued;
  }

  bool Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        // Closing the window ends the run the way the program's own end does (the music
        // fades out), at the keyboard's next wait; the window is gone at once. A wait for
        // input ends with it.
        if (window_ != nullptr) Sdl.HideWindow(window_);
        ProcessRequestEnd(kExitNormal);
        return true;
      case SDL_KEYDOWN: {
        Key key;
        if (!MapKeyDown(event.key.keysym.sym, event.key.keysym.mod, &key)) return false;
        KeyboardPush(key);
        return true;
      }
      case SDL_TEXTINPUT: {
        keys_.clear();
        MapTextInput(event.text.text, &keys_);
        for (const Key& key : keys_) KeyboardPush(key);
        return !keys_.empty();
      }
      case SDL_WINDOWEVENT:
        // The window system lost the picture: show the last frame again.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED && !image_.pixels.empty()) Draw();
        return false;
      default:
        return false;
    }
  }

  // The picture is stretched to 4:3 when the command line says so, else when the art asks
  // for the monitors of its time.
  bool Stretched() const {
    return settings_.aspect_4_3 || CurrentMonitorAspect() == MonitorAspect::kStretched;
  }

  // The adapter's picture changed size (another cell width, more columns shown) or its
  // aspect (the art asks for another): the
  // window keeps its size and shows the new picture centred in it, at the scale it had
  // when that still fits and at the largest whole scale that fits otherwise.
  void FollowFrameSize() {
    frame_width_px_ = image_.width_px;
    frame_height_px_ = image_.height_px;
    frame_.Destroy();
    if (!frame_.Create(renderer_, frame_width_px_, frame_height_px_)) return;
    int window_width_px = 0, window_height_px = 0;
    Sdl.GetWindowSize(window_, &window_width_px, &window_height_px);
    stretched_ = Stretched();
    const WindowGeometry fit = ChooseWindowGeometry(frame_width_px_, frame_height_px_, 0,
                                                    stretched_, window_width_px, window_height_px);
    const int scale = fit.scale < scale_ ? fit.scale : scale_;
    const WindowGeometry geometry =
        ChooseWindowGeometry(frame_width_px_, frame_height_px_, scale, stretched_, 0, 0);
    picture_ = {(window_width_px - geometry.width_px) / 2, (window_height_px - geometry.height_px) / 2,
                geometry.width_px, geometry.height_px};
    if (scaled_ != nullptr) Sdl.DestroyTexture(scaled_);
    scaled_ = nullptr;
    if (stretched_ && Sdl.RenderTargetSupported(renderer_)) {
      scaled_ = Sdl.CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  frame_width_px_ * geometry.scale, frame_height_px_ * geometry.scale);
      if (scaled_ != nullptr) Sdl.SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    }
    // The margins the smaller picture leaves are black.
    Sdl.SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    Sdl.RenderClear(renderer_);
  }

  void Destroy() {
    if (scaled_ != nullptr) Sdl.DestroyTexture(scaled_);
    frame_.Destroy();
    if (renderer_ != nullptr) Sdl.DestroyRenderer(renderer_);
    if (window_ != nullptr) Sdl.DestroyWindow(window_);
    scaled_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    // SDL_Quit also ends what video started behind it (the session bus connection).
    if (video_started_) Sdl.Quit();
    video_started_ = false;
  }

  WindowSettings settings_;
  bool video_started_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  FrameTexture frame_;             // the frame as the adapter draws it
  SDL_Texture* scaled_ = nullptr;  // for 4:3: the frame at the whole-number scale
  SDL_Rect picture_ = {};          // where the picture goes in the window
  int frame_width_px_ = 0;
  int frame_height_px_ = 0;
  int scale_ = 1;                  // the whole-number scale of the picture
  bool stretched_ = false;         // the picture is stretched to 4:3
  FrameImage image_;
  ShownScreen shown_;
  std::vector<Key> keys_;
};

}  // namespace

bool WindowDisplayServerReachable() {
  if (!DisplayServerNamed()) return false;
  std::string error;
  if (!LoadSdl(&error)) return false;
  CatchX11ConnectionLoss();
  if (Sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // A framebuffer console that SDL could draw on is no display server.
  const char* driver = Sdl.GetCurrentVideoDriver();
  const bool server =
      driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
  Sdl.QuitSubSystem(SDL_INIT_VIDEO);
  return server;
}

Display* CreateWindowDisplay(const WindowSettings& settings, std::string* error) {
  auto* display = new WindowDisplay(settings);
  if (!display->Open(error)) {
    delete display;
    return nullptr;
  }
  return display;
}
