// The sound configuration: RATE and GAIN snapping, the choice of module in the data file,
// RANDOM's chances, the module file limit, and the fade-out heard through the capture.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dos_test_tree.h"
#include "module_fixtures.h"
#include "music/music.h"
#include "platform/audio/audio.h"
#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "settings/settings_state.h"
#include "wav_util.h"

namespace {

TEST(MusicConfig, RateSnapsToTheNextListedRate) {
  struct {
    int32_t rate;
    uint16_t expected;
  } kCases[] = {
      {0, 8000},      {1, 8000},      {8000, 8000},           {8001, 10000},  {11025, 11025},
      {19001, 22050}, {22050, 22050}, {40001, 44100},         {44100, 44100}, {44101, 44100},
      {65535, 44100}, {65536, 8000},  {65536 + 22049, 22050}, {-1, 44100}};
  for (const auto& c : kCases) EXPECT_EQ(SnapOutputRate(c.rate), c.expected) << c.rate;
}

TEST(MusicConfig, GainSnapsToTheNextListedAmplification) {
  struct {
    int32_t gain;
    uint16_t expected;
  } kCases[] = {{0, 0},    {5, 0},    {9, 0},     {10, 10},   {11, 20},   {50, 50},
                {51, 100}, {75, 100}, {101, 150}, {150, 150}, {200, 150}, {65536 + 10, 10}};
  for (const auto& c : kCases) EXPECT_EQ(SnapAmplification(c.gain), c.expected) << c.gain;
}

TEST(MusicConfig, ModuleSelectNumbersNameTheFirstThreeModules) {
  struct {
    int32_t number;
    int module;
  } kCases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {-1, 2}, {32767, 2}};
  for (const auto& c : kCases) EXPECT_EQ(DataModuleOfNumber(c.number), c.module) << c.number;
}

TEST(MusicConfig, RandomGivesTheThirdModuleTwiceAsOftenAsEachOther) {
  std::map<int, int> counts;
  const int kSeeds = 100000;
  for (uint32_t seed = 0; seed < kSeeds; ++seed) ++counts[RandomDataModule(seed * 2654435761u)];
  ASSERT_EQ(counts.size(), 4u);
  const double kChances[4] = {0.2, 0.2, 0.4, 0.2};
  for (int module = 0; module < 4; ++module)
    EXPECT_NEAR(counts[module] / static_cast<double>(kSeeds), kChances[module], 0.01) << module;
}

// StartMusic in this process, on a program directory C:\ with the data file and settings.
class StartMusicTest : public InProcessMusicTest {
 protected:
  void SetUp() override {
    InProcessMusicTest::SetUp();
    if (HasFatalFailure()) return;
    WriteHostFile(tree_.Path("VekVIEW.DAT"), ReadHostFile(VEK_MUSIC_DATA));
    Settings.ProgramDir = "C:\\";
    Music = MusicState();
    Music.SoundCard = 1;
    MusicUseTimeOfDaySeed();
  }
  void TearDown() override {
    if (KitIsPlaying() || GetCommandEntry() != nullptr) StopMusic();
    InProcessMusicTest::TearDown();
  }
  void Ini(const std::string& sound_keys) { tree_.Write("VekVIEW.INI", "[SOUND]\r\n" + sound_keys); }
  std::string StartedTitle() {
    StartMusic();
    return KitModuleTitle(CurrentMusicModule());
  }
};

TEST_F(StartMusicTest, ModuleSelectChoosesTheStatedModule) {
  struct {
    const char* select;
    const char* title;
  } kCases[] = {{"0", "vek rush"},    {"1", "vek rush"},   {"2", "neon stomp"},
                {"3", "hyperdrive"},  {"4", "hyperdrive"}, {"9", "hyperdrive"},
                {"-2", "hyperdrive"}, {"", "vek rush"},    {"FOUR", "vek rush"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.select);
    Ini(std::string("USEDAT=YES\r\nMODULESELECT=") + c.select + "\r\n");
    EXPECT_EQ(StartedTitle(), c.title);
    EXPECT_TRUE(KitIsPlaying());
    StopMusic();
  }
}

TEST_F(StartMusicTest, RandomTakesItsSeedFromTheTimeOfDayOrTheGivenSeed) {
  const char* const kTitles[4] = {"vek rush", "neon stomp", "hyperdrive", "afterglow"};
  Ini("USEDAT=yes\r\nMODULESELECT=random\r\n");
  // 01:02:03.45 on the virtual clock, packed as DOS reports the time.
  ClockSleepUs(((1 * 60 + 2) * 60 + 3) * 1000000LL + 450000);
  EXPECT_EQ(StartedTitle(), kTitles[RandomDataModule(1u << 24 | 2u << 16 | 3u << 8 | 45u)]);
  StopMusic();
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    MusicUseSeed(seed);
    EXPECT_EQ(StartedTitle(), kTitles[RandomDataModule(seed)]) << seed;
    StopMusic();
  }
}

