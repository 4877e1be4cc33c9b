// The sound configuration: the SOUND settings turned into a set-up card and a playing
// module, and the fade-out at the end.
#include "music/music.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/audio/audio.h"
#include "platform/console.h"
#include "platform/dos/dos.h"
#include "platform/exit_codes.h"
#include "platform/speaker.h"
#include "platform/time_of_day.h"
#include "screen/error_screen.h"
#include "settings/extensions.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "settings/settings_state.h"

namespace {

// Where the four modules of the music data file begin.
constexpr int32_t kDataModuleOffsets[4] = {0, 10000, 24540, 43626};
constexpr int64_t kMaxModuleFileBytes = 300000;
constexpr int kFadeSteps = 63;
constexpr uint32_t kFadeStepDelay_ms = 30;

constexpr ErrorCase kCardError = {
    "^12ERROR: ^07Soundcard can`t be initiated.",
    "       ^09Please check the settings in the ^11VekVIEW.INI^09 file ....", 15,
    kExitSoundCardFailed};
constexpr ErrorCase kModuleFileNotFound = {
    "^12ERROR: ^07The external Sound-File couldn`t be found.",
    "       ^09Please check the settings in the ^11VekVIEW.INI^09 file ....", 15,
    kExitModuleFileNotFound};
constexpr ErrorCase kModuleFileTooBig = {
    "^12ERROR: ^07The external Sound-File is to big.",
    "       ^09Please only use sound-files that are not larger as 300kB...", 15,
    kExitModuleFileTooBig};

KitModule* MusicModule = nullptr;
KitCommandFn KitCommandEntry = nullptr;
bool seed_given = false;
uint32_t given_seed = 0;
// Set once the music of this start has been stopped: a run may be ending from elsewhere
// (the window closed) after the program stopped the music itself.
bool music_stopped = false;

std::string Sound(std::string_view key, uint8_t length) {
  return ReadSetting(SettingsFile(), "SOUND", key, length);
}

// The value as the listed text it equals, read as a number in base; fallback when it
// equals none of them.
uint16_t Listed(const std::string& value, const char* const* texts, size_t count, int base,
                uint16_t fallback) {
  for (size_t i = 0; i < count; ++i)
    if (value == texts[i]) return static_cast<uint16_t>(std::stoi(value, nullptr, base));
  return fallback;
}

[[noreturn]] void EndWithModuleFileError(const ErrorCase& error, const std::string& name,
                                         const char* why) {
  std::string detail = "   ^05File - Name : ^14" + name + " ^02(" + why + ")";
  ShowErrorCase(error, &detail);
  EndAfterErrorCase(error);
}

KitModule* LoadFromDataFile(int module) {
  DosFile file;
  if (DosOpenRead(Settings.ProgramDir + "VekVIEW.DAT", file) != kDosOk) return nullptr;
  KitModule* loaded = nullptr;
  if (DosSeek(file, kDataModuleOffsets[module]) == kDosOk) loaded = LoadModFromFile(file, true);
  DosClose(file);
  return loaded;
}

KitModule* LoadFromModuleFile() {
  std::string name = Sound("MODULEUSE", 13);
  std::string path = Settings.ProgramDir + name;
  if (!FileExists(path)) EndWithModuleFileError(kModuleFileNotFound, name, "file not found");
  DosFile file;
  // A file that is there but cannot be opened plays as no module at all: the run goes on
  // in silence, as for a file the kit cannot read.
  if (DosOpenRead(path, file) != kDosOk) return nullptr;
  int64_t size = DosFileSize(file);
  DosClose(file);
  if (size > kMaxModuleFileBytes) EndWithModuleFileError(kModuleFileTooBig, name, "file to big");
  return LoadModuleFile(path, true);
}

// Whether the settings file names a sound card, read as the main sequence reads SOUNDCARD.
// A file that is there but cannot be read counts as naming one: the main sequence reports
// it.
bool SettingsNameACard() {
  if (!LocateProgramDir() || !FileExists(SettingsFile())) return false;
  int error = kDosOk;
  const int32_t card =
      TextToNumber(LookupSetting(SettingsFile(), "SOUND", "SOUNDCARD", 1, &error));
  return error != kDosOk || (card >= 1 && card < kNoSoundCard);
}

}  // namespace

uint16_t SnapOutputRate(int32_t number) {
  static const uint16_t kRates[] = {8000,  10000, 11025, 15000, 17000, 19000, 22050,
                                    25000, 27000, 29000, 33000, 37000, 40000, 44100};
  uint16_t value = static_cast<uint16_t>(number);
  for (uint16_t rate : kRates)
    if (rate >= value) return rate;
  return 44100;
}

uint16_t SnapAmplification(int32_t number) {
  static const uint16_t kGains[] = {10, 20, 30, 40, 50, 100, 150};
  uint16_t value = static_cast<uint16_t>(number);
  if (value < 10) return 0;
  for (uint16_t gain : kGains)
    if (gain >= value) return gain;
  return 150;
}

int DataModuleOfNumber(int32_t number) {
  if (number == 0) return 0;
  if (number >= 1 && number <= 3) return number - 1;
  return 2;
}

