// The audio output: one 16-bit stereo stream that mixes the music and the PC speaker. It
// plays on the host's sound device (its own thread), or, as the capture output, writes
// exactly what would be heard to a WAV file in step with the clock.
//
// The music comes in one of two ways, as a sound card's mixing did: in interrupt mode the
// output asks the registered render function for every block it plays; in polling mode it
// plays only what has been queued, and silence once that runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the output the capture output, writing to wav_path; an empty path gives the sound
// device again. Takes effect at the next AudioOpen.
void AudioUseCapture(const std::string& wav_path);
bool AudioIsCapture();

// Opens the output at rate_hz, or asks an open one for that rate. The device always runs at
// the rate asked for (SDL converts the stream to whatever the hardware takes); the capture
// output keeps its rate once it has written anything, since a WAV file has one rate, so
// AudioRateHz() tells the rate the output really runs at. False with a one-line reason when
// there is no output to be had (no sound device, a capture file that cannot be created).
bool AudioOpen(uint32_t rate_hz, std::string* error);
bool AudioIsOpen();
uint32_t AudioRateHz();
// Ends the output: the device stops, the capture is written up to the current time and its
// file completed. False with a reason when the capture file could not be written.
bool AudioClose(std::string* error);
// The output is closed by itself when the run ends. A capture that cannot be written ends
// the run with exit code 2 and the reason (ProcessOutputFailed), when the write fails.

// The audio lock. The output holds it while it mixes; the program takes it around every
// change to what the mixer reads. For the capture output, taking it first writes the
// capture up to the current time, so that a change is heard from the moment it is made.
void AudioLock();
void AudioUnlock();

// The music source (null: none). In interrupt mode the output calls it, with the lock held,
// for frames of interleaved left and right samples at AudioRateHz().
using AudioRenderFn = void (*)(int16_t* stereo, size_t frames);
void AudioSetMusicSource(AudioRenderFn render);
// Polling mode on or off; call with the lock held. Queued frames play out first either way.
void AudioSetPolled(bool polled);
// The queue of polled frames; call with the lock held. Frames past its capacity are dropped.
size_t AudioQueuedFrames();
void AudioQueue(const int16_t* stereo, size_t frames);
void AudioClearQueue();
// How full a poll should leave the queue so that one poll per display frame plays without
// a gap: the device's block plus two display frames.
size_t AudioPollTargetFrames();

// The speaker: a square wave at frequency_hz (0: off). Durations and the gaps between
// tones come out as the program timed them.
void AudioSpeaker(uint32_t frequency_hz);

// Writes the capture up to time_us (nothing for the device); the clock calls it at each
// frame start.
void AudioCaptureUntilUs(int64_t time_us);

// What the output has done, for benchmarks: blocks mixed, blocks that came later than the
// device needed them, polled frames that found the queue empty while polling was on, and
// the time spent mixing.
struct AudioStats {
  uint64_t blocks = 0;
  uint64_t late_blocks = 0;
  uint64_t starved_frames = 0;
  uint64_t mixed_frames = 0;
  int64_t mix_us = 0;
};
AudioStats AudioGetStats();
