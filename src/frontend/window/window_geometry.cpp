#include "frontend/window/window_geometry.h"

#include <cstdint>

namespace {

WindowGeometry AtScale(int frame_width_px, int frame_height_px, int scale, bool aspect_4_3) {
  WindowGeometry geometry;
  geometry.scale = scale;
  geometry.width_px = frame_width_px * scale;
  geometry.height_px = aspect_4_3 ? (geometry.width_px * 3 + 2) / 4 : frame_height_px * scale;
  return geometry;
}

bool Fits(const WindowGeometry& geometry, int width_px, int height_px) {
  return geometry.width_px <= width_px && geometry.height_px <= height_px;
}

// The largest whole-number scale that fits the area, scale 1 when none does.
WindowGeometry LargestThatFits(int frame_width_px, int frame_height_px, bool aspect_4_3,
                               int width_px, int height_px) {
  int scale = 1;
  while (Fits(AtScale(frame_width_px, frame_height_px, scale + 1, aspect_4_3), width_px, height_px))
    ++scale;
  return AtScale(frame_width_px, frame_height_px, scale, aspect_4_3);
}

// The picture shrunk into the area, its width to height kept (to the pixel, rounded down).
WindowGeometry ShrunkInto(const WindowGeometry& picture, int width_px, int height_px) {
  WindowGeometry shrunk = picture;
  const int64_t w = picture.width_px, h = picture.height_px;
  if (width_px * h <= height_px * w) {
    shrunk.width_px = width_px;
    shrunk.height_px = static_cast<int>(width_px * h / w);
  } else {
    shrunk.height_px = height_px;
    shrunk.width_px = static_cast<int>(height_px * w / h);
  }
  return shrunk;
}

}  // namespace

WindowGeometry ChooseWindowGeometry(int frame_width_px, int frame_height_px, int requested_scale,
                                    bool aspect_4_3, int usable_width_px, int usable_height_px) {
  const bool area_known = usable_width_px > 0 && usable_height_px > 0;
  if (requested_scale > 0) {
    const WindowGeometry asked =
        AtScale(frame_width_px, frame_height_px, requested_scale, aspect_4_3);
    if (!area_known || Fits(asked, usable_width_px, usable_height_px)) return asked;
  }
  if (!area_known) return AtScale(frame_width_px, frame_height_px, 1, aspect_4_3);
  const WindowGeometry largest = LargestThatFits(frame_width_px, frame_height_px, aspect_4_3,
                                                 usable_width_px, usable_height_px);
  if (Fits(largest, usable_width_px, usable_height_px)) return largest;
  return ShrunkInto(largest, usable_width_px, usable_height_px);
}

PicturePlace PlacePicture(int frame_width_px, int frame_height_px, bool aspect_4_3,
                          int window_width_px, int window_height_px) {
  WindowGeometry picture = LargestThatFits(frame_width_px, frame_height_px, aspect_4_3,
                                           window_width_px, window_height_px);
  if (!Fits(picture, window_width_px, window_height_px) && window_width_px > 0 &&
      window_height_px > 0)
    picture = ShrunkInto(picture, window_width_px, window_height_px);
  PicturePlace place;
  place.scale = picture.scale;
  place.width_px = picture.width_px;
  place.height_px = picture.height_px;
  place.x_px = (window_width_px - picture.width_px) / 2;
  place.y_px = (window_height_px - picture.height_px) / 2;
  return place;
}
