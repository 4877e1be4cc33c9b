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
// Each export format and the end of the file names it writes.
struct FormatName {
  const char* name;
  ExportFormat format;
  const char* extension;
};
constexpr FormatName kExportFormats[] = {{"png", ExportFormat::kPng, ".png"}};

const char* ExtensionOf(ExportFormat format) {
  for (const FormatName& entry : kExportFormats)
    if (entry.format == format) return entry.extension;
  return "";
}

// A whole number from low to high, the whole text.
bool ParseWholeNumber(const std::string& value, long low, long high, int* number) {
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || errno != 0 || parsed < low || parsed > high) return false;
  *number = static_cast<int>(parsed);
  return true;
}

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
         "A single FILE is shown at once; otherwise the picker browses the DIRECTORY, or\n"
         "the directory of a MASK such as 'art/*.ANS' (the list shows all the art there).\n"
         "The screen needs a terminal (or a window): a pipe such as 'vekview | tee log'\n"
         "ends with code 13; scripts use --display=headless or --export.\n"
         "A name that matches nothing browses the current directory, and is named on\n"
         "standard error at the end of the run.\n"
         "\n"
         "Picker: Up, Down, PgUp, PgDn, Home and End move the highlight; Enter opens the\n"
         "file, directory or drive; Escape quits.\n"
         "Viewer: Down and PgDn push the view down the art, Up and PgUp push it up, Home\n"
         "and End jump to the top and the bottom, Enter stops the motion, Space stops it\n"
         "and forgets its direction, Escape leaves.\n"
         "\n"
         "  --display=MODE    auto (the default), window, terminal or headless; auto\n"
         "                    opens the window when a display server is reachable\n"
         "  --scale=N         window: whole-number scale (default the largest that fits);\n"
         "                    export: each dot as N x N pixels (default 1)\n"
         "  --aspect          window: the picture stretched to 4:3, as monitors showed it\n"
         "  --columns=N       window: up to N columns (80 to 256) of art wider than the\n"
         "                    screen shown at once, as the 132-column modes showed them\n"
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
         "  --export=OUT.png  the art FILE named on the command line as one PNG of its\n"
         "                    whole height, without opening a screen\n"
         "  --export=DIR/     every art FILE named (any number) into DIR as FILE.png,\n"
         "                    on every core; each failure is named, exit code 2 if any\n"
         "  --export-format=png\n"
         "                    the exports' format (png is the one there is)\n"
         "  --thumbnail=SIZE  export: the first screen only, made to fit SIZE x SIZE\n"
         "  -j, --jobs=N      export into DIR/: N worker processes (default: every core)\n"
         "  --frames=FILE     one JSON line per frame that changed the picture and per\n"
         "                    speaker tone\n"
         "  --video-mode=N    headless: the video mode found at start (default 3)\n"
         "                    (--keys, --dump and --video-mode choose the headless\n"
         "                    display when none is named)\n"
         "  --audio-out=FILE  write what would be heard to FILE (.wav) instead of\n"
         "                    playing it\n"
         "  --sound=try       without a sound device, go on without music\n"
         "  --sound=require   without a sound device, end on the sound card's error\n"
         "                    screen, whatever the settings file's extension says\n"
         "  --no-sound        no music, whatever the settings say\n"
         "  --seed=N          repeatable RANDOM choice of the module\n"
         "  --extension=NAME[=on|off]  turns one of the settings file's BEYONDDOS\n"
         "                    extensions on or off for this run (repeatable)\n"
         "  --dos             every extension off: the DOS program exactly\n"
         "  --init-settings   copy the installed VekVIEW.INI to your own settings file\n"
         "                    (see Settings below); an existing one is left alone\n"
         "  -h, --help        this text\n"
         "  -V, --version     the version\n"
         "Options that take a value also take it as the next word (--display headless).\n"
         "\n"
         "Drives: VEKVIEW_DRIVES=\"C=/;D=/home/me/art\" maps drive letters to host\n"
         "directories (default C: is / and D: is $HOME). The settings file VekVIEW.INI\n"
         "lies in the program directory: the current directory when it holds\n"
         "VekVIEW.EXB, else the directory on PATH that holds vekview, else the directory\n"
         "of the vekview binary itself, else its installed data (PREFIX/share/vekview\n"
         "for PREFIX/bin/vekview).\n"
         "Settings: outside a directory with VekVIEW.EXB, $XDG_CONFIG_HOME/vekview/\n"
         "VekVIEW.INI (default ~/.config/vekview/VekVIEW.INI) is read in place of the\n"
         "program directory's when it is there.\n";
}

