// Display check, retrace waits and the speaker tone that the screen code shares.
#pragma once

#include <cstdint>

// Ends the run with exit code 0 unless the display is in text mode 2, 3 or 7.
void CheckDisplayMode();
// Returns once the vertical retrace is in progress (at once when it already is).
void WaitRetrace();
// Returns at the end of a vertical retrace: the one in progress, else the next.
void WaitRetraceEnd();
// The speaker at frequency_hz for duration_ms.
void Beep(uint16_t frequency_hz, uint16_t duration_ms);
