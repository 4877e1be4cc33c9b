// vekview: the program entry. Chooses the front end, switches the PC on, prepares the
// modules that prepare themselves, then runs the main sequence.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "browser/viewer.h"
#include "frontend/command_line.h"
#include "frontend/dump.h"
#include "frontend/frame_log.h"
#include "frontend/headless/headless.h"
#include "frontend/options.h"
#include "frontend/page_export.h"
#include "frontend/terminal/terminal.h"
#include "frontend/window/window.h"
#include "music/kit.h"
#include "music/music.h"
#include "platform/audio/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos/dos.h"
#include "platform/exit_codes.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/short_string.h"
#include "platform/speaker.h"
#include "screen/ansi.h"
#include "screen/display_helpers.h"
#include "settings/settings_state.h"
#include "shell/main_sequence.h"

namespace {

[[noreturn]] void Fail(const std::string& reason) {
  std::fprintf(stderr, "vekview: %s\nTry 'vekview --help' for more information.\n",
               PrintableText(reason).c_str());
  std::exit(kExitUsage);
}

std::string HostWorkingDir() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string("/");
}

// The running program's own file as the DOS view sees it: its full DOS path (empty when
// it lies on no drive) and its DOS name, which the search path is searched for.
void SetProgramFile(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string host = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0);
  std::string dos = DosPathFromHost(host);
  DosSetProgramPath(dos);
  if (!dos.empty()) {
    DosSetProgramName(dos.substr(dos.find_last_of('\\') + 1));
  } else {
    std::string base = host.substr(host.find_last_of('/') + 1);
    DosSetProgramName(DosUpperCase(base.substr(0, 8)));
  }
}

// A settings file saved with LF line ends reads as one line, so every setting comes back
// empty. Said on standard error while the terminal still shows it; the run goes on.
void WarnOfLfSettingsFile() {
  if (!LocateProgramDir() || !SettingsFileLacksCr(SettingsFile())) return;
  int error = 0;
  std::string name = DosHostPath(SettingsFile(), &error);
  if (name.empty()) name = SettingsFile();
  std::fprintf(stderr,
               "vekview: warning: %s has no CR: its lines must end in CR LF, or the settings "
               "reader sees it as one line and every setting reads as empty\n",
               name.c_str());
}

// --export: the art file rendered into the text page through the viewer's own reading,
// then the page's rows as one picture. No screen is opened and the music stays off.
int ExportArt(const Options& options, const std::vector<std::string>& words) {
  std::string error;
  if (!CheckExportOptions(options, &error)) Fail(error);
  const std::string& host_path = options.words.front();
  struct stat st = {};
  errno = 0;
  const bool readable = stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                        access(host_path.c_str(), R_OK) == 0;
  if (!readable)
    Fail("cannot read the art file '" + host_path +
         "': " + (errno != 0 ? std::strerror(errno) : "not a regular file"));
  if (words.size() != 1) Fail("--export needs exactly one art file on the command line");
  ClockUseVirtual(true);
  PowerOn(3);
  AnsiInit();
  ClearTextPage();
  const int32_t row_count = RenderArtFile(words.front());
  if (!WritePagePng(options.export_png, row_count, options.cell_width_px, &error)) {
    std::fprintf(stderr, "vekview: %s\n", PrintableText(error).c_str());
    return kExitUsage;
  }
  return kExitNormal;
}

// A request from outside to end the run (the window closed) ends it as the program's own
// end does: the music fades out and stops first.
void EndAsTheProgramDoes(int) {
  if (Music.SoundCard != kNoSoundCard) StopMusic();
}

