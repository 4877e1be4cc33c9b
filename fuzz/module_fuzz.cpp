// Fuzz target for the kit's module loaders: any bytes as a module file under each name the
// kit has a loader for, and as the music data file read from its start. Whatever a loader
// lets through goes on to libxmp; nothing may crash, and a module that loads is freed.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "music/kit.h"
#include "platform/dos/dos.h"

namespace {

const char* const kNames[] = {"F.SDM", "F.S3M", "F.MTM", "F.MOD", "F.STM",
                              "F.669", "F.ULT", "F.FAR", "F.PTM"};

std::string Root() {
  static std::string root = [] {
    char pattern[] = "/tmp/vekfuzz-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string error;
    if (!DosMountDrives(("C=" + dir).c_str(), nullptr, &error)) std::abort();
    return dir;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string root = Root();
  for (const char* name : kNames) {
    FILE* f = std::fopen((root + "/" + name).c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    KitModule* module = LoadModuleFile(std::string("C:\\") + name, true);
    FreeModule(module);
    if (module != nullptr) std::abort();  // FreeModule leaves the handle empty
  }
  DosFile file;
  if (DosOpenRead("C:\\F.MOD", file) != kDosOk) std::abort();
  KitModule* module = LoadModFromFile(file, true);
  DosClose(file);
  FreeModule(module);
  return 0;
}
