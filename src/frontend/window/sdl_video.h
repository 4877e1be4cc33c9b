// The SDL functions the window uses, from the SDL library the platform loads when a window
// is wanted (platform/sdl_library.h).
#pragma once

#include <SDL2/SDL.h>

#include <string>

// clang-format off
#define VEK_SDL_FUNCTIONS(X)                                                                 \
  X(InitSubSystem) X(QuitSubSystem) X(Quit) X(GetError) X(GetCurrentVideoDriver)             \
  X(GetDisplayUsableBounds) X(SetHint) X(GetHint) X(CreateWindow) X(DestroyWindow)           \
  X(ShowWindow) X(HideWindow) X(CreateRenderer) X(DestroyRenderer) X(GetRendererInfo)        \
  X(GL_GetProcAddress) X(CreateTexture) X(DestroyTexture) X(LockTexture) X(UnlockTexture)    \
  X(SetTextureScaleMode) X(RenderTargetSupported) X(SetRenderTarget) X(RenderCopy)           \
  X(RenderPresent) X(PollEvent) X(WaitEventTimeout) X(StartTextInput) X(GetTicks)            \
  X(SetWindowFullscreen) X(GetWindowFlags) X(SetWindowMinimumSize) X(GetRendererOutputSize)  \
  X(SetRenderDrawColor) X(RenderClear)
// clang-format on

struct SdlLibrary {
#define VEK_SDL_MEMBER(name) decltype(&SDL_##name) name = nullptr;
  VEK_SDL_FUNCTIONS(VEK_SDL_MEMBER)
#undef VEK_SDL_MEMBER
};

extern SdlLibrary Sdl;

// Loads SDL2 (once) and takes the window's functions from it; false with the reason when
// the library or one of its functions is missing.
bool LoadSdl(std::string* error);
