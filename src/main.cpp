// vekview: the program entry. Sets up the platform and the front end, prepares the
// modules that prepare themselves, then runs the main sequence.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/headless/headless.h"
#include "frontend/options.h"
#include "frontend/terminal/terminal.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "platform/frame_log.h"
#include "platform/text_page.h"
#include "platform/vga.h"
#include "screen/ansi.h"
#include "screen/display_helpers.h"
#include "shell/main_sequence.h"

namespace {

[[noreturn]] void Fail(const std::string& reason) {
  std::fprintf(stderr, "vekview: %s\nTry 'vekview --help' for more information.\n", reason.c_str());
  std::exit(2);
}

std::string HostWorkingDir() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string("/");
}

// The DOS form of the running program's own file name, as the search path finds it.
std::string ProgramDosName(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string host = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0);
  std::string dos = DosPathFromHost(host);
  if (!dos.empty()) return dos.substr(dos.find_last_of('\\') + 1);
  std::string base = host.substr(host.find_last_of('/') + 1);
  return DosUpperCase(base.substr(0, 8));
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool HostExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool HostIsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Host paths typed on the command line become the DOS paths that name the same file, so
// long and mixed-case names open; anything else (a DOS path, a mask) stays as typed.
// False for a host path that no drive reaches.
bool TranslateWord(const std::string& word, std::string* translated) {
  *translated = word;
  std::string dir = word;
  std::string mask;
  size_t slash = word.find_last_of('/');
  if (!HostExists(word)) {
    if (slash == std::string::npos || !HasWildcard(word.substr(slash + 1))) return true;
    dir = slash == 0 ? std::string("/") : word.substr(0, slash);
    mask = word.substr(slash + 1);
    if (!HostExists(dir)) return true;
  }
  std::string dos = DosPathFromHost(dir);
  if (dos.empty()) return false;
  // A directory is browsed with every file in it listed.
  if (HostIsDirectory(dir) && dos.back() != '\\') dos += '\\';
  *translated = dos + mask;
  return true;
}

// DOS separates the words of a command line by blanks and control characters.
void SplitWords(const std::string& text, std::vector<std::string>* words) {
  std::string word;
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) <= ' ') {
      if (!word.empty()) words->push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words->push_back(word);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) Fail(error);
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("vekview %s\n", VEK_VERSION);
    return 0;
  }

  if (!DosMountDrives(std::getenv("VEKVIEW_DRIVES"), std::getenv("HOME"), &error))
    Fail("VEKVIEW_DRIVES: " + error);
  DosStartIn(HostWorkingDir());
  DosSetProgramName(ProgramDosName(argv[0]));
  DosSetEnvFromHost(environ);
  std::vector<std::string> words;
  for (const std::string& word : options.words) {
    std::string translated;
    if (!TranslateWord(word, &translated))
      Fail("'" + word + "' lies outside every drive; map a drive to it with VEKVIEW_DRIVES");
    SplitWords(translated, &words);
  }
  DosSetCommandLine(words);

  std::string display_kind = options.display;
  if (display_kind == "window") Fail("this build has no window front end; use --display=terminal");
  if (display_kind == "auto") display_kind = options.headless_options ? "headless" : "terminal";
  if (display_kind == "terminal" && options.headless_options)
    Fail("--keys, --dump and --video-mode belong to --display=headless");
  if (display_kind == "terminal" && options.clock == "virtual")
    Fail("the terminal runs on the real clock; --clock=virtual needs --display=headless");
  // Before the terminal switches screens, so that the reason stays readable.
  if (!options.frames.empty() && !FrameLogOpen(options.frames))
    Fail("cannot write the frame log " + options.frames);
  Display* display = display_kind == "terminal"
                         ? CreateTerminalDisplay(options.colors)
                         : CreateHeadlessDisplay(options.keys, options.dump, &error);
  if (display == nullptr) Fail(error);
  bool virtual_clock = options.clock.empty() ? display_kind == "headless" : options.clock == "virtual";
  ClockUseVirtual(virtual_clock);

  // The screen as the program finds it: the text mode with a blank page.
  VgaResetRegisters();
  for (uint32_t offset = 0; offset < kDisplayMemoryBytes; offset += 2) PokeCell(offset, 0x20, 0x07);
  if (display_kind == "headless") Vga.video_mode = static_cast<uint8_t>(options.video_mode);
  SetDisplay(display);

  CheckDisplayMode();
  AnsiInit();
  RunMainSequence();
}
