// What the two audio outputs (the sound device and the capture file) share: the mixer that
// fills their blocks. Private to src/platform/audio*.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Fills a block of interleaved stereo frames with the music and the speaker.
// first_frame >= 0: the block starts at that frame of a stream whose frame k lies at
// origin_us + k / rate seconds on the clock (the capture output), so speaker changes land
// on the frame of the moment they were made. first_frame < 0: the device's stream, whose
// blocks are played some time after they are mixed; the speaker's changes keep their
// spacing there, counted from the first change the device sees after a silence, which
// plays one block (of this block's size) after the start of the block that saw it.
void AudioMixBlock(int16_t* stereo, size_t frames, uint32_t rate_hz, int64_t first_frame,
                   int64_t origin_us);
// Queues a speaker change made at time_us (lock held).
void AudioPushSpeakerEvent(uint32_t frequency_hz, int64_t time_us);
// Forgets queued music and speaker changes, for a fresh output.
void AudioMixReset();
// Adds a block to the statistics.
void AudioCountBlock(size_t frames, int64_t mix_us, bool late);

// The device (device.cpp).
bool AudioDeviceOpen(uint32_t rate_hz, uint32_t* got_rate_hz, size_t* block_frames,
                     std::string* error);
void AudioDeviceClose();
void AudioDeviceLock();
void AudioDeviceUnlock();

// The capture output (capture.cpp).
bool AudioCaptureOpen(const std::string& path, uint32_t rate_hz, std::string* error);
// Frames written so far; the rate cannot change after the first.
uint64_t AudioCaptureFrames();
void AudioCaptureSetRate(uint32_t rate_hz);
bool AudioCaptureClose(std::string* error);
