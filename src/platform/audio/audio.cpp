#include "platform/audio/audio.h"

#include <cmath>

#include "platform/audio/internal.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/vga_timing.h"

namespace {

struct Output {
  std::string capture_path;  // empty: the sound device
  bool capture = false;      // the open output is the capture output
  bool open = false;
  uint32_t rate_hz = 0;
  size_t block_frames = 0;  // the device's block; the capture writes as the clock goes
  int lock_depth = 0;
};

Output output;

// The output closes as the run ends, before the display: the sound stops at once, and the
// capture is complete up to the last moment of the run. A capture that could not be
// completed ends the run with exit code 2 and its reason.
void CloseAtEnd(int) {
  std::string error;
  if (!AudioClose(&error)) ProcessOutputFailed(error);
}

void ConnectOnce() {
  static bool connected = false;
  if (connected) return;
  ProcessOnEnd(CloseAtEnd);
  ClockOnFrameStart(AudioCaptureUntilUs);
  connected = true;
}

}  // namespace

void AudioUseCapture(const std::string& wav_path) {
  output.capture_path = wav_path;
}

bool AudioIsCapture() {
  return output.open ? output.capture : !output.capture_path.empty();
}

bool AudioOpen(uint32_t rate_hz, std::string* error) {
  if (output.open && output.capture) {
    // A WAV file has one rate: it may still change while nothing has been written.
    if (AudioCaptureFrames() == 0) {
      AudioCaptureSetRate(rate_hz);
      output.rate_hz = rate_hz;
    }
    return true;
  }
  if (output.open && output.rate_hz == rate_hz) return true;
  if (output.open) {
    AudioDeviceClose();
    output.open = false;
  }
  AudioMixReset();
  ConnectOnce();
  if (!output.capture_path.empty()) {
    if (!AudioCaptureOpen(output.capture_path, rate_hz, error)) return false;
    output.capture = true;
    output.rate_hz = rate_hz;
    output.block_frames = 0;
  } else {
    uint32_t got_hz = 0;
    size_t block = 0;
    if (!AudioDeviceOpen(rate_hz, &got_hz, &block, error)) return false;
    output.capture = false;
    output.rate_hz = got_hz;
    output.block_frames = block;
  }
  output.open = true;
  return true;
}

bool AudioIsOpen() {
  return output.open;
}

uint32_t AudioRateHz() {
  return output.rate_hz;
}

bool AudioClose(std::string* error) {
  if (!output.open) return true;
  bool ok = true;
  if (output.capture) {
    AudioCaptureUntilUs(ClockNowUs());
    ok = AudioCaptureClose(error);
  } else {
    AudioDeviceClose();
  }
  output.open = false;
  output.rate_hz = 0;
  AudioSetMusicSource(nullptr);
  AudioSetPolled(false);
  AudioMixReset();
  return ok;
}

void AudioLock() {
  if (!output.open) return;
  if (output.lock_depth++ > 0) return;
  if (output.capture)
    AudioCaptureUntilUs(ClockNowUs());
  else
    AudioDeviceLock();
}

void AudioUnlock() {
  if (!output.open || output.lock_depth == 0) return;
  if (--output.lock_depth > 0) return;
  if (!output.capture) AudioDeviceUnlock();
}

size_t AudioPollTargetFrames() {
  size_t display_frame = static_cast<size_t>(std::ceil(output.rate_hz / kRefreshRate_hz));
  return output.block_frames + 2 * display_frame;
}

void AudioSpeaker(uint32_t frequency_hz) {
  if (!output.open) return;
  AudioLock();
  AudioPushSpeakerEvent(frequency_hz, ClockNowUs());
  AudioUnlock();
}
