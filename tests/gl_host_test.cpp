// The window's choice of renderer before OpenGL is loaded: OpenGL is taken for a
// rasteriser on the CPU only where no GPU can be behind it.
#include "frontend/window/gl_host.h"

#include <gtest/gtest.h>

namespace {

TEST(GlHost, OpenGlRunsOnCpuOnlyWhereNoGpuCanDraw) {
  struct {
    const char* what;
    GlHost host;
    bool on_cpu;
  } kCases[] = {
      {"a GPU the process may open, on a server that lets it draw", {false, false, true, true}, false},
      {"no GPU device (a server, a container, a virtual machine)", {false, false, false, true}, true},
      {"a GPU, but an X server without direct rendering (Xvfb, VNC, ssh)",
       {false, false, true, false},
       true},
      {"software asked for in the environment", {true, false, true, true}, true},
      {"indirect rendering asked for: the X server draws on what it has",
       {false, true, false, false},
       false},
      {"software asked for wins over indirect", {true, true, true, true}, true},
  };
  for (const auto& c : kCases) EXPECT_EQ(OpenGlRunsOnCpu(c.host), c.on_cpu) << c.what;
}

}  // namespace
