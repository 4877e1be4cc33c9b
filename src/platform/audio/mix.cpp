// The mixer behind both audio outputs: music (rendered or queued) plus the speaker's
// square wave. Everything here is read by the device's thread and changed by the program
// only under the audio lock.
#include <algorithm>
#include <cstring>

#include "platform/audio/audio.h"
#include "platform/audio/internal.h"

namespace {

// Loud enough to hear over the music, well short of full scale: about -16 dBFS.
constexpr int32_t kSpeakerLevel = 5000;
// About 0.19 s at 44100 Hz: far more than a poll tops it up to.
constexpr size_t kQueueFrames = 8192;
constexpr size_t kSpeakerEvents = 256;

struct SpeakerEvent {
  uint32_t frequency_hz = 0;
  int64_t time_us = 0;
};

struct Mixer {
  AudioRenderFn render = nullptr;
  bool polled = false;
  // Polled music: a ring of interleaved frames.
  int16_t queue[kQueueFrames * 2] = {};
  size_t queue_head = 0;
  size_t queue_count = 0;
  // Speaker changes not yet reached by the stream, oldest first.
  SpeakerEvent events[kSpeakerEvents] = {};
  size_t event_head = 0;
  size_t event_count = 0;
  // The square wave as the stream has it now.
  uint32_t speaker_hz = 0;
  uint32_t phase = 0;
  // The device's timeline: the clock time its next frame stands for, and whether it is
  // waiting for a change to start from (the speaker off and nothing pending).
  double device_us = 0.0;
  bool device_idle = true;
  AudioStats stats;
};

Mixer mixer;

int16_t Clip(int32_t v) {
  return static_cast<int16_t>(
      std::clamp(v, static_cast<int32_t>(-32768), static_cast<int32_t>(32767)));
}

// True when a change at time_us is due by the end of frame (capture timeline).
bool DueByFrameEnd(int64_t time_us, int64_t frame, uint32_t rate_hz) {
  return time_us * static_cast<int64_t>(rate_hz) < (frame + 1) * 1000000;
}

void ApplyEvent() {
  uint32_t hz = mixer.events[mixer.event_head].frequency_hz;
  // A tone from silence starts at the beginning of its cycle, as the timer's output does.
  if (mixer.speaker_hz == 0 && hz != 0) mixer.phase = 0;
  mixer.speaker_hz = hz;
  mixer.event_head = (mixer.event_head + 1) % kSpeakerEvents;
  --mixer.event_count;
}

void MixMusic(int16_t* stereo, size_t frames) {
  size_t done = 0;
  while (done < frames && mixer.queue_count > 0) {
    size_t run = std::min({frames - done, mixer.queue_count, kQueueFrames - mixer.queue_head});
    std::memcpy(stereo + done * 2, mixer.queue + mixer.queue_head * 2, run * 4);
    mixer.queue_head = (mixer.queue_head + run) % kQueueFrames;
    mixer.queue_count -= run;
    done += run;
  }
  if (done == frames) return;
  if (!mixer.polled && mixer.render != nullptr) {
    mixer.render(stereo + done * 2, frames - done);
    return;
  }
  std::memset(stereo + done * 2, 0, (frames - done) * 4);
  if (mixer.polled && mixer.render != nullptr) mixer.stats.starved_frames += frames - done;
}

}  // namespace

void AudioMixBlock(int16_t* stereo, size_t frames, uint32_t rate_hz, int64_t first_frame,
                   int64_t origin_us) {
  MixMusic(stereo, frames);
  bool device = first_frame < 0;
  const double frame_us = 1e6 / rate_hz;
  if (device && mixer.device_idle && mixer.event_count > 0) {
    // The device asks for its next block about one block after this one, and by then the
    // program has made every change of the time this block would cover: the first change
    // after a silence plays from the start of the next block, so no change reaches the
    // mixer after its moment has been mixed (a 2 ms click would last a whole block).
    mixer.device_us = static_cast<double>(mixer.events[mixer.event_head].time_us) -
                      static_cast<double>(frames) * frame_us;
    mixer.device_idle = false;
  }
  const uint32_t step_base = rate_hz;
  for (size_t i = 0; i < frames; ++i) {
    while (mixer.event_count > 0) {
      int64_t t = mixer.events[mixer.event_head].time_us;
      bool due = device
                     ? static_cast<double>(t) < mixer.device_us + frame_us
                     : DueByFrameEnd(t - origin_us, first_frame + static_cast<int64_t>(i), rate_hz);
      if (!due) break;
      ApplyEvent();
    }
    if (device) mixer.device_us += frame_us;
    if (mixer.speaker_hz == 0) continue;
    // 32-bit phase: the wave is high in the first half of each cycle.
    mixer.phase +=
        static_cast<uint32_t>((static_cast<uint64_t>(mixer.speaker_hz) << 32) / step_base);
    int32_t level = (mixer.phase & 0x80000000u) == 0 ? kSpeakerLevel : -kSpeakerLevel;
    stereo[i * 2] = Clip(stereo[i * 2] + level);
    stereo[i * 2 + 1] = Clip(stereo[i * 2 + 1] + level);
  }
  if (device && mixer.speaker_hz == 0 && mixer.event_count == 0) mixer.device_idle = true;
}

void AudioMixReset() {
  mixer.queue_head = mixer.queue_count = 0;
  mixer.event_head = mixer.event_count = 0;
  mixer.speaker_hz = 0;
  mixer.phase = 0;
  mixer.device_idle = true;
}

void AudioCountBlock(size_t frames, int64_t mix_us, bool late) {
  ++mixer.stats.blocks;
  mixer.stats.mixed_frames += frames;
  mixer.stats.mix_us += mix_us;
  if (late) ++mixer.stats.late_blocks;
}

void AudioSetMusicSource(AudioRenderFn render) {
  mixer.render = render;
}

void AudioSetPolled(bool polled) {
  mixer.polled = polled;
}

size_t AudioQueuedFrames() {
  return mixer.queue_count;
}

void AudioQueue(const int16_t* stereo, size_t frames) {
  frames = std::min(frames, kQueueFrames - mixer.queue_count);
  for (size_t i = 0; i < frames; ++i) {
    size_t at = (mixer.queue_head + mixer.queue_count) % kQueueFrames;
    mixer.queue[at * 2] = stereo[i * 2];
    mixer.queue[at * 2 + 1] = stereo[i * 2 + 1];
    ++mixer.queue_count;
  }
}

void AudioClearQueue() {
  mixer.queue_head = mixer.queue_count = 0;
}

// Called by AudioSpeaker with the lock held.
void AudioPushSpeakerEvent(uint32_t frequency_hz, int64_t time_us) {
  if (mixer.event_count == kSpeakerEvents) {
    // Nobody has played the changes for a long while: the oldest matter least.
    mixer.event_head = (mixer.event_head + 1) % kSpeakerEvents;
    --mixer.event_count;
  }
  mixer.events[(mixer.event_head + mixer.event_count) % kSpeakerEvents] = {frequency_hz, time_us};
  ++mixer.event_count;
}

AudioStats AudioGetStats() {
  AudioLock();
  AudioStats stats = mixer.stats;
  AudioUnlock();
  return stats;
}
