// Whether OpenGL would draw on the CPU here, told before anything of it is loaded. The
// window then draws with SDL's own software renderer from the start: a GL renderer opened
// to find out would leave its libraries (tens of MB of them) mapped for the whole run.
#pragma once

#include <SDL2/SDL_video.h>

// What the host says about its OpenGL.
struct GlHost {
  bool software_asked = false;   // LIBGL_ALWAYS_SOFTWARE, or GALLIUM_DRIVER a CPU rasteriser
  bool indirect_asked = false;   // LIBGL_ALWAYS_INDIRECT: the X server draws, whatever it has
  bool gpu_device = false;       // a GPU device node the process may open
  bool server_direct = true;     // the X server lets clients draw on the GPU (DRI2, DRI3,
                                 // the proprietary driver's own GLX); true off X
};

// The answer from what the host says: true only where no GPU can be behind OpenGL.
bool OpenGlRunsOnCpu(const GlHost& host);

// What this host says, for a window on the display server SDL chose.
GlHost DescribeGlHost(SDL_Window* window);
