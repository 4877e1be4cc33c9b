// The audio output through its capture: the speaker's tones where and as long as the
// program made them, the file in step with the clock, and the WAV file itself. And the
// sound device's stream, mixed block by block as the device asks for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e_util.h"  // ReadHostFile
#include "platform/audio/audio.h"
#include "platform/audio/internal.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "temp_tree.h"
#include "wav_util.h"

namespace {

class AudioCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockUseVirtual(true);
    PowerOn(3);
    path_ = tree_.Path("out.wav");
    AudioUseCapture(path_);
  }
  void TearDown() override {
    std::string error;
    AudioClose(&error);
    AudioUseCapture("");
  }
  Wav CloseAndRead() {
    std::string error;
    EXPECT_TRUE(AudioClose(&error)) << error;
    return ReadWav(path_);
  }
  TempTree tree_;
  std::string path_;
};

void Tone(int64_t at_ms, uint32_t frequency_hz, int64_t length_ms) {
  ClockSleepUntilUs(at_ms * 1000);
  SpeakerOn(frequency_hz);
  ClockSleepUs(length_ms * 1000);
  SpeakerOff();
}

TEST_F(AudioCaptureTest, SpeakerTonesLandWhereAndAsLongAsTheyWereMade) {
  std::string error;
  ASSERT_TRUE(AudioOpen(44100, &error)) << error;
  struct {
    int64_t at_ms;
    uint32_t frequency_hz;
    int64_t length_ms;
  } kCases[] = {{100, 1500, 4}, {250, 1200, 2}, {400, 500, 4}, {555, 200, 2}, {700, 440, 300}};
  for (const auto& c : kCases) Tone(c.at_ms, c.frequency_hz, c.length_ms);
  ClockSleepUntilUs(1100000);
  Wav wav = CloseAndRead();
  ASSERT_EQ(wav.error, "");
  EXPECT_EQ(wav.rate_hz, 44100u);
  EXPECT_EQ(wav.Frames(), 44100u * 11 / 10);  // the whole run, in step with the clock

  std::vector<::Tone> tones = FindTones(wav);
  ASSERT_EQ(tones.size(), std::size(kCases));
  for (size_t i = 0; i < tones.size(); ++i) {
    const auto& c = kCases[i];
    SCOPED_TRACE(c.frequency_hz);
    EXPECT_NEAR(tones[i].start_ms, static_cast<double>(c.at_ms), 0.05);
    EXPECT_NEAR(tones[i].length_ms, static_cast<double>(c.length_ms), 0.05);
    // 200 Hz for 2 ms is less than a cycle: only its length can be told.
    if (tones[i].frequency_hz != 0.0)
      EXPECT_NEAR(tones[i].frequency_hz, c.frequency_hz, c.frequency_hz * 0.03);
    else
      EXPECT_LT(c.length_ms * c.frequency_hz, 1000);
  }
  EXPECT_GT(Peak(wav, wav.FrameAtMs(700), wav.FrameAtMs(300)), 3000);
}

TEST_F(AudioCaptureTest, BackToBackTonesChangePitchWithoutAGap) {
  std::string error;
  ASSERT_TRUE(AudioOpen(44100, &error)) << error;
  ClockSleepUntilUs(50000);
  // A bounce with its extra tone: 4 ms at 1500 Hz, then the 2 ms click at 1200 Hz.
  SpeakerOn(1500);
  ClockSleepUs(4000);
  SpeakerOff();
  SpeakerOn(1200);
  ClockSleepUs(2000);
  SpeakerOff();
  ClockSleepUntilUs(100000);
  Wav wav = CloseAndRead();
  std::vector<::Tone> tones = FindTones(wav);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].length_ms, 6.0, 0.05);
  EXPECT_NEAR(Frequency(wav, wav.FrameAtMs(50), wav.FrameAtMs(4)), 1500, 60);
  EXPECT_NEAR(Frequency(wav, wav.FrameAtMs(54), wav.FrameAtMs(2)), 1200, 90);
}

TEST_F(AudioCaptureTest, RateCanChangeUntilTheFirstFrameIsWritten) {
  std::string error;
  ASSERT_TRUE(AudioOpen(44100, &error)) << error;
  ASSERT_TRUE(AudioOpen(22050, &error)) << error;
  EXPECT_EQ(AudioRateHz(), 22050u);
  ClockSleepUs(100000);
  ASSERT_TRUE(AudioOpen(8000, &error)) << error;
  EXPECT_EQ(AudioRateHz(), 22050u);  // a WAV file keeps one rate
  ClockSleepUs(100000);
  Wav wav = CloseAndRead();
  EXPECT_EQ(wav.rate_hz, 22050u);
  EXPECT_EQ(wav.Frames(), 22050u / 5);
  EXPECT_EQ(LongestSilence(wav, 0, wav.Frames()), wav.Frames());  // nothing played: exact zeros
}

// A file the capture writes in place (a descriptor the run was given) has its header kept
// up to date: a run cut short there still leaves a playable file.
TEST_F(AudioCaptureTest, HeaderIsKeptCurrentWhileTheRunGoesOn) {
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  AudioUseCapture("/dev/fd/" + std::to_string(fd));
  std::string error;
  ASSERT_TRUE(AudioOpen(44100, &error)) << error;
  // Two seconds of frame starts.
  ClockSleepUs(2000000);
  Wav partial = ReadWav(path_, true);
  ASSERT_EQ(partial.error, "");
  EXPECT_GT(partial.Frames(), 44100u);
  Wav wav = CloseAndRead();
  EXPECT_EQ(wav.Frames(), 88200u);
  close(fd);
}

