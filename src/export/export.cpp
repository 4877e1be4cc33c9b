#include "export/export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "browser/art_file.h"
#include "browser/viewer.h"
#include "export/batch.h"
#include "export/page_picture.h"
#include "export/page_text.h"
#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "platform/exit_codes.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/short_string.h"
#include "screen/ansi.h"
#include "screen/display_helpers.h"
#include "settings/extensions.h"

namespace {

std::string BaseName(const std::string& host_path) {
  std::string path = host_path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// --cat: each file's text on standard output in the colours the terminal front end would
// choose here (the same rule, from --colors and the environment). Output that is no
// terminal gets the same text: it is most often on its way to one (less -R, a file
// cat later shows); --export=FILE.txt is the form without colours.
int CatArt(const Options& options) {
  ExportRequest request;
  request.out_path = "-";
  request.look.format = ExportFormat::kUtf8Ansi;
  request.look.color_mode =
      ChooseColorMode(options.colors, std::getenv("COLORTERM"), std::getenv("TERM"));
  int exit_code = kExitNormal;
  for (const std::string& art : options.words) {
    request.art_host_path = art;
    std::string error;
    if (ExportArt(request, &error)) continue;
    std::fflush(stdout);
    std::fprintf(stderr, "vekview: %s\n", PrintableText(error).c_str());
    exit_code = kExitUsage;
  }
  return exit_code;
}

}  // namespace

bool ExportArt(const ExportRequest& request, std::string* error) {
  const std::string& art = request.art_host_path;
  struct stat st = {};
  errno = 0;
  bool pack_dir = false;
  const bool readable =
      (stat(art.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(art.c_str(), R_OK) == 0 &&
       !DosPackHostPath(art, &pack_dir)) ||
      (DosPackHostPath(art, &pack_dir) && !pack_dir);
  if (!readable) {
    *error = "cannot read the art file '" + art +
             "': " + (errno != 0 ? std::strerror(errno) : "not a regular file");
    return false;
  }
  // A fresh machine for every picture, so nothing of one art file shows in the next.
  ClockUseVirtual(true);
  MachineSetup machine;
  machine.text_cell_width_px = request.look.cell_width_px;
  machine.extended = ExtensionsWantExtendedAdapter();
  PowerOn(machine);
  AnsiInit();
  ClearTextPage();
  int dos_error = 0;
  const int32_t row_count = RenderArtHostFile(art, &dos_error);
  if (dos_error != 0) {
    *error = "cannot read the art file '" + art + "' (DOS error " + std::to_string(dos_error) + ")";
    return false;
  }
  // What the reading had to say about the file (a width the adapter cannot hold, a cut).
  ProcessTellNotes();
  const ExportLook& look = request.look;
  if (look.format == ExportFormat::kPng) {
    if (look.thumbnail_px > 0)
      return WritePageThumbnail(request.out_path, row_count, look.thumbnail_px, error);
    return WritePagePng(request.out_path, row_count, look.scale, error);
  }
  PageTextSetup text;
  text.format = look.format;
  text.color_mode = look.color_mode;
  text.title = BaseName(art);
  if (look.format == ExportFormat::kAnsi) text.sauce = ReadArtHostFile(art).sauce;
  return WritePageText(request.out_path, row_count, text, error);
}

std::string ExportFileName(const std::string& art_host_path, ExportFormat format) {
  return BaseName(art_host_path) + ExportFormatExtension(format);
}

int RunExport(const Options& options) {
  if (options.cat) return CatArt(options);
  ExportLook look;
  look.format = options.export_format;
  if (!options.export_to_dir) ExportFormatOfPath(options.export_path, &look.format);
  look.cell_width_px = options.cell_width_px;
  look.scale = options.scale > 0 ? options.scale : 1;
  look.thumbnail_px = options.thumbnail_px;
  // A file keeps the same colours wherever it is shown: 24-bit unless asked otherwise.
  look.color_mode = options.colors == ColorChoice::kAuto
                        ? ColorMode::kTrueColor
                        : ChooseColorMode(options.colors, nullptr, nullptr);
  if (options.export_to_dir) {
    BatchRequest batch;
    batch.art_host_paths = options.words;
    batch.out_dir = options.export_path;
    batch.look = look;
    batch.jobs = options.jobs;
    return ExportBatch(batch);
  }
  ExportRequest request;
  request.art_host_path = options.words.front();
  request.out_path = options.export_path;
  request.look = look;
  std::string error;
  if (ExportArt(request, &error)) return kExitNormal;
  std::fprintf(stderr, "vekview: %s\n", PrintableText(error).c_str());
  return kExitUsage;
}
