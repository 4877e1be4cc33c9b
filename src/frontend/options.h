// The command line of the vekview executable: our own options, then the program's words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class DisplayKind { kAuto, kWindow, kTerminal, kHeadless };
enum class ColorChoice { kAuto, kTrueColor, kPalette256, kAnsi16 };
enum class ClockChoice { kFrontEndDefault, kVirtual, kReal };
// How the terminal shows the picture: kAuto asks the terminal what it can draw; kKitty
// the VGA picture over the kitty graphics protocol, kSixel the picture in sixels while
// the view rests (cells while it moves), kCells the text cells alone.
enum class GraphicsChoice { kAuto, kKitty, kSixel, kCells };
// kAsConfigured: the settings' sound card; without an audio output, its error screen, or
// silence when the settings' extension for it is on. kTry: without an audio output the run
// goes on without music; kRequire: the card's error screen without one, whatever the
// extension says; kNone: no music on purpose.
enum class SoundChoice { kAsConfigured, kTry, kRequire, kNone };
// The kind of file an export writes.
enum class ExportFormat { kPng };

struct Options {
  DisplayKind display = DisplayKind::kAuto;
  std::string keys;        // headless key script
  std::string dump;        // the last screen: .txt, .json or .png ("-": text to standard output)
  std::string export_path;  // --export: the art file's picture (or a directory), no screen
  bool export_to_dir = false;  // --export=DIR/: every art file named, each into DIR
  ExportFormat export_format = ExportFormat::kPng;
  int thumbnail_px = 0;         // --thumbnail: the first screen made to fit this square
  int jobs = 0;                 // --jobs: worker processes of a directory export (0: each core)
  bool export_options = false;  // --export-format, --thumbnail or --jobs given
  std::string frames;      // frame log file
  ColorChoice colors = ColorChoice::kAuto;
  GraphicsChoice graphics = GraphicsChoice::kAuto;
  bool graphics_given = false;  // --graphics given: the terminal front end
  ClockChoice clock = ClockChoice::kFrontEndDefault;
  uint8_t video_mode = 3;  // the mode the video BIOS reports at start (headless)
  std::string audio_out;   // capture output file (.wav); empty: the sound device
  SoundChoice sound = SoundChoice::kAsConfigured;
  bool seed_given = false;  // RANDOM module choice seeded with seed, not the time
  uint32_t seed = 0;
  bool headless_options = false;  // --keys or --video-mode given
  int cell_width_px = 9;          // dots per character cell in the window, dumps and export
  bool cell_width_given = false;  // --cell-width given: the SAUCE letter spacing is not taken
  int scale = 0;                  // window and export: whole-number scale, 0 = the default
  bool scale_given = false;       // --scale given: the window or an export
  int columns = 80;               // window: columns of a wide page shown at once
  bool aspect_4_3 = false;        // window: the picture stretched to 4:3
  bool window_options = false;    // --aspect given
  bool init_settings = false;     // --init-settings: the user's own copy of the settings
  // --extension NAME[=on|off], in the order given, and --dos: every extension off.
  std::vector<std::string> extensions;
  bool dos_only = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> words;  // the program's own command line
};

// False with a one-line reason in *error for an unknown or malformed option.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);
const char* UsageText();

// What the host offers the front ends.
struct HostDisplays {
  bool display_server = false;  // a display server is reachable
};

// The front end the options ask for on this host, never kAuto; false with a one-line
// reason when they ask for one that cannot run or combine options that do not belong
// together.
bool ChooseDisplay(const Options& options, const HostDisplays& host, DisplayKind* kind,
                   std::string* error);
// An --export run renders art files and opens no screen: one file into the picture named,
// or any number into a directory (DIR/). False with a one-line reason when the command
// line asks for anything else as well.
bool CheckExportOptions(const Options& options, std::string* error);
// Whether the run uses the virtual clock: the headless front end does unless told
// otherwise, the others run on the real clock.
bool UsesVirtualClock(const Options& options, DisplayKind kind);