uint32_t RandomSeedNow() {
  if (seed_given) return given_seed;
  // The time of day packed as DOS hands it over: hours and minutes, seconds and hundredths.
  DosTime t = DosGetTime();
  return static_cast<uint32_t>(t.hour) << 24 | static_cast<uint32_t>(t.minute) << 16 |
         static_cast<uint32_t>(t.second) << 8 | t.hundredths;
}

int RandomDataModule(uint32_t seed) {
  // One step of the linear congruential generator, scaled to 0..4 by its high bits.
  uint32_t next = seed * 134775813u + 1u;
  int draw = static_cast<int>((static_cast<uint64_t>(next) * 5) >> 32);
  return draw == 4 ? 2 : draw;
}

bool ChooseSoundOutput(const SoundOutputChoice& choice, std::string* error) {
  if (choice.seed_given) MusicUseSeed(choice.seed);
  if (choice.no_sound) {
    Music.SoundOff = true;
    SpeakerAllowDevice(false);
  }
  if (!choice.capture_wav.empty()) {
    AudioUseCapture(choice.capture_wav);
    return AudioOpen(kSpeakerRate_hz, error);
  }
  const bool may_go_on_without =
      choice.try_device || (!choice.require_device && ExtensionOn(Extension::kAudioOptional));
  if (may_go_on_without && !choice.no_sound && SettingsNameACard() &&
      !AudioOpen(kSpeakerRate_hz, error)) {
    std::fprintf(stderr, "vekview: %s; going on without music\n", error->c_str());
    error->clear();
    Music.SoundOff = true;
    SpeakerAllowDevice(false);
  }
  return true;
}

void MusicUseSeed(uint32_t seed) {
  seed_given = true;
  given_seed = seed;
}

void MusicUseTimeOfDaySeed() {
  seed_given = false;
}

void StartMusic() {
  music_stopped = false;
  SetMemoryOptions(true, true);
  if (Music.SoundCard == kNoSoundCard) return;

  static const char* const kPorts[] = {"210", "220", "230", "240", "250", "260", "270", "280"};
  static const char* const kIrqs[] = {"0", "1", "2", "3",  "4",  "5", "6",
                                      "7", "8", "9", "10", "11", "12"};
  static const char* const kDmas[] = {"0", "1", "2", "3", "4", "5", "6", "7"};
  // Without a listed value the card is asked at no port and no IRQ, so detection reports
  // where it is; a DMA channel missing from the settings is the one detection reports.
  constexpr uint16_t kNone = 0xFFFF;
  uint16_t port = Listed(Sound("BASEADDRESS", 3), kPorts, std::size(kPorts), 16, 0);
  uint16_t irq = Listed(Sound("IRQ", 2), kIrqs, std::size(kIrqs), 10, kNone);
  uint16_t dma = Listed(Sound("DMA", 2), kDmas, std::size(kDmas), 10, kNone);
  uint16_t rate_hz = SnapOutputRate(ReadSettingNumber(SettingsFile(), "SOUND", "RATE", 5));
  uint16_t gain = SnapAmplification(ReadSettingNumber(SettingsFile(), "SOUND", "GAIN", 3));

  const uint16_t configured_dma = dma;
  if (!DetectCard(Music.SoundCard, port, irq, dma)) {
    ShowErrorCase(kCardError, nullptr);
    EndAfterErrorCase(kCardError);
  }
  if (configured_dma != kNone) dma = configured_dma;

  const bool surround = CountryUpperCase(Sound("SURROUND", 3)) == "ON";
  const bool ntsc = CountryUpperCase(Sound("VIDEOMODE", 4)) == "NTSC";
  if (!SetupDevice(Music.SoundCard, port, irq, dma)) {
    ShowErrorCase(kCardError, nullptr);
    EndAfterErrorCase(kCardError);
  }
  SetLoadProgressHook(nullptr);

  if (CountryUpperCase(Sound("USEDAT", 3)) == "YES") {
    std::string select = CountryUpperCase(Sound("MODULESELECT", 7));
    int module = select == "RANDOM" ? RandomDataModule(RandomSeedNow())
                                    : DataModuleOfNumber(TextToNumber(select));
    MusicModule = LoadFromDataFile(module);
  } else {
    MusicModule = LoadFromModuleFile();
  }
  KitCommandEntry = GetCommandEntry();

  SetSurround(surround);
  SetPolling(false);
  SetAmplification(gain);
  // Without a module the card stays silent and the program goes on: music is not worth
  // ending the run for.
  if (MusicModule != nullptr) StartPlayback(MusicModule, 0, rate_hz, ntsc ? 1 : 0);
  Music.PollMixView = CountryUpperCase(Sound("POLLMIXVIEW", 4)) == "YES";
}

void StopMusic() {
  if (music_stopped) return;
  music_stopped = true;
  for (int step = 0; step < kFadeSteps; ++step) {
    if (KitCommandEntry != nullptr) KitCommandEntry(kKitVolumeStepDown);
    ConDelay(kFadeStepDelay_ms);
  }
  StopPlayback();
  CloseDevice();
  FreeModule(MusicModule);
}

const KitModule* CurrentMusicModule() {
  return MusicModule;
}
