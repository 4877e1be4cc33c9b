#include "frontend/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// One value of a choice option and what it stands for.
template <typename Value>
struct Named {
  const char* name;
  Value value;
};

constexpr Named<DisplayKind> kDisplays[] = {{"auto", DisplayKind::kAuto},
                                            {"window", DisplayKind::kWindow},
                                            {"terminal", DisplayKind::kTerminal},
                                            {"headless", DisplayKind::kHeadless}};
constexpr Named<ColorChoice> kColors[] = {{"auto", ColorChoice::kAuto},
                                          {"24bit", ColorChoice::kTrueColor},
                                          {"256", ColorChoice::kPalette256},
                                          {"16", ColorChoice::kAnsi16}};
constexpr Named<GraphicsChoice> kGraphics[] = {{"auto", GraphicsChoice::kAuto},
                                               {"kitty", GraphicsChoice::kKitty},
                                               {"sixel", GraphicsChoice::kSixel},
                                               {"cells", GraphicsChoice::kCells}};
constexpr Named<ClockChoice> kClocks[] = {{"virtual", ClockChoice::kVirtual},
                                          {"real", ClockChoice::kReal}};

template <typename Value, size_t N>
bool Lookup(const Named<Value> (&table)[N], const std::string& name, Value* value) {
  for (const Named<Value>& entry : table) {
    if (name == entry.name) {
      *value = entry.value;
      return true;
    }
  }
  return false;
}

}  // namespace

const char* UsageText() {
  // At most 79 columns a line, so it reads whole on an 80-column screen.
  return "Usage: vekview [OPTION]... [FILE | DIRECTORY | MASK]\n"
         "Browse and view text-mode art (ANS, ASC, NFO, DIZ, Vek) with SAUCE titles.\n"
         "A single FILE is shown at once; otherwise the picker browses the DIRECTORY,\n"
         "or the directory of a MASK such as 'art/*.ANS' (the mask picks the directory\n"
         "only: the list shows every art file there). A name that matches nothing\n"
         "browses the current directory and is named on standard error at the end.\n"
         "\n"
         "Picker: Up, Down, PgUp, PgDn, Home and End move the highlight; Enter opens the\n"
         "file, directory or drive; Escape quits.\n"
         "Viewer: Down and PgDn push the view down the art, Up and PgUp push it up, Home\n"
         "and End jump to the top and the bottom, Enter stops the motion, Space stops it\n"
         "and forgets its direction, Escape leaves.\n"
         "\n"
         "  --display=MODE    auto (the default), window, terminal or headless; auto\n"
         "                    opens the window when a display server is reachable\n"
         "  --scale=N         window: whole-number scale (default the largest that fits)\n"
         "  --aspect          window: the picture stretched to 4:3, as monitors showed it\n"
         "  --cell-width=N    8 or 9 dots a character cell (640 or 720 x 400) in the\n"
         "                    window, the PNG dump and the export (default 9)\n"
         "  --colors=N        terminal colours: auto, 24bit, 256 or 16\n"
         "  --graphics=KIND   terminal picture: auto (ask the terminal), kitty (the VGA\n"
         "                    picture over the kitty graphics protocol), sixel (the\n"
         "                    picture while the view rests) or cells (text only)\n"
         "  --clock=KIND      virtual or real (headless defaults to virtual)\n"
         "  --keys=SCRIPT     headless keys: Enter Esc Space Up Down Left Right PgUp PgDn\n"
         "                    Home End Tab, a single character, snap (the screen of that\n"
         "                    moment goes to the dump), wait=MS; spaces or commas between\n"
         "                    them. A used-up script ends the run with code 125.\n"
         "  --dump=FILE       the last screen as FILE.txt, FILE.json or FILE.png\n"
         "  --export=FILE.png the art FILE named on the command line as one PNG of its\n"
         "                    whole height, without opening a screen\n"
         "  --frames=FILE     one JSON line per frame that changed the picture and per\n"
         "                    speaker tone\n"
         "  --video-mode=N    headless: the video mode found at start (default 3)\n"
         "                    (--keys, --dump and --video-mode choose the headless\n"
         "                    display when none is named)\n"
         "  --audio-out=FILE  write what would be heard to FILE (.wav) instead of\n"
         "                    playing it\n"
         "  --sound=try       without a sound device, go on without music\n"
         "  --no-sound        no music, whatever the settings say\n"
         "  --seed=N          repeatable RANDOM choice of the module\n"
         "  -h, --help        this text\n"
         "  -V, --version     the version\n"
         "Options that take a value also take it as the next word (--display headless).\n"
         "\n"
         "Drives: VEKVIEW_DRIVES=\"C=/;D=/home/me/art\" maps drive letters to host\n"
         "directories (default C: is / and D: is $HOME). The settings file VekVIEW.INI\n"
         "lies in the program directory: the current directory when it holds\n"
         "VekVIEW.EXB, else the directory on PATH that holds vekview, else the directory\n"
         "of the vekview binary itself.\n";
}

