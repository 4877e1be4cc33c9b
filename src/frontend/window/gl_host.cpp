#include "frontend/window/gl_host.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/window/x11_connection.h"

namespace {

bool EnvironmentTrue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0 &&
         std::strcmp(value, "false") != 0;
}

bool CpuGalliumDriver() {
  const char* driver = std::getenv("GALLIUM_DRIVER");
  return driver != nullptr &&
         (std::strcmp(driver, "llvmpipe") == 0 || std::strcmp(driver, "softpipe") == 0);
}

bool MayOpen(const std::string& path) {
  return access(path.c_str(), R_OK | W_OK) == 0;
}

// Every GPU driver's OpenGL goes through a device node: the DRM render and card nodes
// (Mesa's drivers), the proprietary driver's control node, or the GPU of a Windows host
// (WSL). Without one the process may open, OpenGL can only be a rasteriser on the CPU.
bool GpuDevice() {
  if (MayOpen("/dev/nvidiactl") || MayOpen("/dev/dxg")) return true;
  DIR* dri = opendir("/dev/dri");
  if (dri == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(dri)) {
    const char* name = entry->d_name;
    if ((std::strncmp(name, "renderD", 7) == 0 || std::strncmp(name, "card", 4) == 0) &&
        MayOpen(std::string("/dev/dri/") + name)) {
      found = true;
      break;
    }
  }
  closedir(dri);
  return found;
}

}  // namespace

bool OpenGlRunsOnCpu(const GlHost& host) {
  if (host.software_asked) return true;
  // Drawn by the X server: on whatever the server has.
  if (host.indirect_asked) return false;
  return !host.gpu_device || !host.server_direct;
}

GlHost DescribeGlHost(SDL_Window* window) {
  GlHost host;
  host.software_asked = EnvironmentTrue("LIBGL_ALWAYS_SOFTWARE") || CpuGalliumDriver();
  host.indirect_asked = EnvironmentTrue("LIBGL_ALWAYS_INDIRECT");
  host.gpu_device = GpuDevice();
  host.server_direct = X11ServerLetsClientsDrawOnGpu(window);
  return host;
}