// The audio output the options ask for, before the screen opens so that what goes wrong
// can still be read.
void ChooseSound(const Options& options) {
  std::string error;
  if (options.seed_given) MusicUseSeed(options.seed);
  if (options.sound == SoundChoice::kNone) {
    Music.SoundOff = true;
    SpeakerAllowDevice(false);
  }
  if (!options.audio_out.empty()) {
    AudioUseCapture(options.audio_out);
    if (!AudioOpen(kSpeakerRate_hz, &error)) Fail(error);
  } else if (options.sound == SoundChoice::kTry && !AudioOpen(kSpeakerRate_hz, &error)) {
    std::fprintf(stderr, "vekview: %s; going on without music\n", error.c_str());
    Music.SoundOff = true;
    SpeakerAllowDevice(false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) Fail(error);
  if (options.help || options.version) {
    if (options.help) {
      std::fputs(UsageText(), stdout);
    } else {
      std::printf("vekview %s\n", VEK_VERSION);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "vekview: cannot write to standard output: %s\n", std::strerror(errno));
      return kExitUsage;
    }
    return kExitNormal;
  }

  if (!DosMountDrives(std::getenv("VEKVIEW_DRIVES"), std::getenv("HOME"), &error))
    Fail("VEKVIEW_DRIVES: " + error);
  // A letter whose directory is missing reads as a drive without its disk; say so now,
  // before a path on it is refused for lying outside every drive.
  if (const char* map = std::getenv("VEKVIEW_DRIVES"); map != nullptr && *map != '\0') {
    for (int drive = 1; drive <= 26; ++drive) {
      const std::string host = DosDriveHostDir(drive);
      if (!host.empty() && DosDiskSize(drive) < 0)
        std::fprintf(stderr, "vekview: VEKVIEW_DRIVES: %c=%s: no such directory\n",
                     static_cast<char>('A' + drive - 1), PrintableText(host).c_str());
    }
  }
  DosStartIn(HostWorkingDir());
  SetProgramFile(argv[0]);
  DosSetEnvFromHost(environ);
  std::vector<std::string> words;
  for (const std::string& word : options.words) {
    std::string translated;
    std::string why_not;
    if (!TranslateWord(word, &translated, &why_not)) {
      if (why_not == "lies outside every drive")
        why_not += "; map a drive to it with VEKVIEW_DRIVES";
      Fail("'" + word + "' " + why_not);
    }
    SplitWords(translated, &words);
  }
  DosSetCommandLine(words);
  // The export reads no settings.
  if (!options.export_png.empty()) return ExportArt(options, words);
  WarnOfLfSettingsFile();

  HostDisplays host;
  host.window_built = true;
  // Trying the display server costs a connection, so only when the choice depends on it.
  host.display_server = options.display == DisplayKind::kAuto && !options.headless_options &&
                        options.dump.empty() && !options.graphics_given &&
                        WindowDisplayServerReachable();
  DisplayKind kind = DisplayKind::kAuto;
  if (!ChooseDisplay(options, host, &kind, &error)) Fail(error);
  KeyScript script;
  if (kind == DisplayKind::kHeadless && !ParseKeyScript(options.keys, &script, &error)) Fail(error);

  // The PC as the program finds it: the text mode with a blank page. The headless front
  // end may report another video mode, for the display check.
  ClockUseVirtual(UsesVirtualClock(options, kind));
  PowerOn(kind == DisplayKind::kHeadless ? options.video_mode : 3);
  // Before the terminal switches screens, so that the reason stays readable.
  if (!options.frames.empty() && !FrameLogOpen(options.frames, &error)) Fail(error);
  DumpFile dump;
  if (!options.dump.empty() && !OpenDump(options.dump, &dump, &error)) Fail(error);
  dump.cell_width_px = options.cell_width_px;
  // The headless front end writes its own dump (it may hold a snap of the key script).
  if (kind != DisplayKind::kHeadless && DumpIsOpen(dump)) DumpAtEnd(dump);
  ChooseSound(options);
  ProcessOnEndRequest(EndAsTheProgramDoes);
  Display* display = nullptr;
  if (kind == DisplayKind::kWindow) {
    WindowSettings settings;
    settings.cell_width_px = options.cell_width_px;
    settings.scale = options.scale;
    settings.aspect_4_3 = options.aspect_4_3;
    display = CreateWindowDisplay(settings, &error);
    if (display == nullptr) Fail(error);
  } else if (kind == DisplayKind::kTerminal) {
    display = CreateTerminalDisplay(options.colors, options.graphics, options.cell_width_px);
  } else {
    display = CreateHeadlessDisplay(std::move(script), dump);
  }
  SetDisplay(display);

  CheckDisplayMode();
  AnsiInit();
  KitPrepare();
  RunMainSequence();
}
