#include "frontend/window/frame_texture.h"

#include <cstddef>
#include <cstdint>

#include "frontend/window/sdl_video.h"

bool FrameTexture::Create(SDL_Renderer* renderer, int width_px, int height_px) {
  Destroy();
  texture_ = Sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               width_px, height_px);
  width_px_ = width_px;
  height_px_ = height_px;
  return texture_ != nullptr;
}

bool FrameTexture::Upload(const FrameImage& image) {
  if (texture_ == nullptr || image.width_px != width_px_ || image.height_px != height_px_)
    return false;
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = 0xFF000000u | static_cast<uint32_t>(image.palette_rgb[i][0]) << 16 |
                 static_cast<uint32_t>(image.palette_rgb[i][1]) << 8 | image.palette_rgb[i][2];
  void* pixels = nullptr;
  int pitch = 0;
  if (Sdl.LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
  for (int y = 0; y < height_px_; ++y) {
    const uint8_t* in =
        image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width_px_);
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                            static_cast<std::ptrdiff_t>(y) * pitch);
    for (int x = 0; x < width_px_; ++x) out[x] = colours[in[x] & 0x0F];
  }
  Sdl.UnlockTexture(texture_);
  return true;
}

void FrameTexture::Destroy() {
  if (texture_ != nullptr) Sdl.DestroyTexture(texture_);
  texture_ = nullptr;
}
