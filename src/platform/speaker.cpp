#include "platform/speaker.h"

#include "platform/clock.h"
#include "platform/frame_log.h"

namespace {
bool speaker_on = false;
uint32_t speaker_hz = 0;
int64_t started_us = 0;
}  // namespace

void SpeakerOn(uint32_t frequency_hz) {
  if (speaker_on && frequency_hz == speaker_hz) return;
  SpeakerOff();
  speaker_on = true;
  speaker_hz = frequency_hz;
  started_us = ClockNowUs();
}

void SpeakerOff() {
  if (!speaker_on) return;
  speaker_on = false;
  FrameLogTone(started_us, speaker_hz, ClockNowUs() - started_us);
}

bool SpeakerIsOn() { return speaker_on; }
