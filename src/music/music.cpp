#include "music/music.h"

// No sound output exists yet: the music neither starts nor needs stopping, and the
// viewer never switches to polling.
bool PollMixView = false;

void StartMusic() {}
void StopMusic() {}
void SetPolling(bool) {}
void PollMixer() {}
