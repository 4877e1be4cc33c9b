// The host's sound device through SDL audio; the only place that includes it. SDL is
// loaded when the device opens (platform/sdl_library.h).
#include <SDL.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/audio/internal.h"
#include "platform/sdl_library.h"

namespace {

// The SDL functions the device uses, from the library loaded at the first open.
struct SdlAudio {
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_GetError) GetError = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_LockAudioDevice) LockAudioDevice = nullptr;
  decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice = nullptr;
};
SdlAudio sdl;

bool LoadSdlAudio(std::string* error) {
  if (sdl.UnlockAudioDevice != nullptr) return true;
  if (!SdlLoad(error)) {
    *error = "no sound device: " + *error;
    return false;
  }
  SdlAudio loaded;
  if (!SdlResolve("SDL_InitSubSystem", &loaded.InitSubSystem) ||
      !SdlResolve("SDL_QuitSubSystem", &loaded.QuitSubSystem) ||
      !SdlResolve("SDL_GetError", &loaded.GetError) ||
      !SdlResolve("SDL_OpenAudioDevice", &loaded.OpenAudioDevice) ||
      !SdlResolve("SDL_CloseAudioDevice", &loaded.CloseAudioDevice) ||
      !SdlResolve("SDL_PauseAudioDevice", &loaded.PauseAudioDevice) ||
      !SdlResolve("SDL_LockAudioDevice", &loaded.LockAudioDevice) ||
      !SdlResolve("SDL_UnlockAudioDevice", &loaded.UnlockAudioDevice)) {
    *error = "no sound device: the SDL2 library lacks its audio functions";
    return false;
  }
  sdl = loaded;
  return true;
}

SDL_AudioDeviceID device = 0;
uint32_t device_rate_hz = 0;
int64_t last_callback_us = 0;
int64_t block_us = 0;

int64_t MonotonicUs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Runs on SDL's audio thread with the device lock held.
void Callback(void*, Uint8* stream, int len) {
  int64_t start_us = MonotonicUs();
  size_t frames = static_cast<size_t>(len) / 4;
  AudioMixBlock(reinterpret_cast<int16_t*>(stream), frames, device_rate_hz, -1, 0);
  // A block asked for more than half a block after it was due has left the device
  // playing from an empty buffer.
  bool late = last_callback_us != 0 && start_us - last_callback_us > block_us * 3 / 2 + 2000;
  last_callback_us = start_us;
  AudioCountBlock(frames, MonotonicUs() - start_us, late);
}

// The sound libraries under SDL write their complaints to standard error, which may be the
// terminal the picture is on. They are kept off it while the device opens; the reason for a
// failure comes back through SDL_GetError all the same.
int SilenceStderr() {
  std::fflush(stderr);
  int saved = dup(2);
  int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) {
    dup2(null_fd, 2);
    close(null_fd);
  }
  return saved;
}

void RestoreStderr(int saved) {
  if (saved < 0) return;
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
}

bool OpenDevice(uint32_t rate_hz, SDL_AudioSpec* got, std::string* error) {
  if (!LoadSdlAudio(error)) return false;
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = std::string("no sound device: ") + sdl.GetError();
    return false;
  }
  SDL_AudioSpec want;
  std::memset(&want, 0, sizeof want);
  want.freq = static_cast<int>(rate_hz);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  // About 12 ms at 44100 Hz: short enough for the speaker's clicks to keep their place.
  want.samples = 512;
  want.callback = Callback;
  // No changes allowed: SDL converts to whatever the device wants, so the stream keeps the
  // rate and layout the mixer writes.
  device = sdl.OpenAudioDevice(nullptr, 0, &want, got, 0);
  if (device == 0) {
    *error = std::string("no sound device: ") + sdl.GetError();
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

bool AudioDeviceOpen(uint32_t rate_hz, uint32_t* got_rate_hz, size_t* block_frames,
                     std::string* error) {
  SDL_AudioSpec got;
  int saved = SilenceStderr();
  bool opened = OpenDevice(rate_hz, &got, error);
  RestoreStderr(saved);
  if (!opened) return false;
  device_rate_hz = rate_hz;
  *got_rate_hz = rate_hz;
  *block_frames = got.samples;
  block_us = static_cast<int64_t>(got.samples) * 1000000 / rate_hz;
  last_callback_us = 0;
  sdl.PauseAudioDevice(device, 0);
  return true;
}

void AudioDeviceClose() {
  if (device == 0) return;
  sdl.CloseAudioDevice(device);
  device = 0;
  sdl.QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDeviceLock() {
  if (device != 0) sdl.LockAudioDevice(device);
}

void AudioDeviceUnlock() {
  if (device != 0) sdl.UnlockAudioDevice(device);
}
