// The capture output: a 16-bit stereo PCM WAV file of exactly what would be heard, one
// frame per 1 / rate seconds of the clock from the moment it was opened (the start of the
// run, when the options ask for it).
#include <algorithm>
#include <cstring>

#include "platform/audio/audio.h"
#include "platform/audio/internal.h"
#include "platform/clock.h"
#include "platform/output_file.h"
#include "platform/process.h"

namespace {

constexpr size_t kChunkFrames = 4096;
// A file written in place (one a descriptor names) has its header brought up to date this
// often, so a run cut short leaves a playable file there; a file being replaced is seen
// only once complete.
constexpr uint64_t kHeaderEveryFrames = 65536;

struct Capture {
  OutputFile file;
  bool seekable = false;  // false: a pipe, which gets a streaming header
  bool header_written = false;
  uint32_t rate_hz = 0;
  int64_t origin_us = 0;  // the clock time of the first frame
  uint64_t frames = 0;
  uint64_t frames_in_header = 0;
};

Capture capture;

void PutLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The 44-byte header. It goes out before the first frame (the rate may change until then)
// and is brought up to date where the output can be rewound. A pipe cannot be: when frames
// follow its header, that gives the largest sizes, which players read as "up to the end of
// the stream".
void WriteHeader(bool frames_follow) {
  uint8_t h[44];
  const uint64_t data_bytes64 = capture.frames * 4;
  uint32_t data_bytes =
      data_bytes64 > 0xFFFFFFDBu ? 0xFFFFFFDBu : static_cast<uint32_t>(data_bytes64);
  uint32_t riff_bytes = 36 + data_bytes;
  if (!capture.seekable && frames_follow) {
    data_bytes = 0xFFFFFFFFu;
    riff_bytes = 0xFFFFFFFFu;
  }
  std::memcpy(h, "RIFF", 4);
  PutLe(h + 4, riff_bytes, 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe(h + 16, 16, 4);  // format chunk size
  PutLe(h + 20, 1, 2);   // PCM
  PutLe(h + 22, 2, 2);   // channels
  PutLe(h + 24, capture.rate_hz, 4);
  PutLe(h + 28, capture.rate_hz * 4, 4);  // bytes per second
  PutLe(h + 32, 4, 2);                    // bytes per frame
  PutLe(h + 34, 16, 2);                   // bits per sample
  std::memcpy(h + 36, "data", 4);
  PutLe(h + 40, data_bytes, 4);
  if (!capture.header_written) {
    OutputWrite(&capture.file, h, sizeof h);
  } else if (capture.seekable) {
    OutputWriteAt(&capture.file, 0, h, sizeof h);
  }
  capture.header_written = true;
  capture.frames_in_header = capture.frames;
}

std::string WriteFailure(const std::string& reason) {
  return "cannot write " + capture.file.path + ": " + reason;
}

// A capture that has stopped being written ends the run at once with the reason, as a frame
// log does, rather than leave a file that looks complete after a run that ends as usual.
void EndRunWhenUnwritten() {
  if (capture.file.failure == 0 || !OutputIsOpen(capture.file)) return;
  const std::string reason = OutputFailure(capture.file);
  OutputDiscard(&capture.file);
  ProcessOutputFailed(WriteFailure(reason));
}

}  // namespace

bool AudioCaptureOpen(const std::string& path, uint32_t rate_hz, std::string* error) {
  capture = Capture();
  std::string reason;
  if (!OutputOpen(path, &capture.file, &reason)) {
    *error = "cannot write " + path + ": " + reason;
    return false;
  }
  capture.seekable = OutputSeekable(capture.file);
  capture.rate_hz = rate_hz;
  capture.origin_us = ClockNowUs();
  return true;
}

uint64_t AudioCaptureFrames() {
  return capture.frames;
}

void AudioCaptureSetRate(uint32_t rate_hz) {
  if (capture.frames == 0) capture.rate_hz = rate_hz;
}

void AudioCaptureUntilUs(int64_t time_us) {
  if (!OutputIsOpen(capture.file) || !AudioIsCapture() || time_us <= capture.origin_us) return;
  uint64_t target = static_cast<uint64_t>(time_us - capture.origin_us) * capture.rate_hz / 1000000;
  int16_t block[kChunkFrames * 2];
  while (capture.frames < target) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(kChunkFrames, target - capture.frames));
    AudioMixBlock(block, n, capture.rate_hz, static_cast<int64_t>(capture.frames),
                  capture.origin_us);
    if (!capture.header_written) WriteHeader(true);
    // WAV samples are little-endian, as this host's are.
    OutputWrite(&capture.file, block, n * 4);
    capture.frames += n;
    AudioCountBlock(n, 0, false);
  }
  if (capture.seekable && !capture.file.replacing &&
      capture.frames - capture.frames_in_header >= kHeaderEveryFrames)
    WriteHeader(false);
  EndRunWhenUnwritten();
}

bool AudioCaptureClose(std::string* error) {
  if (!OutputIsOpen(capture.file)) return true;
  WriteHeader(false);
  std::string reason;
  if (!OutputClose(&capture.file, &reason)) {
    *error = WriteFailure(reason);
    return false;
  }
  return true;
}
