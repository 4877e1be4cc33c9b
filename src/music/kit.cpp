// The kit's card, playback and mixing. The card's mixing is the audio output's render call
// (interrupt mode) or PollMixer's top-up of the output's queue (polling mode); both run
// libxmp under the audio lock, then apply surround, volume and amplification.
#include "music/kit.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "music/kit_internal.h"
#include "platform/audio/audio.h"

namespace {

// The output's rate until StartPlayback asks for the module's.
constexpr uint32_t kDefaultRate_hz = 44100;
// Amiga master clocks: the module's notes are periods of these.
constexpr double kPalClock_hz = 3546895.0;
constexpr double kNtscClock_hz = 3579545.0;
// The rear channel of the surround mix lags the front by this much.
constexpr int kSurroundDelay_ms = 18;
// libxmp's stereo separation when surround is off, and the full width that surround uses.
constexpr int kNormalSeparation = 70;
constexpr int kSurroundSeparation = 100;

struct Kit {
  bool samples_in_ems = false;
  bool upper_memory = false;
  uint16_t card = 0;  // set up card kind, 0 none
  uint16_t port = 0;
  uint16_t irq = 0;
  uint16_t dma = 0;
  KitProgressHook progress = nullptr;
  bool polling = false;
  KitModule* playing = nullptr;
  uint32_t mix_rate_hz = 0;
  // Read by the mixer on the audio thread.
  std::atomic<bool> surround{false};
  std::atomic<int> amplification{100};
  std::atomic<int> volume{64};
  // The rear channel's delay line; only the mixer touches it after StartPlayback.
  std::vector<int32_t> rear;
  size_t rear_pos = 0;
  std::vector<int16_t> poll_buffer;
};

Kit kit;

int16_t Clip(int32_t v) {
  return static_cast<int16_t>(
      std::clamp(v, static_cast<int32_t>(-32768), static_cast<int32_t>(32767)));
}

// Runs with the audio lock held, from the output (interrupt mode) or PollMixer.
void Render(int16_t* stereo, size_t frames) {
  KitModule* module = kit.playing;
  if (module == nullptr ||
      xmp_play_buffer(module->context, stereo, static_cast<int>(frames * 4), 0) != 0) {
    std::memset(stereo, 0, frames * 4);
    return;
  }
  const bool surround = kit.surround.load(std::memory_order_relaxed) && !kit.rear.empty();
  const int32_t gain = kit.amplification.load(std::memory_order_relaxed) *
                       kit.volume.load(std::memory_order_relaxed);
  for (size_t i = 0; i < frames; ++i) {
    int32_t left = stereo[i * 2];
    int32_t right = stereo[i * 2 + 1];
    if (surround) {
      // The difference of the two sides, delayed and put out of phase between them: what a
      // surround decoder sends to the rear, and on two speakers a wider, enveloping image.
      int32_t rear = kit.rear[kit.rear_pos];
      kit.rear[kit.rear_pos] = (left - right) / 2;
      kit.rear_pos = (kit.rear_pos + 1) % kit.rear.size();
      left += rear * 3 / 5;
      right -= rear * 3 / 5;
    }
    // amplification in percent, volume in 64ths
    stereo[i * 2] = Clip(left * gain / 6400);
    stereo[i * 2 + 1] = Clip(right * gain / 6400);
  }
}

// Tops the output's queue up to its target; the lock must be held.
void TopUpQueue() {
  size_t queued = AudioQueuedFrames();
  size_t target = AudioPollTargetFrames();
  if (queued >= target) return;
  size_t frames = target - queued;
  kit.poll_buffer.resize(frames * 2);
  Render(kit.poll_buffer.data(), frames);
  AudioQueue(kit.poll_buffer.data(), frames);
}

void KitCommand(uint16_t command) {
  if (command == kKitVolumeStepDown) VolumeStepDown();
}

bool HasOutput(uint16_t card) {
  return card >= 1 && card <= 7;
}

}  // namespace

void KitReportProgress(int percent) {
  if (kit.progress != nullptr) kit.progress(percent);
}

void KitPrepare() {
  StopPlayback();
  kit.samples_in_ems = false;
  kit.upper_memory = false;
  kit.card = 0;
  kit.port = kit.irq = kit.dma = 0;
  kit.progress = nullptr;
  kit.surround = false;
  kit.amplification = 100;
  kit.volume = 64;
}

void SetMemoryOptions(bool samples_in_expanded_memory, bool allocate_upper_memory) {
  kit.samples_in_ems = samples_in_expanded_memory;
  kit.upper_memory = allocate_upper_memory;
}

bool KitSamplesInExpandedMemory() {
  return kit.samples_in_ems;
}
bool KitAllocatesUpperMemory() {
  return kit.upper_memory;
}

