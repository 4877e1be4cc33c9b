#include "export/export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "browser/viewer.h"
#include "export/page_picture.h"
#include "platform/clock.h"
#include "platform/exit_codes.h"
#include "platform/machine.h"
#include "platform/short_string.h"
#include "screen/ansi.h"
#include "screen/display_helpers.h"

namespace {

int Refuse(const std::string& reason) {
  std::fprintf(stderr, "vekview: %s\n", PrintableText(reason).c_str());
  return kExitUsage;
}

}  // namespace

int ExportArt(const ExportRequest& request) {
  struct stat st = {};
  errno = 0;
  const bool readable = stat(request.art_host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                        access(request.art_host_path.c_str(), R_OK) == 0;
  if (!readable)
    return Refuse("cannot read the art file '" + request.art_host_path +
                  "': " + (errno != 0 ? std::strerror(errno) : "not a regular file"));
  // A host name the DOS view splits into several words names no one file.
  if (request.dos_words.size() != 1)
    return Refuse("--export needs exactly one art file on the command line");
  ClockUseVirtual(true);
  PowerOn(3);
  AnsiInit();
  ClearTextPage();
  const int32_t row_count = RenderArtFile(request.dos_words.front());
  std::string error;
  if (!WritePagePng(request.png_path, row_count, request.cell_width_px, &error))
    return Refuse(error);
  return kExitNormal;
}
