#include "platform/sdl_library.h"

#include <dlfcn.h>

namespace {

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";
// SDL_HINT_NO_SIGNAL_HANDLERS, as SDL's hints header names it.
constexpr const char* kNoSignalHandlersHint = "SDL_NO_SIGNAL_HANDLERS";

void* library = nullptr;

}  // namespace

bool SdlLoad(std::string* error) {
  if (library != nullptr) return true;
  void* loaded = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (loaded == nullptr) {
    *error = std::string("cannot load SDL2: ") + dlerror();
    return false;
  }
  // Before any part of SDL starts: its event loop installs the handlers when it starts.
  using SetHint = int (*)(const char* name, const char* value);
  auto set_hint = reinterpret_cast<SetHint>(dlsym(loaded, "SDL_SetHint"));
  if (set_hint == nullptr) {
    *error = std::string(kSdlLibrary) + " lacks SDL_SetHint";
    dlclose(loaded);
    return false;
  }
  set_hint(kNoSignalHandlersHint, "1");
  library = loaded;
  return true;
}

void* SdlSymbol(const char* name) {
  return library != nullptr ? dlsym(library, name) : nullptr;
}