// A capture file takes the place of the old one only when complete, with its mode.
TEST_F(AudioCaptureTest, AnOldFileStaysUntilTheCaptureIsCompleteAndKeepsItsMode) {
  tree_.Write("out.wav", "an older capture");
  chmod(path_.c_str(), 0600);
  std::string error;
  ASSERT_TRUE(AudioOpen(44100, &error)) << error;
  ClockSleepUs(2000000);
  EXPECT_TRUE(ReadHostFile(path_) == "an older capture") << "the old file was written over";
  Wav wav = CloseAndRead();
  ASSERT_EQ(wav.error, "");
  EXPECT_EQ(wav.Frames(), 88200u);
  struct stat st = {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree_.root()),
                          std::filesystem::directory_iterator()),
            1);  // nothing else was left beside it
}

// A pipe cannot be rewound to write the sizes at the end: the header says "a stream".
TEST_F(AudioCaptureTest, APipeGetsAStreamingHeader) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  AudioUseCapture("/dev/fd/" + std::to_string(fds[1]));
  std::string error;
  ASSERT_TRUE(AudioOpen(8000, &error)) << error;
  ClockSleepUs(500000);
  ASSERT_TRUE(AudioClose(&error)) << error;
  close(fds[1]);
  std::string bytes;
  char chunk[4096];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;)
    bytes.append(chunk, static_cast<size_t>(n));
  close(fds[0]);
  ASSERT_EQ(bytes.size(), 44u + 4000u * 4);  // the header and half a second of frames
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\xFF'));
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(bytes.substr(40, 4), std::string(4, '\xFF'));
}

TEST_F(AudioCaptureTest, UnwritableCaptureIsRefusedWithItsReason) {
  AudioUseCapture(tree_.Path("no/such/dir/out.wav"));
  std::string error;
  EXPECT_FALSE(AudioOpen(44100, &error));
  EXPECT_NE(error.find("no/such/dir/out.wav"), std::string::npos) << error;
  EXPECT_FALSE(AudioIsOpen());
}

// The sound device asks for a block of 512 frames about every 11.6 ms and plays it a while
// later; the program's speaker changes reach the mixer when it makes them. Driven that way,
// with the device's requests at several phases against the tones, each tone keeps its
// length, back-to-back tones keep their spacing, and a tone after a silence plays within
// two blocks of being made.
TEST(AudioDeviceStream, SpeakerTonesKeepTheirLengthsAndSpacing) {
  constexpr uint32_t kRate_hz = 44100;
  constexpr size_t kBlockFrames = 512;
  constexpr double kBlock_us = kBlockFrames * 1e6 / kRate_hz;
  struct Change {
    int64_t at_us;
    uint32_t frequency_hz;  // 0: off
  };
  // A bounce (4 ms at 1500 Hz, at once 2 ms at 1200 Hz), a click alone, a long tone.
  const Change kChanges[] = {{100000, 1500}, {104000, 0}, {104000, 1200}, {106000, 0},
                             {250000, 1200}, {252000, 0}, {400000, 500},  {440000, 0}};
  struct Expected {
    int64_t made_us;  // when the program started it
    double length_ms;
  } kTones[] = {{100000, 6.0}, {250000, 2.0}, {400000, 40.0}};
  for (const double first_request_us : {0.0, 1000.0, 5000.0, 11000.0}) {
    SCOPED_TRACE(first_request_us);
    AudioMixReset();
    Wav stream;
    stream.rate_hz = kRate_hz;
    std::vector<double> requested_us;  // when each block was asked for
    size_t next_change = 0;
    int16_t block[kBlockFrames * 2];
    for (double now_us = first_request_us; now_us < 600000; now_us += kBlock_us) {
      while (next_change < std::size(kChanges) && kChanges[next_change].at_us <= now_us) {
        AudioPushSpeakerEvent(kChanges[next_change].frequency_hz, kChanges[next_change].at_us);
        ++next_change;
      }
      AudioMixBlock(block, kBlockFrames, kRate_hz, -1, 0);
      stream.samples.insert(stream.samples.end(), block, block + kBlockFrames * 2);
      requested_us.push_back(now_us);
    }
    const std::vector<::Tone> tones = FindTones(stream);
    ASSERT_EQ(tones.size(), std::size(kTones));
    for (size_t i = 0; i < tones.size(); ++i) {
      SCOPED_TRACE(kTones[i].made_us);
      EXPECT_NEAR(tones[i].length_ms, kTones[i].length_ms, 0.05);
      const auto start = static_cast<size_t>(tones[i].start_ms * kRate_hz / 1000.0 + 0.5);
      const double mixed_us =
          requested_us[start / kBlockFrames] + (start % kBlockFrames) * 1e6 / kRate_hz;
      EXPECT_GE(mixed_us, static_cast<double>(kTones[i].made_us));
      EXPECT_LE(mixed_us, static_cast<double>(kTones[i].made_us) + 2 * kBlock_us);
    }
    // The bounce changes pitch 4 ms in, as it was made.
    const size_t bounce = stream.FrameAtMs(tones[0].start_ms);
    EXPECT_NEAR(Frequency(stream, bounce, stream.FrameAtMs(4)), 1500, 60);
    EXPECT_NEAR(Frequency(stream, bounce + stream.FrameAtMs(4), stream.FrameAtMs(2)), 1200, 90);
  }
  AudioMixReset();
}

}  // namespace
