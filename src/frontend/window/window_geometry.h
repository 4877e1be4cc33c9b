// The size of the window around the VGA picture, and where the picture goes in it: a
// whole-number scale of the frame, with the height stretched to 4:3 on request, as a
// monitor of the time showed 720 x 400, centred in a window of any other size.
#pragma once

struct WindowGeometry {
  int scale = 1;     // whole-number magnification of the frame
  int width_px = 0;  // the picture as shown in the window
  int height_px = 0;
};

// requested_scale 0 picks the largest scale at which the picture fits the usable desktop
// area (at least 1); a given scale is taken when it fits there, else the largest that
// does. Where not even scale 1 fits, the window takes what the area allows, the picture
// shrunk into it with its shape kept. An unknown area (0 x 0) takes every scale as it is.
WindowGeometry ChooseWindowGeometry(int frame_width_px, int frame_height_px, int requested_scale,
                                    bool aspect_4_3, int usable_width_px, int usable_height_px);

// The picture's place in a window of that size (its drawable pixels).
struct PicturePlace {
  int scale = 1;  // whole-number magnification of the frame before any 4:3 stretch
  int x_px = 0;
  int y_px = 0;
  int width_px = 0;
  int height_px = 0;
};

// The picture at the largest whole-number scale that fits the window, centred; in a window
// smaller than the picture at scale 1, shrunk into it with its shape kept.
PicturePlace PlacePicture(int frame_width_px, int frame_height_px, bool aspect_4_3,
                          int window_width_px, int window_height_px);
