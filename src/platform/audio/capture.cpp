// The capture output: a 16-bit stereo PCM WAV file of exactly what would be heard, one
// frame per 1 / rate seconds of the clock from the moment it was opened (the start of the
// run, when the options ask for it).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/audio/audio.h"
#include "platform/audio/internal.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace {

constexpr size_t kChunkFrames = 4096;
// The header is brought up to date this often, so a run cut short leaves a playable file.
constexpr uint64_t kHeaderEveryFrames = 65536;

struct Capture {
  FILE* file = nullptr;
  std::string path;
  uint32_t rate_hz = 0;
  int64_t origin_us = 0;  // the clock time of the first frame
  uint64_t frames = 0;
  uint64_t frames_in_header = 0;
  int write_errno = 0;  // first failure to write
};

Capture capture;

void PutLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Writes the 44-byte header at the start of the file and returns to its end.
void WriteHeader() {
  uint8_t h[44];
  uint64_t data_bytes64 = capture.frames * 4;
  uint32_t data_bytes =
      data_bytes64 > 0xFFFFFFDBu ? 0xFFFFFFDBu : static_cast<uint32_t>(data_bytes64);
  std::memcpy(h, "RIFF", 4);
  PutLe(h + 4, 36 + data_bytes, 4);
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
  if (std::fseek(capture.file, 0, SEEK_SET) != 0 ||
      std::fwrite(h, 1, sizeof h, capture.file) != sizeof h) {
    if (capture.write_errno == 0) capture.write_errno = errno != 0 ? errno : EIO;
  }
  std::fseek(capture.file, 0, SEEK_END);
  capture.frames_in_header = capture.frames;
}

std::string WriteFailure() {
  return "cannot write " + capture.path + ": " + std::strerror(capture.write_errno);
}

// A capture that has stopped being written ends the run at once with the reason, as a frame
// log does, rather than leave a file that looks complete after a run that ends as usual.
void EndRunWhenUnwritten() {
  if (capture.write_errno == 0 || capture.file == nullptr) return;
  std::fclose(capture.file);
  capture.file = nullptr;
  ProcessOutputFailed(WriteFailure());
}

}  // namespace

bool AudioCaptureOpen(const std::string& path, uint32_t rate_hz, std::string* error) {
  capture = Capture();
  capture.file = std::fopen(path.c_str(), "wb");
  if (capture.file == nullptr) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  capture.path = path;
  capture.rate_hz = rate_hz;
  capture.origin_us = ClockNowUs();
  WriteHeader();
  return true;
}

uint64_t AudioCaptureFrames() {
  return capture.frames;
}

void AudioCaptureSetRate(uint32_t rate_hz) {
  if (capture.frames == 0) capture.rate_hz = rate_hz;
}

void AudioCaptureUntilUs(int64_t time_us) {
  if (capture.file == nullptr || !AudioIsCapture() || time_us <= capture.origin_us) return;
  uint64_t target = static_cast<uint64_t>(time_us - capture.origin_us) * capture.rate_hz / 1000000;
  int16_t block[kChunkFrames * 2];
  while (capture.frames < target) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(kChunkFrames, target - capture.frames));
    AudioMixBlock(block, n, capture.rate_hz, static_cast<int64_t>(capture.frames),
                  capture.origin_us);
    // WAV samples are little-endian, as this host's are.
    if (std::fwrite(block, 4, n, capture.file) != n && capture.write_errno == 0)
      capture.write_errno = errno != 0 ? errno : EIO;
    capture.frames += n;
    AudioCountBlock(n, 0, false);
  }
  if (capture.frames - capture.frames_in_header >= kHeaderEveryFrames) WriteHeader();
  EndRunWhenUnwritten();
}

bool AudioCaptureClose(std::string* error) {
  if (capture.file == nullptr) return true;
  WriteHeader();
  if (std::fclose(capture.file) != 0 && capture.write_errno == 0) capture.write_errno = errno;
  capture.file = nullptr;
  if (capture.write_errno != 0) {
    *error = WriteFailure();
    return false;
  }
  return true;
}