namespace {

// Each option's own check and what it sets. A parser gets the option's value (empty for
// a flag) and says why it refuses one.
using OptionParser = bool (*)(const std::string& value, Options* o, std::string* error);

bool ParseDisplay(const std::string& value, Options* o, std::string* error) {
  if (Lookup(kDisplays, value, &o->display)) return true;
  *error = "unknown display '" + value + "' (auto, window, terminal or headless)";
  return false;
}

bool ParseKeys(const std::string& value, Options* o, std::string*) {
  o->keys = value;
  o->headless_options = true;
  return true;
}

bool ParseDump(const std::string& value, Options* o, std::string* error) {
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
  return true;
}

bool ParseExport(const std::string& value, Options* o, std::string* error) {
  if (value.empty()) {
    *error = "--export needs a file name, or a directory ending in /";
    return false;
  }
  o->export_path = value;
  o->export_to_dir = value.back() == '/';
  return true;
}

bool ParseExportFormat(const std::string& value, Options* o, std::string* error) {
  for (const FormatName& entry : kExportFormats) {
    if (value == entry.name) {
      o->export_format = entry.format;
      o->export_options = true;
      return true;
    }
  }
  *error = "unknown export format '" + value + "' (png)";
  return false;
}

bool ParseThumbnail(const std::string& value, Options* o, std::string* error) {
  if (!ParseWholeNumber(value, 1, 4096, &o->thumbnail_px)) {
    *error = "thumbnail size '" + value + "' is not a whole number from 1 to 4096";
    return false;
  }
  o->export_options = true;
  return true;
}

bool ParseJobs(const std::string& value, Options* o, std::string* error) {
  if (!ParseWholeNumber(value, 1, 256, &o->jobs)) {
    *error = "jobs '" + value + "' is not a whole number from 1 to 256";
    return false;
  }
  o->export_options = true;
  return true;
}

bool ParseInitSettings(const std::string&, Options* o, std::string*) {
  o->init_settings = true;
  return true;
}

bool ParseCellWidth(const std::string& value, Options* o, std::string* error) {
  if (value != "8" && value != "9") {
    *error = "cell width '" + value + "' must be 8 or 9";
    return false;
  }
  o->cell_width_px = value[0] - '0';
  o->cell_width_given = true;
  return true;
}

bool ParseScale(const std::string& value, Options* o, std::string* error) {
  if (!ParseWholeNumber(value, 1, 16, &o->scale)) {
    *error = "scale '" + value + "' is not a whole number from 1 to 16";
    return false;
  }
  o->scale_given = true;
  return true;
}

bool ParseColumns(const std::string& value, Options* o, std::string* error) {
  if (!ParseWholeNumber(value, 80, 256, &o->columns)) {
    *error = "columns '" + value + "' is not a whole number from 80 to 256";
    return false;
  }
  o->window_options = true;
  return true;
}

bool ParseAspect(const std::string&, Options* o, std::string*) {
  o->aspect_4_3 = true;
  o->window_options = true;
  return true;
}

bool ParseFrames(const std::string& value, Options* o, std::string*) {
  o->frames = value;
  return true;
}

bool ParseColors(const std::string& value, Options* o, std::string* error) {
  if (Lookup(kColors, value, &o->colors)) return true;
  *error = "unknown colour depth '" + value + "' (auto, 24bit, 256 or 16)";
  return false;
}

bool ParseGraphics(const std::string& value, Options* o, std::string* error) {
  if (!Lookup(kGraphics, value, &o->graphics)) {
    *error = "unknown graphics '" + value + "' (auto, kitty, sixel or cells)";
    return false;
  }
  o->graphics_given = true;
  return true;
}

bool ParseClock(const std::string& value, Options* o, std::string* error) {
  if (Lookup(kClocks, value, &o->clock)) return true;
  *error = "unknown clock '" + value + "' (virtual or real)";
  return false;
}

bool ParseVideoMode(const std::string& value, Options* o, std::string* error) {
  char* end = nullptr;
  const long mode = std::strtol(value.c_str(), &end, 0);
  if (value.empty() || *end != '\0' || mode < 0 || mode > 255) {
    *error = "video mode '" + value + "' is not a number from 0 to 255";
    return false;
  }
  o->video_mode = static_cast<uint8_t>(mode);
  o->headless_options = true;
  return true;
}

bool ParseAudioOut(const std::string& value, Options* o, std::string* error) {
  if (!EndsWith(value, ".wav") && !EndsWith(value, ".WAV")) {
    *error = "audio output file '" + value + "' must end in .wav";
    return false;
  }
  o->audio_out = value;
  return true;
}

bool ParseSound(const std::string& value, Options* o, std::string* error) {
  if (value == "try") {
    o->sound = SoundChoice::kTry;
  } else if (value == "require") {
    o->sound = SoundChoice::kRequire;
  } else {
    *error = "unknown sound choice '" + value + "' (try or require)";
    return false;
  }
  return true;
}

bool ParseNoSound(const std::string&, Options* o, std::string*) {
  o->sound = SoundChoice::kNone;
  return true;
}

bool ParseSeed(const std::string& value, Options* o, std::string* error) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long seed = std::strtoull(value.c_str(), &end, 10);
  if (value.empty() || value[0] == '-' || *end != '\0' || errno != 0 || seed > 0xFFFFFFFFull) {
    *error = "seed '" + value + "' is not a number from 0 to 4294967295";
    return false;
  }
  o->seed = static_cast<uint32_t>(seed);
  o->seed_given = true;
  return true;
}

