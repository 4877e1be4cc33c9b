#include "platform/speaker.h"

#include <string>

#include "platform/audio/audio.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace {
bool speaker_on = false;
uint32_t speaker_hz = 0;
ToneWatcher tone_watcher = nullptr;
bool end_hook_set = false;
// Whether a tone may open the sound device when no output is open yet; once that has
// failed, tones stay silent instead of trying again at every click.
bool may_open_device = true;
bool open_failed = false;

// A tone still sounding when the run ends is reported as ending then.
void StopAtEnd(int) {
  SpeakerOff();
}

// The speaker needs the audio output; on the real clock a first tone opens it. Under the
// virtual clock only an output opened on purpose (the capture) sounds.
void EnsureOutput() {
  if (AudioIsOpen() || open_failed || !may_open_device || ClockIsVirtual()) return;
  std::string error;
  if (!AudioOpen(kSpeakerRate_hz, &error)) open_failed = true;
}
}  // namespace

void SpeakerOn(uint32_t frequency_hz) {
  if (speaker_on && frequency_hz == speaker_hz) return;
  SpeakerOff();
  if (!end_hook_set) {
    ProcessOnEnd(StopAtEnd);
    end_hook_set = true;
  }
  speaker_on = true;
  speaker_hz = frequency_hz;
  EnsureOutput();
  AudioSpeaker(frequency_hz);
  if (tone_watcher != nullptr) tone_watcher(true, ClockNowUs(), speaker_hz);
}

void SpeakerOff() {
  if (!speaker_on) return;
  speaker_on = false;
  AudioSpeaker(0);
  if (tone_watcher != nullptr) tone_watcher(false, ClockNowUs(), speaker_hz);
}

bool SpeakerIsOn() {
  return speaker_on;
}

void SpeakerWatchTones(ToneWatcher watcher) {
  tone_watcher = watcher;
}

void SpeakerAllowDevice(bool allow) {
  may_open_device = allow;
}
