// Background music: the sound configuration of the SOUND settings, the choice of module,
// and the module-player kit that plays it.
#pragma once

#include <cstdint>
#include <string>

#include "music/kit.h"
#include "music/music_state.h"

// Sets up the configured card and leaves the chosen module playing, or returns at once
// when SoundCard is 8. A card that cannot be set up, and a module file that is missing or
// too big, end the run on the error screen.
void StartMusic();
// Fades the music out over 63 steps 30 ms apart, then stops it and releases card and module.
void StopMusic();

// What the command line asks of the sound, before the screen opens.
struct SoundOutputChoice {
  bool no_sound = false;    // no music, whatever the settings say; the speaker stays silent
  bool try_device = false;  // without a sound device, go on without music (said on stderr)
  // Without a sound device, the card's error screen, whatever the settings file's
  // extension for it (kAudioOptional) says.
  bool require_device = false;
  std::string capture_wav;  // write what would be heard to this WAV file instead of playing it
  bool seed_given = false;  // RANDOM's choice of module from this seed, not the time of day
  uint32_t seed = 0;
};
// Opens the audio output the choice asks for. The device itself opens when the music
// starts, unless the run may go on without it (try_device, or the settings' extension
// without require_device) and the settings name a card: then it is tried now, so that the
// one line that says the run goes on in silence comes before the screen opens. False with
// the reason when a capture file cannot be written.
bool ChooseSoundOutput(const SoundOutputChoice& choice, std::string* error);

// RANDOM's seed: by default the time of day when the module is chosen; a given seed makes
// the choice repeatable.
void MusicUseSeed(uint32_t seed);
void MusicUseTimeOfDaySeed();
uint32_t RandomSeedNow();

// The pieces of the configuration, for tests.
// RATE as the output rate: the smallest listed rate not below it (taken modulo 65536).
uint16_t SnapOutputRate(int32_t number);
// GAIN as the amplification in percent: 0 below 10, else the smallest listed value not
// below it (taken modulo 65536).
uint16_t SnapAmplification(int32_t number);
// The data file's module (0 to 3) for a MODULESELECT number: 1 to 3 the first three,
// 0 the first, anything else the third.
int DataModuleOfNumber(int32_t number);
// RANDOM's module for a seed: five equal chances, the fifth counting as the third module.
int RandomDataModule(uint32_t seed);
// The module StartMusic loaded, or null.
const KitModule* CurrentMusicModule();
