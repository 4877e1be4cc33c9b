// The configured sound card and whether the viewer polls the mixer while it scrolls.
#pragma once

#include <cstdint>

#include "music/kit.h"  // kNoSoundCard

struct MusicState {
  uint16_t SoundCard = 0;    // 1..7 a sound card, 8 none; set at start-up
  bool PollMixView = false;  // the viewer switches the kit to polling for its scroll loop
  // Set before start-up when the run is to have no music whatever the settings say (asked
  // for, or no audio output to be had); SOUNDCARD then counts as 8.
  bool SoundOff = false;
};

extern MusicState Music;
