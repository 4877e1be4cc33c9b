// Fuzz target for the drive map of VEKVIEW_DRIVES: any bytes as the map, then as a host
// path to translate. A refused map must say why and leave the mapping as it was; an
// accepted one maps only absolute directories; a translated path is a DOS path on a drive.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  const std::string map = input.substr(0, split);
  const std::string host_path = split == std::string::npos ? "/" : input.substr(split + 1);
  if (map.find('\0') != std::string::npos) return 0;  // an environment value holds no NUL

  std::string error;
  if (!DosMountDrives("C=/tmp", nullptr, &error)) std::abort();
  if (DosMountDrives(map.c_str(), "/root", &error)) {
    for (int drive = 1; drive <= 26; ++drive)
      if (DosDiskSize(drive) < -1) std::abort();
  } else {
    if (error.empty()) std::abort();
    if (DosDiskSize(3) < 0) std::abort();  // C: = /tmp still mapped
  }
  if (host_path.find('\0') == std::string::npos) {
    const std::string dos = DosPathFromHost(host_path);
    if (!dos.empty() && (dos.size() < 3 || dos[1] != ':' || dos[2] != '\\')) std::abort();
  }
  return 0;
}
