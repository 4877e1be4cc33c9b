// The window's connection to the X server. When it breaks (the server stopped, the
// session ended), Xlib ends the process on the spot by default, with exit code 1 and
// every output of the run unfinished. Caught, a broken connection ends the run as a
// hang-up ends a terminal run instead: exit code 129, through the program's own end.
#pragma once

#include <SDL2/SDL_video.h>

// Before SDL's video starts: when a display is named for X (DISPLAY), a broken connection
// ends the run from inside the Xlib call that found it, through the end hooks (the window
// is not open yet).
void CatchX11ConnectionLoss();
// Once the window is open: a broken connection is latched instead and the run ends at the
// keyboard's next wait (libX11 1.7 and later; an older one keeps the catch above).
void WatchX11Connection(SDL_Window* window);
// True once the connection has broken: nothing may be sent to the server any more.
bool X11ConnectionLost();
// Whether the X server of the window lets its clients draw with OpenGL on the GPU: it
// offers DRI3 or DRI2 (Mesa's drivers) or the proprietary driver's GLX. Without any, OpenGL
// on X draws on the CPU (Xvfb, a VNC server, a display forwarded over ssh). True when the
// window is not on X or the server cannot be asked.
bool X11ServerLetsClientsDrawOnGpu(SDL_Window* window);