bool ParseExtension(const std::string& value, Options* o, std::string*) {
  o->extensions.push_back(value);
  return true;
}

bool ParseDosOnly(const std::string&, Options* o, std::string*) {
  o->dos_only = true;
  return true;
}

bool ParseHelp(const std::string&, Options* o, std::string*) {
  o->help = true;
  return true;
}

bool ParseVersion(const std::string&, Options* o, std::string*) {
  o->version = true;
  return true;
}

struct OptionSpec {
  const char* name;        // --name
  const char* short_name;  // -x, or nullptr
  bool takes_value;        // --name=VALUE or --name VALUE
  OptionParser parse;
};

constexpr OptionSpec kOptions[] = {
    {"--display", nullptr, true, ParseDisplay},
    {"--keys", nullptr, true, ParseKeys},
    {"--dump", nullptr, true, ParseDump},
    {"--export", nullptr, true, ParseExport},
    {"--export-format", nullptr, true, ParseExportFormat},
    {"--thumbnail", nullptr, true, ParseThumbnail},
    {"--jobs", "-j", true, ParseJobs},
    {"--cell-width", nullptr, true, ParseCellWidth},
    {"--scale", nullptr, true, ParseScale},
    {"--columns", nullptr, true, ParseColumns},
    {"--aspect", nullptr, false, ParseAspect},
    {"--frames", nullptr, true, ParseFrames},
    {"--colors", nullptr, true, ParseColors},
    {"--graphics", nullptr, true, ParseGraphics},
    {"--clock", nullptr, true, ParseClock},
    {"--video-mode", nullptr, true, ParseVideoMode},
    {"--audio-out", nullptr, true, ParseAudioOut},
    {"--sound", nullptr, true, ParseSound},
    {"--no-sound", nullptr, false, ParseNoSound},
    {"--seed", nullptr, true, ParseSeed},
    {"--extension", nullptr, true, ParseExtension},
    {"--dos", nullptr, false, ParseDosOnly},
    {"--init-settings", nullptr, false, ParseInitSettings},
    {"--help", "-h", false, ParseHelp},
    {"--version", "-V", false, ParseVersion},
};

