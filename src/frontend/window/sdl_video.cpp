#include "frontend/window/sdl_video.h"

#include "platform/sdl_library.h"

SdlLibrary Sdl;

bool LoadSdl(std::string* error) {
  static bool loaded = false;
  if (loaded) return true;
  if (!SdlLoad(error)) return false;
  SdlLibrary functions;
#define VEK_SDL_RESOLVE(name)                       \
  if (!SdlResolve("SDL_" #name, &functions.name)) { \
    *error = "the SDL2 library lacks SDL_" #name;   \
    return false;                                   \
  }
  VEK_SDL_FUNCTIONS(VEK_SDL_RESOLVE)
#undef VEK_SDL_RESOLVE
  Sdl = functions;
  loaded = true;
  return true;
}