TEST_F(StartMusicTest, SettingsReachTheKit) {
  Ini("RATE=20000\r\nGAIN=75\r\nSURROUND=ON\r\nUSEDAT=YESPLEASE\r\nMODULESELECT=2\r\n"
      "POLLMIXVIEW=yes\r\n");
  EXPECT_EQ(StartedTitle(), "neon stomp");  // USEDAT is cut to its first three letters
  EXPECT_EQ(KitAmplification(), 100);
  EXPECT_EQ(AudioRateHz(), 22050u);
  EXPECT_TRUE(Music.PollMixView);
  EXPECT_FALSE(KitIsPolling());
  EXPECT_TRUE(KitSamplesInExpandedMemory());
  EXPECT_TRUE(KitAllocatesUpperMemory());
}

TEST_F(StartMusicTest, NtscVideoModeMixesForTheNtscClock) {
  Ini("RATE=44100\r\nVIDEOMODE=ntsc\r\nUSEDAT=YES\r\n");
  StartMusic();
  EXPECT_EQ(KitMixRateHz(), 43698u);  // 44100 * 3546895 / 3579545
  StopMusic();
  Ini("RATE=44100\r\nVIDEOMODE=NTSCX\r\nUSEDAT=YES\r\n");  // cut to four letters: still NTSC
  StartMusic();
  EXPECT_EQ(KitMixRateHz(), 43698u);
  StopMusic();
  Ini("RATE=44100\r\nVIDEOMODE=PAL\r\nUSEDAT=YES\r\n");
  StartMusic();
  EXPECT_EQ(KitMixRateHz(), 44100u);
}

TEST_F(StartMusicTest, NoSoundCardTouchesNothingElse) {
  Music.SoundCard = kNoSoundCard;
  Ini("USEDAT=YES\r\n");
  StartMusic();
  EXPECT_FALSE(KitIsPlaying());
  EXPECT_EQ(GetCommandEntry(), nullptr);
  EXPECT_FALSE(Music.PollMixView);
  EXPECT_FALSE(AudioIsOpen());
}

TEST_F(StartMusicTest, ModuleFileOfExactlyTheLimitPlaysAndOneTheKitCannotReadIsSilent) {
  std::string tone = ToneMod({{0, "A-2", 48}});
  tree_.Write("BIG.MOD", tone + std::string(300000 - tone.size(), '\0'));
  Ini("USEDAT=NO\r\nMODULEUSE=big.mod\r\n");
  EXPECT_EQ(StartedTitle(), "test tone");
  EXPECT_TRUE(KitIsPlaying());
  StopMusic();
  // Not a module: the card is set up, nothing plays, and the run goes on.
  tree_.Write("NOISE.MOD", std::string(5000, 'x'));
  Ini("USEDAT=NO\r\nMODULEUSE=NOISE.MOD\r\n");
  StartMusic();
  EXPECT_EQ(CurrentMusicModule(), nullptr);
  EXPECT_FALSE(KitIsPlaying());
  EXPECT_NE(GetCommandEntry(), nullptr);
}

TEST_F(StartMusicTest, StopMusicFadesOverSixtyThreeStepsThirtyMillisecondsApart) {
  tree_.Write("TONE.MOD", ToneMod({{0, "A-2", 48}}));
  Ini("GAIN=100\r\nUSEDAT=NO\r\nMODULEUSE=TONE.MOD\r\n");
  StartMusic();
  ClockSleepUs(500000);
  const int64_t fade_from = ClockNowUs();
  StopMusic();
  const int64_t fade_to = ClockNowUs();
  EXPECT_EQ(fade_to - fade_from, 63 * 30000);
  EXPECT_FALSE(KitIsPlaying());
  ClockSleepUs(200000);
  std::string error;
  ASSERT_TRUE(AudioClose(&error)) << error;
  Wav wav = ReadWav(CaptureFile());
  ASSERT_EQ(wav.error, "");
  const double full = Rms(wav, wav.FrameAtMs(fade_from / 1000.0 - 300), wav.FrameAtMs(250));
  ASSERT_GT(full, 1000.0);
  // Step k has taken the volume to 64 - k: the middle of each 30 ms stretch shows it.
  for (int k = 1; k <= 63; k += 6) {
    double at_ms = fade_from / 1000.0 + 30.0 * (k - 1) + 10;
    EXPECT_NEAR(Rms(wav, wav.FrameAtMs(at_ms), wav.FrameAtMs(10)) / full, (64 - k) / 64.0, 0.02)
        << "step " << k;
  }
  EXPECT_EQ(Rms(wav, wav.FrameAtMs(fade_to / 1000.0 + 20), wav.FrameAtMs(150)), 0.0);
}

}  // namespace
