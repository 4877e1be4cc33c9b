#include "frontend/window/x11_connection.h"

// Xlib's names (Display among them) stay in this file: they would clash with the
// platform's.
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "platform/process.h"
#include "platform/sdl_library.h"

namespace {

constexpr int kExitHangUp = 128 + SIGHUP;

bool lost = false;
decltype(&XSetIOErrorHandler) set_handler = nullptr;
decltype(&XSetIOErrorExitHandler) set_exit_handler = nullptr;  // libX11 1.7 and later
decltype(&XQueryExtension) query_extension = nullptr;

void NoteLost() {
  if (!lost) std::fputs("vekview: the connection to the display server was lost\n", stderr);
  lost = true;
}

// Xlib ends the process when this returns (unless the display has the exit handler
// below): the run ends here, through its end hooks, which send nothing more to the server.
int EndOnConnectionBroken(Display*) {
  NoteLost();
  EndProcess(kExitHangUp);
}

// Returning lets the Xlib call that found the connection broken fail: the display is
// marked dead, so the calls after it return at once.
int LatchConnectionBroken(Display*) {
  NoteLost();
  ProcessRequestEndAtOnce(kExitHangUp);
  return 0;
}

void KeepRunning(Display*, void*) {}

// libX11, the one SDL's X driver loads too; false when it cannot be loaded.
bool LoadX11() {
  if (set_handler != nullptr) return true;
  // Kept loaded: the handlers live in it.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr) return false;
  set_handler = reinterpret_cast<decltype(set_handler)>(dlsym(x11, "XSetIOErrorHandler"));
  set_exit_handler =
      reinterpret_cast<decltype(set_exit_handler)>(dlsym(x11, "XSetIOErrorExitHandler"));
  query_extension = reinterpret_cast<decltype(query_extension)>(dlsym(x11, "XQueryExtension"));
  return set_handler != nullptr;
}

// The window's X display, or null when it is not on X.
Display* X11DisplayOf(SDL_Window* window) {
  decltype(&SDL_GetWindowWMInfo) get_info = nullptr;
  if (!SdlResolve("SDL_GetWindowWMInfo", &get_info)) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (get_info(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

}  // namespace

void CatchX11ConnectionLoss() {
  const char* x_display = std::getenv("DISPLAY");
  if (x_display != nullptr && *x_display != '\0' && LoadX11()) set_handler(EndOnConnectionBroken);
}

void WatchX11Connection(SDL_Window* window) {
  if (set_handler == nullptr || set_exit_handler == nullptr) return;
  Display* display = X11DisplayOf(window);
  if (display == nullptr) return;
  set_exit_handler(display, KeepRunning, nullptr);
  set_handler(LatchConnectionBroken);
}

bool X11ServerLetsClientsDrawOnGpu(SDL_Window* window) {
  if (!LoadX11() || query_extension == nullptr) return true;
  Display* display = X11DisplayOf(window);
  if (display == nullptr) return true;
  for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (query_extension(display, name, &opcode, &event, &error)) return true;
  }
  return false;
}

bool X11ConnectionLost() {
  return lost;
}
