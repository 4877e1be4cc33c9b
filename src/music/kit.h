// The module-player kit: detects and sets up the sound card, loads tracker modules and
// plays them, mixing on its own (the card's interrupt) or when polled. Modules are read
// and mixed by libxmp; what the card would play goes to the platform's audio output.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos.h"

// A loaded module with its samples; none is a null pointer.
struct KitModule;

// Card kinds as the sound settings number them: 1 to 7 a sound card, 8 none (the kit's
// silent device, which plays nothing).
inline constexpr uint16_t kNoSoundCard = 8;
inline constexpr uint16_t kKitGravisUltraSound = 4;

// Kit commands given through the command entry.
inline constexpr uint16_t kKitVolumeStepDown = 7;
using KitCommandFn = void (*)(uint16_t command);
// Called while a module loads, with how far it has come in percent.
using KitProgressHook = void (*)(int percent);

// The kit's own preparation at program start: no card, no module, default options.
void KitPrepare();

// Where sample data and the kit's allocations may live. Host memory is one kind, so the
// choice is kept and reported, and changes nothing else.
void SetMemoryOptions(bool samples_in_expanded_memory, bool allocate_upper_memory);
bool KitSamplesInExpandedMemory();
bool KitAllocatesUpperMemory();

// Detection routine of card kind 1 to 7: true when the card answers, which it does when
// the audio output opens. port, irq and dma then hold the card's resources: the values
// passed in where the card can use them, its defaults for the others. False leaves them
// as they were.
bool DetectCard(uint16_t kind, uint16_t& port, uint16_t& irq, uint16_t& dma);

// Programs card kind 1 to 8 (8: silent) at its resources; amplification 100, and the
// command entry becomes available. False when the card's output cannot be opened.
bool SetupDevice(uint16_t kind, uint16_t port, uint16_t irq, uint16_t dma);

// The hook called while loading; null for none.
void SetLoadProgressHook(KitProgressHook hook);

// A MOD module read from the open file at its current position: the header, then the
// patterns and samples that header promises, all relative to that position. Null when the
// file holds no complete MOD module there.
KitModule* LoadModFromFile(DosFile& file, bool load_samples);

// A module file (DOS path) read by the loader that its name's extension picks: the first of
// ".SDM", ".S3M", ".MTM", ".MOD", ".STM", ".669", ".ULT", ".FAR", ".PTM" found in the upper-cased
// name. ".SDM" is the kit's own loader, which takes any module format libxmp reads (of 256
// bytes or more, as libxmp's file loader takes them); every other loader takes only a
// complete module of its own format, every part its header names within the file. Null when no loader is named, the file cannot be read, or the loader or
// libxmp refuses it.
KitModule* LoadModuleFile(const std::string& path, bool load_samples);

// The entry point for kit commands, after SetupDevice; null before.
KitCommandFn GetCommandEntry();

// Surround mixing on or off; kept for StartPlayback when nothing plays yet.
void SetSurround(bool on);
// On: the music is mixed only in PollMixer; off: the card mixes on its own. Repeating the
// current mode does nothing; the Gravis UltraSound mixes in hardware and ignores it.
void SetPolling(bool on);
// Output scaled by percent / 100 (0 to 150) and clipped.
void SetAmplification(uint16_t percent);

// Plays a module from its start at its own global volume. speed 0 keeps the module's own
// starting speed (ticks per row); rate_hz is the output rate; ntsc 1 runs the Amiga clock
// at its NTSC rate (a little higher in pitch and tempo), 0 at PAL. False without a set-up
// card or a module.
bool StartPlayback(KitModule* module, uint16_t speed, uint16_t rate_hz, uint16_t ntsc);
// In polling mode, the mixing and song advance due by now.
void PollMixer();
// Music volume (0 to 64) one lower, not below 0.
void VolumeStepDown();
void StopPlayback();
// Releases the card; playback stops first.
void CloseDevice();
// Releases a module and its samples (stopping it first when it plays); module becomes null.
void FreeModule(KitModule*& module);

// Read-outs of the kit's state.
uint16_t KitMusicVolume();
uint16_t KitAmplification();
bool KitIsPolling();
bool KitIsPlaying();
// The rate the module is mixed at (differs from the output rate under NTSC timing).
uint32_t KitMixRateHz();
// The title a module carries.
std::string KitModuleTitle(const KitModule* module);
