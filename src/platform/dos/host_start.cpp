// The DOS view set up from the host the program was started on.
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/dos/dos.h"
#include "platform/short_string.h"

namespace {

std::string HostWorkingDir() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string("/");
}

// The running program's own file as the DOS view sees it: its full DOS path (empty when
// it lies on no drive) and its DOS name, which the search path is searched for.
void SetProgramFile(const char* invoked_as) {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  const std::string host = n > 0 ? std::string(buf, static_cast<size_t>(n))
                                 : std::string(invoked_as != nullptr ? invoked_as : "");
  const std::string dos = host.empty() ? std::string() : DosPathFromHost(host);
  DosSetProgramPath(dos);
  if (!dos.empty()) {
    DosSetProgramName(dos.substr(dos.find_last_of('\\') + 1));
  } else {
    const std::string base = host.substr(host.find_last_of('/') + 1);
    DosSetProgramName(DosUpperCase((base.empty() ? std::string("vekview") : base).substr(0, 8)));
  }
}

}  // namespace

bool DosStartFromHost(const char* drive_map, const char* home, const char* invoked_as,
                      const char* const* host_environment, std::string* error) {
  if (!DosMountDrives(drive_map, home, error)) return false;
  if (drive_map != nullptr && *drive_map != '\0') {
    for (int drive = 1; drive <= 26; ++drive) {
      const std::string host = DosDriveHostDir(drive);
      if (!host.empty() && DosDiskSize(drive) < 0)
        std::fprintf(stderr, "vekview: VEKVIEW_DRIVES: %c=%s: no such directory\n",
                     static_cast<char>('A' + drive - 1), PrintableText(host).c_str());
    }
  }
  DosStartIn(HostWorkingDir());
  SetProgramFile(invoked_as);
  DosSetEnvFromHost(host_environment);
  return true;
}
