// The command line of the vekview executable: our own options, then the program's words.
#pragma once

#include <string>
#include <vector>

struct Options {
  std::string display = "auto";  // auto, window, terminal, headless
  std::string keys;              // headless key script
  std::string dump;              // headless dump file (.txt or .json)
  std::string frames;            // frame log file
  std::string colors = "auto";   // terminal colours: auto, 24bit, 256, 16
  std::string clock;             // virtual or real; empty: the front end's default
  int video_mode = 3;            // the mode the video BIOS reports at start (headless)
  bool headless_options = false; // --keys, --dump or --video-mode given
  bool help = false;
  bool version = false;
  std::vector<std::string> words;  // the program's own command line
};

// False with a one-line reason in *error for an unknown or malformed option.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);
const char* UsageText();
