// libSDL2, which the window (its video) and the sound device (its audio) share. It is
// loaded at the first use, not linked: SDL brings in the libraries of every video and
// sound system it supports, which costs several milliseconds at process start, so runs
// that use neither (headless, the terminal without music, --export) never load it.
#pragma once

#include <string>

// Loads SDL2 once; false with the reason when the library cannot be loaded. SDL is told to
// install no signal handlers: it would turn SIGINT and SIGTERM into its quit event, and
// how a signal ends the run is the program's own (platform/process.h).
bool SdlLoad(std::string* error);

// The address of the SDL function of that name (SDL_...), or null; SDL must be loaded.
void* SdlSymbol(const char* name);

// Sets *function to the SDL function of that name; false when the library lacks it.
template <typename Function>
bool SdlResolve(const char* name, Function* function) {
  *function = reinterpret_cast<Function>(SdlSymbol(name));
  return *function != nullptr;
}
