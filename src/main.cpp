// vekview: the program entry. Reads the command line, sets up the DOS view from the host,
// then either exports (no screen) or chooses the front end, switches the PC on and runs
// the program on it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/export.h"
#include "frontend/command_line.h"
#include "frontend/dump.h"
#include "frontend/frame_log.h"
#include "frontend/headless/headless.h"
#include "frontend/options.h"
#include "frontend/terminal/terminal.h"
#include "frontend/window/window.h"
#include "music/music.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos/dos.h"
#include "platform/exit_codes.h"
#include "platform/machine.h"
#include "platform/short_string.h"
#include "settings/extensions.h"
#include "settings/settings_state.h"
#include "shell/main_sequence.h"

namespace {

[[noreturn]] void Fail(const std::string& reason) {
  std::fprintf(stderr, "vekview: %s\nTry 'vekview --help' for more information.\n",
               PrintableText(reason).c_str());
  std::exit(kExitUsage);
}

int PrintHelpOrVersion(const Options& options) {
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

Display* CreateDisplay(DisplayKind kind, const Options& options, KeyScript script,
                       const DumpFile& dump, std::string* error) {
  if (kind == DisplayKind::kWindow) {
    WindowSettings settings;
    settings.scale = options.scale;
    settings.columns = options.columns;
    SetWidestShownColumns(options.columns);
    settings.aspect_4_3 = options.aspect_4_3;
    return CreateWindowDisplay(settings, error);
  }
  if (kind == DisplayKind::kTerminal)
    return CreateTerminalDisplay(options.colors, options.graphics);
  return CreateHeadlessDisplay(std::move(script), dump);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) Fail(error);
  if (options.help || options.version) return PrintHelpOrVersion(options);
  if (options.dos_only) SetEveryExtensionFromCommandLine(false);
  for (const std::string& choice : options.extensions)
    if (!SetExtensionFromCommandLine(choice, &error)) Fail(error);
  if (!options.baud.empty() && !SetModemSpeedFromCommandLine(options.baud, &error)) Fail(error);
  // A cell width given for the run is the one every file shows in.
  if (options.cell_width_given) SetExtensionFromCommandLine("letter-spacing=off", &error);
  const bool drives_mounted = DosStartFromHost(std::getenv("VEKVIEW_DRIVES"), std::getenv("HOME"),
                                               argv[0], environ, &error);
  // The exports read the art files by their host paths and need no drives; without them
  // only the settings are out of reach (every extension then as the command line says).
  if (!options.export_path.empty() || options.cat) {
    if (!CheckExportOptions(options, &error)) Fail(error);
    if (drives_mounted) ReadExtensionSettings();
    DosEnablePacks(ExtensionOn(Extension::kPacks));
    return RunExport(options);
  }
  if (!drives_mounted) Fail("VEKVIEW_DRIVES: " + error);
  ReadExtensionSettings();
  DosEnablePacks(ExtensionOn(Extension::kPacks));
  std::vector<std::string> words;
  if (options.init_settings) {
    if (!options.words.empty()) Fail("--init-settings takes no files");
    return InitUserSettings();
  }
  if (!TranslateCommandLine(options.words, &words, &error)) Fail(error);
  DosSetCommandLine(words);
  WarnOfLfSettingsFile();

  HostDisplays host;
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
  MachineSetup machine;
  machine.video_mode = kind == DisplayKind::kHeadless ? options.video_mode : 3;
  machine.text_cell_width_px = options.cell_width_px;
  machine.extended = ExtensionsWantExtendedAdapter();
  PowerOn(machine);
  // Before the terminal switches screens, so that the reason stays readable.
  if (!options.frames.empty() && !FrameLogOpen(options.frames, &error)) Fail(error);
  DumpFile dump;
  if (!options.dump.empty() && !OpenDump(options.dump, &dump, &error)) Fail(error);
  // The headless front end writes its own dump (it may hold a snap of the key script).
  if (kind != DisplayKind::kHeadless && DumpIsOpen(dump)) DumpAtEnd(dump);
  SoundOutputChoice sound;
  sound.no_sound = options.sound == SoundChoice::kNone;
  sound.try_device = options.sound == SoundChoice::kTry;
  sound.require_device = options.sound == SoundChoice::kRequire;
  sound.capture_wav = options.audio_out;
  sound.seed_given = options.seed_given;
  sound.seed = options.seed;
  if (!ChooseSoundOutput(sound, &error)) Fail(error);
  Display* display = CreateDisplay(kind, options, std::move(script), dump, &error);
  if (display == nullptr) Fail(error);
  SetDisplay(display);
  RunProgram();
}