namespace {

// The value of an option written --name=value or as --name followed by the value.
bool TakeValue(int argc, char** argv, int* i, const char* name, std::string* value,
               std::string* error) {
  const char* arg = argv[*i];
  const size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0) return false;
  if (arg[n] == '=') {
    *value = arg + n + 1;
    return true;
  }
  if (arg[n] != '\0') return false;
  if (*i + 1 >= argc) {
    *error = std::string("option '") + name + "' needs a value";
    value->clear();
    return true;
  }
  *value = argv[++*i];
  return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool is_option = !options_done && arg[0] == '-' && arg[1] != '\0';
    if (!is_option) {
      o->words.emplace_back(arg);
      continue;
    }
    std::string value;
    error->clear();
    if (std::strcmp(arg, "--") == 0) {
      options_done = true;
    } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      o->help = true;
    } else if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-V") == 0) {
      o->version = true;
    } else if (TakeValue(argc, argv, &i, "--display", &value, error)) {
      if (!error->empty()) return false;
      if (!Lookup(kDisplays, value, &o->display)) {
        *error = "unknown display '" + value + "' (auto, window, terminal or headless)";
        return false;
      }
    } else if (TakeValue(argc, argv, &i, "--keys", &value, error)) {
      if (!error->empty()) return false;
      o->keys = value;
      o->headless_options = true;
    } else if (TakeValue(argc, argv, &i, "--dump", &value, error)) {
      if (!error->empty()) return false;
      if (!EndsWith(value, ".txt") && !EndsWith(value, ".json") && !EndsWith(value, ".png") &&
          value != "-") {
        *error = "dump file '" + value + "' must end in .txt, .json or .png";
        return false;
      }
      if (!o->dump.empty()) {
        *error = "one --dump only: the screen goes to one file";
        return false;
      }
      o->dump = value;
    } else if (TakeValue(argc, argv, &i, "--export", &value, error)) {
      if (!error->empty()) return false;
      if (!EndsWith(value, ".png")) {
        *error = "export file '" + value + "' must end in .png";
        return false;
      }
      o->export_png = value;
    } else if (TakeValue(argc, argv, &i, "--cell-width", &value, error)) {
      if (!error->empty()) return false;
      if (value != "8" && value != "9") {
        *error = "cell width '" + value + "' must be 8 or 9";
        return false;
      }
      o->cell_width_px = value[0] - '0';
    } else if (TakeValue(argc, argv, &i, "--scale", &value, error)) {
      if (!error->empty()) return false;
      char* end = nullptr;
      long scale = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || scale < 1 || scale > 16) {
        *error = "scale '" + value + "' is not a whole number from 1 to 16";
        return false;
      }
      o->scale = static_cast<int>(scale);
      o->window_options = true;
    } else if (std::strcmp(arg, "--aspect") == 0) {
      o->aspect_4_3 = true;
      o->window_options = true;
    } else if (TakeValue(argc, argv, &i, "--frames", &value, error)) {
      if (!error->empty()) return false;
      o->frames = value;
    } else if (TakeValue(argc, argv, &i, "--colors", &value, error)) {
      if (!error->empty()) return false;
      if (!Lookup(kColors, value, &o->colors)) {
        *error = "unknown colour depth '" + value + "' (auto, 24bit, 256 or 16)";
        return false;
      }
    } else if (TakeValue(argc, argv, &i, "--graphics", &value, error)) {
      if (!error->empty()) return false;
      if (!Lookup(kGraphics, value, &o->graphics)) {
        *error = "unknown graphics '" + value + "' (auto, kitty, sixel or cells)";
        return false;
      }
      o->graphics_given = true;
    } else if (TakeValue(argc, argv, &i, "--clock", &value, error)) {
      if (!error->empty()) return false;
      if (!Lookup(kClocks, value, &o->clock)) {
        *error = "unknown clock '" + value + "' (virtual or real)";
        return false;
      }
    } else if (TakeValue(argc, argv, &i, "--video-mode", &value, error)) {
      if (!error->empty()) return false;
      char* end = nullptr;
      long mode = std::strtol(value.c_str(), &end, 0);
      if (value.empty() || *end != '\0' || mode < 0 || mode > 255) {
        *error = "video mode '" + value + "' is not a number from 0 to 255";
        return false;
      }
      o->video_mode = static_cast<uint8_t>(mode);
      o->headless_options = true;
    } else if (TakeValue(argc, argv, &i, "--audio-out", &value, error)) {
      if (!error->empty()) return false;
      if (!EndsWith(value, ".wav") && !EndsWith(value, ".WAV")) {
        *error = "audio output file '" + value + "' must end in .wav";
        return false;
      }
      o->audio_out = value;
    } else if (TakeValue(argc, argv, &i, "--sound", &value, error)) {
      if (!error->empty()) return false;
      if (value != "try") {
        *error = "unknown sound choice '" + value + "' (try)";
        return false;
      }
      o->sound = SoundChoice::kTry;
    } else if (std::strcmp(arg, "--no-sound") == 0) {
      o->sound = SoundChoice::kNone;
    } else if (TakeValue(argc, argv, &i, "--seed", &value, error)) {
      if (!error->empty()) return false;
      char* end = nullptr;
      errno = 0;
      unsigned long long seed = std::strtoull(value.c_str(), &end, 10);
      if (value.empty() || value[0] == '-' || *end != '\0' || errno != 0 || seed > 0xFFFFFFFFull) {
        *error = "seed '" + value + "' is not a number from 0 to 4294967295";
        return false;
      }
      o->seed = static_cast<uint32_t>(seed);
      o->seed_given = true;
    } else {
      *error = std::string("unknown option '") + arg + "'";
      return false;
    }
  }
  return true;
}

