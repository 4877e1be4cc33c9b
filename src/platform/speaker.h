// The PC speaker: a square wave at a frequency while it is on. Each tone is reported
// when it stops, so the frame log can show it.
#pragma once

#include <cstdint>

void SpeakerOn(uint32_t frequency_hz);
void SpeakerOff();
bool SpeakerIsOn();
