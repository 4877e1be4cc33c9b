// Fuzz target for the settings reader: any bytes as the settings file, looked up with
// every section and key the program reads. The value must never be longer than asked for
// and must hold no blank; the file must be read without error.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"
#include "settings/settings.h"

namespace {

struct Lookup {
  const char* section;
  const char* key;
  uint8_t max_length;
};

constexpr Lookup kLookups[] = {
    {"SOUND", "SOUNDCARD", 1},      {"SOUND", "BASEADDRESS", 3}, {"SOUND", "RATE", 5},
    {"SOUND", "MODULEUSE", 13},     {"STARTUP", "PATHDEFAULT", 20},
    {"STARTUP", "UPLOADPATH", 255}, {"SCROLLVIEW", "TOPSOUND", 4},
};

char root_dir[] = "/tmp/vekfuzz-XXXXXX";

// The directory goes when the run ends, so replaying the corpus in every test run leaves
// nothing behind.
void RemoveRoot() {
  unlink((std::string(root_dir) + "/VEKVIEW.INI").c_str());
  rmdir(root_dir);
}

std::string Root() {
  static std::string root = [] {
    if (mkdtemp(root_dir) == nullptr) std::abort();
    std::atexit(RemoveRoot);
    std::string error;
    if (!DosMountDrives((std::string("C=") + root_dir).c_str(), nullptr, &error)) std::abort();
    return std::string(root_dir);
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string host = Root() + "/VEKVIEW.INI";
  FILE* f = std::fopen(host.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (const Lookup& lookup : kLookups) {
    int error = -1;
    std::string value =
        LookupSetting("C:\\VEKVIEW.INI", lookup.section, lookup.key, lookup.max_length, &error);
    if (error != kDosOk) std::abort();
    if (value.size() > lookup.max_length) std::abort();
    if (value.find(' ') != std::string::npos) std::abort();
    TextToNumber(value);
  }
  return 0;
}