bool ChooseDisplay(const Options& options, const HostDisplays& host, DisplayKind* kind,
                   std::string* error) {
  DisplayKind chosen = options.display;
  if (chosen == DisplayKind::kWindow && !host.window_built) {
    *error = "this build has no window front end; use --display=terminal";
    return false;
  }
  if (chosen == DisplayKind::kAuto) {
    if (options.headless_options || !options.dump.empty()) {
      chosen = DisplayKind::kHeadless;
    } else if (options.graphics_given) {
      chosen = DisplayKind::kTerminal;
    } else if (host.window_built && host.display_server) {
      chosen = DisplayKind::kWindow;
    } else {
      chosen = DisplayKind::kTerminal;
    }
  }
  if (chosen != DisplayKind::kHeadless && options.headless_options) {
    *error = "--keys and --video-mode belong to --display=headless";
    return false;
  }
  if (chosen != DisplayKind::kWindow && options.window_options) {
    *error = "--scale and --aspect belong to the window (--display=window)";
    return false;
  }
  if (chosen != DisplayKind::kTerminal && options.graphics_given) {
    *error = "--graphics belongs to the terminal (--display=terminal)";
    return false;
  }
  if (chosen != DisplayKind::kHeadless && options.clock == ClockChoice::kVirtual) {
    *error = std::string("the ") + (chosen == DisplayKind::kWindow ? "window" : "terminal") +
             " runs on the real clock; --clock=virtual needs --display=headless";
    return false;
  }
  *kind = chosen;
  return true;
}

bool CheckExportOptions(const Options& options, std::string* error) {
  if (options.display != DisplayKind::kAuto || options.headless_options || options.window_options ||
      options.graphics_given || !options.dump.empty() || !options.frames.empty() ||
      !options.audio_out.empty()) {
    *error = "--export opens no screen; it takes only --cell-width and one art file";
    return false;
  }
  if (options.words.size() != 1) {
    *error = "--export needs exactly one art file on the command line";
    return false;
  }
  return true;
}

bool UsesVirtualClock(const Options& options, DisplayKind kind) {
  if (options.clock == ClockChoice::kFrontEndDefault) return kind == DisplayKind::kHeadless;
  return options.clock == ClockChoice::kVirtual;
}
