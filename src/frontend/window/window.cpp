#include "frontend/window/window.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/cell_view.h"
#include "frontend/dump.h"
#include "frontend/frame_renderer.h"
#include "frontend/window/end_messages.h"
#include "frontend/window/frame_texture.h"
#include "frontend/window/gl_host.h"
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

// Host time, for the window's own waits: the program's clock may stand ahead of it.
int64_t HostNowUs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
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
    frame_width_px_ = std::max(VgaShownColumns(), settings_.columns) * VgaCellWidth_px();
    frame_height_px_ = VgaShownScanLines();
    SDL_Rect usable = {0, 0, frame_width_px_, frame_height_px_};
    if (Sdl.GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    const WindowGeometry geometry =
        ChooseWindowGeometry(frame_width_px_, frame_height_px_, settings_.scale,
                             settings_.aspect_4_3, usable.w, usable.h);
    if (settings_.scale > 0 && geometry.scale != settings_.scale)
      std::fprintf(stderr, "vekview: --scale=%d is larger than the screen (%d x %d); scale %d\n",
                   settings_.scale, usable.w, usable.h, geometry.scale);
    // No vertical sync: frames follow the adapter's 70 Hz, not the monitor.
    Sdl.SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (!OpenWindow(geometry, error)) return false;
    if (!RendererAsked() && DrawsWithSoftwareGl()) {
      // The host did not tell (a GPU, but a server that lets it draw nothing, as far as
      // could be seen): the GL renderer found a rasteriser on the CPU after all. Start
      // again with SDL's own software drawing.
      Sdl.DestroyRenderer(renderer_);
      Sdl.DestroyWindow(window_);
      renderer_ = nullptr;
      window_ = nullptr;
      DrawInSoftware();
      if (!OpenWindow(geometry, error)) return false;
    }
    // Whole-number scaling keeps every dot square and sharp.
    Sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!frame_.Create(renderer_, frame_width_px_, frame_height_px_)) {
      *error = SdlReason("cannot make the frame texture");
      return false;
    }
    // The window may be made smaller than the picture at scale 1 only where the screen is.
    const WindowGeometry smallest =
        ChooseWindowGeometry(frame_width_px_, frame_height_px_, 1, settings_.aspect_4_3, 0, 0);
    Sdl.SetWindowMinimumSize(window_, std::min(smallest.width_px, geometry.width_px),
                             std::min(smallest.height_px, geometry.height_px));
    PlaceInWindow();
    WatchX11Connection(window_);
    Sdl.ShowWindow(window_);
    Sdl.StartTextInput();
    return true;
  }

  bool OpenWindow(const WindowGeometry& geometry, std::string* error) {
    window_ =
        Sdl.CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, geometry.width_px,
                         geometry.height_px, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
      *error = SdlReason("cannot open the window");
      return false;
    }
    // Where OpenGL can only be a rasteriser on the CPU, it is never loaded: copying the
    // frame to the window directly costs a fraction of its time, and its libraries would
    // stay mapped for the whole run.
    if (!RendererAsked() && OpenGlRunsOnCpu(DescribeGlHost(window_))) DrawInSoftware();
    renderer_ = Sdl.CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = Sdl.CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
      *error = SdlReason("cannot draw in the window");
      return false;
    }
    return true;
  }

  // The user chose SDL's renderer (SDL_RENDER_DRIVER): it is taken as it is.
  static bool RendererAsked() {
    const char* asked_driver = Sdl.GetHint(SDL_HINT_RENDER_DRIVER);
    return asked_driver != nullptr && *asked_driver != '\0';
  }

  // SDL's own software drawing, into the window's framebuffer without OpenGL behind it.
  static void DrawInSoftware() {
    Sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Sdl.SetHint(SDL_HINT_RENDER_DRIVER, "software");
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

  void Present(int64_t time_us) override { Show(CaptureCellView(time_us)); }

  // Shows the picture when anything visible differs from what the window shows.
  void Show(const CellView& view) {
    if (X11ConnectionLost()) return;
    if (!shown_.NeedsPresent(view)) return;
    RenderCellView(view, &image_);
    if (image_.width_px != frame_width_px_ || image_.height_px != frame_height_px_) {
      FollowFrameSize();
    } else if (Stretched() != stretched_) {
      PlaceInWindow();
    }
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
    const int64_t start_us = HostNowUs();
    const int64_t wait_ms = timeout_us / 1000;
    SDL_Event event;
    if (wait_ms > 0 && Sdl.WaitEventTimeout(&event, static_cast<int>(wait_ms)) != 0) {
      queued = Handle(event);
      queued = TakeEvents() || queued;
      if (queued) return true;
    }
    // SDL waits in whole milliseconds; the rest of the wait is slept.
    SleepUs(timeout_us - (HostNowUs() - start_us));
    return TakeEvents();
  }

  void Close(int) override {
    const std::string text = FinalScreenText(CaptureCellView(ClockNowUs()));
    // What the last screen said stays readable in the terminal the program started from.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    // Started without a terminal (from the desktop), the window is where the user would
    // see what the run tells on standard error as it ends. A window the user closed stays
    // closed.
    std::vector<std::string> messages;
    if (isatty(STDERR_FILENO) == 0) messages = ProcessEndMessages();
    if ((ProcessEndsOnError() || !messages.empty()) && !closed_by_user_) KeepLastScreen(messages);
    // Nothing more goes to a server that is gone.
    if (!X11ConnectionLost()) Destroy();
  }

 private:
  // Where the picture goes in the window as it is now (resized, full screen or not, or a
  // picture of another size from the adapter). The 4:3 picture is first scaled by the
  // whole number, then smoothed the rest of the way, so the rows stay even: its texture
  // follows the scale and the frame's size.
  // The picture is stretched to 4:3 when the command line says so, else when the art asks
  // for the monitors of its time.
  bool Stretched() const {
    return settings_.aspect_4_3 || CurrentMonitorAspect() == MonitorAspect::kStretched;
  }

  void PlaceInWindow() {
    int width_px = 0, height_px = 0;
    if (Sdl.GetRendererOutputSize(renderer_, &width_px, &height_px) != 0) return;
    stretched_ = Stretched();
    const PicturePlace place =
        PlacePicture(frame_width_px_, frame_height_px_, stretched_, width_px, height_px);
    picture_ = {place.x_px, place.y_px, place.width_px, place.height_px};
    if (!stretched_ || !Sdl.RenderTargetSupported(renderer_)) {
      if (scaled_ != nullptr) Sdl.DestroyTexture(scaled_);
      scaled_ = nullptr;
      return;
    }
    const int scaled_width_px = frame_width_px_ * place.scale;
    const int scaled_height_px = frame_height_px_ * place.scale;
    if (scaled_ != nullptr && scaled_width_px_ == scaled_width_px &&
        scaled_height_px_ == scaled_height_px)
      return;
    if (scaled_ != nullptr) Sdl.DestroyTexture(scaled_);
    scaled_ = Sdl.CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                scaled_width_px, scaled_height_px);
    scaled_width_px_ = scaled_width_px;
    scaled_height_px_ = scaled_height_px;
    if (scaled_ != nullptr) Sdl.SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
  }

  void Draw() {
    // Black around a picture that does not fill the window.
    Sdl.SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    Sdl.RenderClear(renderer_);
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

  void ToggleFullScreen() {
    const bool full = (Sdl.GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    // The desktop's own mode: nothing changes resolution, the picture is placed as in any
    // other size of window.
    Sdl.SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  // The run has ended on an error screen, or has something to tell with no terminal to
  // tell it in: the last screen stays, as a DOS screen stays when the prompt comes back,
  // with the messages over its bottom rows, until a key or the close button (or a signal,
  // or the display going). The outputs are written by now and the sound has stopped.
  void KeepLastScreen(const std::vector<std::string>& messages) {
    // Keys typed before the end were meant for the program, not for closing its screen.
    const uint32_t ended_ms = Sdl.GetTicks();
    constexpr int kPoll_ms = 20;
    for (;;) {
      if (ProcessEndSignalCaught() || X11ConnectionLost()) return;
      CellView view = CaptureCellView(ClockNowUs());  // the cursor goes on blinking
      if (!messages.empty()) WriteEndMessages(messages, &view);
      Show(view);
      SDL_Event event;
      if (Sdl.WaitEventTimeout(&event, kPoll_ms) == 0) continue;
      do {
        if (event.type == SDL_QUIT) return;
        if (event.type == SDL_KEYDOWN && event.key.timestamp >= ended_ms && event.key.repeat == 0 &&
            !IsModifierKey(event.key.keysym.sym) &&
            WindowCommandOfKey(event.key.keysym.sym, event.key.keysym.mod) == WindowCommand::kNone)
          return;
        HandleWindowEvent(event);
      } while (Sdl.PollEvent(&event) != 0);
    }
  }

  // What the window does for itself, the program running or not: full screen, a new size,
  // a picture lost by the window system. True when the event was one of those.
  bool HandleWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN &&
        WindowCommandOfKey(event.key.keysym.sym, event.key.keysym.mod) ==
            WindowCommand::kToggleFullScreen) {
      if (event.key.repeat == 0) ToggleFullScreen();
      return true;
    }
    if (event.type != SDL_WINDOWEVENT) return false;
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) PlaceInWindow();
    // The window system lost the picture, or the window has a new size: show the last
    // frame again.
    if ((event.window.event == SDL_WINDOWEVENT_EXPOSED ||
         event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
        !image_.pixels.empty())
      Draw();
    return true;
  }

  // Takes every event that has arrived; true when a key was queued.
  bool TakeEvents() {
    bool queued = false;
    SDL_Event event;
    while (Sdl.PollEvent(&event) != 0) queued = Handle(event) || queued;
    return queued;
  }

  bool Handle(const SDL_Event& event) {
    if (HandleWindowEvent(event)) return false;
    switch (event.type) {
      case SDL_QUIT:
        // Closing the window ends the run the way the program's own end does (the music
        // fades out), at the keyboard's next wait; the window is gone at once. A wait for
        // input ends with it.
        if (window_ != nullptr) Sdl.HideWindow(window_);
        closed_by_user_ = true;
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
      case SDL_MOUSEWHEEL:
        return PushWheelKeys(event.wheel);
      default:
        return false;
    }
  }

  // The wheel scrolls as the arrow keys do: each notch away from the user is one Up key,
  // each one towards the user one Down key, into the keyboard buffer as typed keys go.
  static bool PushWheelKeys(const SDL_MouseWheelEvent& wheel) {
    int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    const Key key = {true, notches > 0 ? kScanUp : kScanDown};
    if (notches < 0) notches = -notches;
    // More than a buffer's worth would be lost anyway.
    if (notches > kKeyboardBufferKeys) notches = kKeyboardBufferKeys;
    for (int i = 0; i < notches; ++i) KeyboardPush(key);
    return notches > 0;
  }

  // The adapter's picture changed size (another cell width, more columns shown): the
  // window keeps its size and shows the new picture as any picture, at the largest whole
  // scale that fits, centred.
  void FollowFrameSize() {
    frame_width_px_ = image_.width_px;
    frame_height_px_ = image_.height_px;
    frame_.Destroy();
    if (!frame_.Create(renderer_, frame_width_px_, frame_height_px_)) return;
    PlaceInWindow();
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
  int scaled_width_px_ = 0;        // the size scaled_ was made for
  int scaled_height_px_ = 0;
  SDL_Rect picture_ = {};  // where the picture goes in the window
  int frame_width_px_ = 0;
  int frame_height_px_ = 0;
  bool stretched_ = false;  // the picture is stretched to 4:3
  FrameImage image_;
  ShownScreen shown_;
  std::vector<Key> keys_;
  bool closed_by_user_ = false;  // the close button ended the run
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