// The option an argument names, with its value when written --name=VALUE (*inline_value
// then true).
const OptionSpec* FindOption(const char* arg, std::string* value, bool* inline_value) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.short_name != nullptr && std::strcmp(arg, spec.short_name) == 0) return &spec;
    const size_t n = std::strlen(spec.name);
    if (std::strncmp(arg, spec.name, n) != 0) continue;
    if (arg[n] == '\0') return &spec;
    if (arg[n] == '=' && spec.takes_value) {
      *value = arg + n + 1;
      *inline_value = true;
      return &spec;
    }
  }
  return nullptr;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* o, std::string* error) {
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options_done || arg[0] != '-' || arg[1] == '\0') {
      o->words.emplace_back(arg);
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      options_done = true;
      continue;
    }
    std::string value;
    bool inline_value = false;
    const OptionSpec* spec = FindOption(arg, &value, &inline_value);
    if (spec == nullptr) {
      *error = std::string("unknown option '") + arg + "'";
      return false;
    }
    if (spec->takes_value && !inline_value) {
      if (i + 1 >= argc) {
        *error = std::string("option '") + spec->name + "' needs a value";
        return false;
      }
      value = argv[++i];
    }
    error->clear();
    if (!spec->parse(value, o, error)) return false;
  }
  return true;
}

bool ChooseDisplay(const Options& options, const HostDisplays& host, DisplayKind* kind,
                   std::string* error) {
  DisplayKind chosen = options.display;
  if (chosen == DisplayKind::kAuto) {
    if (options.headless_options || !options.dump.empty()) {
      chosen = DisplayKind::kHeadless;
    } else if (options.graphics_given) {
      chosen = DisplayKind::kTerminal;
    } else if (host.display_server) {
      chosen = DisplayKind::kWindow;
    } else {
      chosen = DisplayKind::kTerminal;
    }
  }
  if (chosen != DisplayKind::kHeadless && options.headless_options) {
    *error = "--keys and --video-mode belong to --display=headless";
    return false;
  }
  if (chosen != DisplayKind::kWindow && (options.window_options || options.scale_given)) {
    *error = "--scale, --aspect and --columns belong to the window (--display=window); --scale also to "
             "--export";
    return false;
  }
  if (options.export_options) {
    *error = "--export-format, --thumbnail and --jobs belong to --export";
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
  const char* extension = ExtensionOf(options.export_format);
  if (!options.export_to_dir && !EndsWith(options.export_path, extension)) {
    *error = "export file '" + options.export_path + "' must end in " + extension +
             ", or in / for a directory of exports";
    return false;
  }
  if (options.display != DisplayKind::kAuto || options.headless_options || options.window_options ||
      options.graphics_given || !options.dump.empty() || !options.frames.empty() ||
      !options.audio_out.empty() || options.init_settings) {
    *error = "--export opens no screen; it takes only --export-format, --cell-width, --scale, "
             "--thumbnail, --jobs and art files";
    return false;
  }
  if (options.thumbnail_px > 0 && options.scale_given) {
    *error = "--thumbnail makes the picture its own size; leave out --scale";
    return false;
  }
  if (options.export_to_dir) {
    if (options.words.empty()) {
      *error = "--export=" + options.export_path + " needs art files on the command line";
      return false;
    }
    return true;
  }
  if (options.jobs > 0) {
    *error = "--jobs belongs to an export into a directory (--export=DIR/)";
    return false;
  }
  if (options.words.size() != 1) {
    *error = "--export needs exactly one art file on the command line (or a directory, "
             "--export=DIR/, for many)";
    return false;
  }
  return true;
}

bool UsesVirtualClock(const Options& options, DisplayKind kind) {
  if (options.clock == ClockChoice::kFrontEndDefault) return kind == DisplayKind::kHeadless;
  return options.clock == ClockChoice::kVirtual;
}