bool SetupDevice(uint16_t kind, uint16_t port, uint16_t irq, uint16_t dma) {
  if (kind < 1 || kind > kNoSoundCard) return false;
  if (HasOutput(kind) && !AudioIsOpen()) {
    std::string error;
    if (!AudioOpen(kDefaultRate_hz, &error)) return false;
  }
  kit.card = kind;
  kit.port = port;
  kit.irq = irq;
  kit.dma = dma;
  kit.amplification = 100;
  return true;
}

void SetLoadProgressHook(KitProgressHook hook) {
  kit.progress = hook;
}

KitCommandFn GetCommandEntry() {
  return kit.card != 0 ? KitCommand : nullptr;
}

void SetSurround(bool on) {
  AudioLock();
  kit.surround = on;
  if (kit.playing != nullptr)
    xmp_set_player(kit.playing->context, XMP_PLAYER_MIX,
                   on ? kSurroundSeparation : kNormalSeparation);
  AudioUnlock();
}

void SetPolling(bool on) {
  if (kit.card == kKitGravisUltraSound || on == kit.polling) return;
  kit.polling = on;
  if (!HasOutput(kit.card)) return;
  AudioLock();
  // What the card had mixed ahead before the switch still plays: without it the first
  // poll would come after a gap.
  if (on && kit.playing != nullptr) TopUpQueue();
  AudioSetPolled(on);
  AudioUnlock();
}

void SetAmplification(uint16_t percent) {
  kit.amplification = std::min<int>(percent, 150);
}

bool StartPlayback(KitModule* module, uint16_t speed, uint16_t rate_hz, uint16_t ntsc) {
  if (kit.card == 0 || module == nullptr) return false;
  StopPlayback();
  uint32_t output_hz = rate_hz;
  if (HasOutput(kit.card)) {
    std::string error;
    if (!AudioOpen(rate_hz, &error)) return false;
    output_hz = AudioRateHz();
  }
  // Under NTSC timing the module is mixed for a slower output than it plays on: every
  // note comes out higher by the ratio of the two Amiga clocks, and the tempo with it.
  double mix_hz = ntsc != 0 ? output_hz * kPalClock_hz / kNtscClock_hz : output_hz;
  kit.mix_rate_hz =
      static_cast<uint32_t>(std::clamp(mix_hz + 0.5, double{XMP_MIN_SRATE}, double{XMP_MAX_SRATE}));
  if (speed != 0) {
    xmp_module_info info;
    xmp_get_module_info(module->context, &info);
    info.mod->spd = speed;
  }
  AudioLock();
  bool started = xmp_start_player(module->context, static_cast<int>(kit.mix_rate_hz), 0) == 0;
  if (started) {
    // Player settings take only once the player runs.
    xmp_set_player(module->context, XMP_PLAYER_MIX,
                   kit.surround ? kSurroundSeparation : kNormalSeparation);
    kit.rear.assign(static_cast<size_t>(output_hz) * kSurroundDelay_ms / 1000 + 1, 0);
    kit.rear_pos = 0;
    kit.volume = 64;
    kit.polling = false;
    kit.playing = module;
    if (HasOutput(kit.card)) {
      AudioSetPolled(false);
      AudioClearQueue();
      AudioSetMusicSource(Render);
    }
  }
  AudioUnlock();
  return started;
}

void PollMixer() {
  if (!kit.polling || kit.playing == nullptr || !HasOutput(kit.card)) return;
  AudioLock();
  TopUpQueue();
  AudioUnlock();
}

void VolumeStepDown() {
  int volume = kit.volume.load();
  if (volume > 0) kit.volume = volume - 1;
}

void StopPlayback() {
  if (kit.playing == nullptr) return;
  AudioLock();
  if (HasOutput(kit.card)) {
    AudioSetMusicSource(nullptr);
    AudioSetPolled(false);
    AudioClearQueue();
  }
  xmp_end_player(kit.playing->context);
  kit.playing = nullptr;
  kit.polling = false;
  AudioUnlock();
}

void CloseDevice() {
  StopPlayback();
  kit.card = 0;
}

uint16_t KitMusicVolume() {
  return static_cast<uint16_t>(kit.volume.load());
}
uint16_t KitAmplification() {
  return static_cast<uint16_t>(kit.amplification.load());
}
bool KitIsPolling() {
  return kit.polling;
}
bool KitIsPlaying() {
  return kit.playing != nullptr;
}
uint32_t KitMixRateHz() {
  return kit.mix_rate_hz;
}

void KitForgetModule(KitModule* module) {
  if (kit.playing == module) StopPlayback();
}
