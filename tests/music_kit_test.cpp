// The module-player kit, heard through the capture output: the data file's modules, the
// loaders, detection and set-up, and what each playback setting does to the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dos_test_tree.h"
#include "module_fixtures.h"
#include "music/kit.h"
#include "platform/audio/audio.h"
#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "platform/vga_timing.h"
#include "wav_util.h"

namespace {

// A steady tone passes through zero now and then; a missing block is hundreds of frames.
constexpr size_t kZeroCrossing = 4;

constexpr int32_t kRooms[4][2] = {{0, 10000}, {10000, 24540}, {24540, 43626}, {43626, -1}};

class KitTest : public InProcessMusicTest {
 protected:
  void TearDown() override {
    CloseDevice();
    InProcessMusicTest::TearDown();
  }
  // Sets up a Sound Blaster at its usual resources.
  void SetUpCard(uint16_t kind = 1) {
    uint16_t port = 0x220, irq = 7, dma = 1;
    ASSERT_TRUE(DetectCard(kind, port, irq, dma));
    ASSERT_TRUE(SetupDevice(kind, port, irq, dma));
  }
  KitModule* LoadTone(const std::vector<Voice>& voices, const char* name = "TONE.MOD") {
    WriteHostFile(tree_.Path(name), ToneMod(voices));
    return LoadModuleFile(std::string("C:\\") + name, true);
  }
  // The capture of everything up to now, the output closed.
  Wav Capture() {
    std::string error;
    EXPECT_TRUE(AudioClose(&error)) << error;
    return ReadWav(CaptureFile());
  }
};

double SideToMid(const Wav& wav, size_t first, size_t count) {
  double side = 0, mid = 0;
  for (size_t i = first; i < first + count && i < wav.Frames(); ++i) {
    double l = wav.samples[i * 2], r = wav.samples[i * 2 + 1];
    side += (l - r) * (l - r);
    mid += (l + r) * (l + r);
  }
  return std::sqrt(side / mid);
}

TEST_F(KitTest, DataFileModulesAreCompleteInTheirRoomsAndPlayAudibly) {
  const std::string data = ReadHostFile(VEK_MUSIC_DATA);
  ASSERT_GT(data.size(), 43626u);
  SetUpCard();
  std::string titles;
  std::vector<std::pair<int64_t, int64_t>> ranges;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    // The file as far as the module's room goes: a module that ran on past it could not load.
    size_t end = kRooms[i][1] < 0 ? data.size() : static_cast<size_t>(kRooms[i][1]);
    WriteHostFile(tree_.Path("ROOM.DAT"), data.substr(0, end));
    DosFile file;
    ASSERT_EQ(DosOpenRead("C:\\ROOM.DAT", file), kDosOk);
    ASSERT_EQ(DosSeek(file, kRooms[i][0]), kDosOk);
    KitModule* module = LoadModFromFile(file, true);
    DosClose(file);
    ASSERT_NE(module, nullptr);
    titles += KitModuleTitle(module) + ";";
    int64_t from_us = ClockNowUs();
    ASSERT_TRUE(StartPlayback(module, 0, 44100, 0));
    ClockSleepUs(4000000);
    StopPlayback();
    FreeModule(module);
    EXPECT_EQ(module, nullptr);
    // Measured after the close below; remember where this module's stretch lies.
    ranges.push_back({from_us, ClockNowUs()});
  }
  EXPECT_EQ(titles, "vek rush;neon stomp;hyperdrive;afterglow;");
  Wav wav = Capture();
  ASSERT_EQ(wav.error, "");
  for (size_t i = 0; i < ranges.size(); ++i) {
    SCOPED_TRACE(i + 1);
    size_t first = wav.FrameAtMs(ranges[i].first / 1000.0);
    size_t count = wav.FrameAtMs((ranges[i].second - ranges[i].first) / 1000.0);
    EXPECT_GT(Rms(wav, first, count), 2000.0);  // about -24 dBFS or louder
    EXPECT_LT(Peak(wav, first, count), 32767);  // and never clipped
  }
}

TEST_F(KitTest, DataFileModulesLoopWithoutFallingSilent) {
  const std::string data = ReadHostFile(VEK_MUSIC_DATA);
  WriteHostFile(tree_.Path("VEKVIEW.DAT"), data);
  SetUpCard();
  std::vector<int64_t> starts;
  for (int i = 0; i < 4; ++i) {
    DosFile file;
    ASSERT_EQ(DosOpenRead("C:\\VEKVIEW.DAT", file), kDosOk);
    ASSERT_EQ(DosSeek(file, kRooms[i][0]), kDosOk);
    KitModule* module = LoadModFromFile(file, true);
    DosClose(file);
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(StartPlayback(module, 0, 11025, 0));
    starts.push_back(ClockNowUs());
    // The longest song loops after 56 s: two minutes hold every loop point twice.
    ClockSleepUs(120000000);
    FreeModule(module);
  }
  Wav wav = Capture();
  ASSERT_EQ(wav.error, "");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    // The intro (the first pattern, under six seconds) may pause between its beats; after
    // it the music never stops, not at the jump back either.
    size_t first = wav.FrameAtMs(starts[static_cast<size_t>(i)] / 1000.0 + 6000);
    EXPECT_LT(LongestSilence(wav, first, wav.FrameAtMs(113000)), kZeroCrossing);
  }
}

TEST_F(KitTest, ModuleIncompleteOrNotAModIsRefusedFromTheOpenFile) {
  const std::string tone = ToneMod({{0, "A-2", 64}});
  std::string bad_tag = tone;
  bad_tag.replace(1080, 4, "XXXX");
  struct {
    const char* what;
    std::string bytes;
  } kCases[] = {{"empty", ""},
                {"header only", tone.substr(0, 1084)},
                {"one byte short", tone.substr(0, tone.size() - 1)},
                {"unknown tag", bad_tag},
                {"text", std::string(3000, 'a')}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteHostFile(tree_.Path("M.DAT"), c.bytes);
    DosFile file;
    ASSERT_EQ(DosOpenRead("C:\\M.DAT", file), kDosOk);
    EXPECT_EQ(LoadModFromFile(file, true), nullptr);
    DosClose(file);
  }
  // The same module whole, behind 100 bytes of something else, loads from there.
  WriteHostFile(tree_.Path("M.DAT"), std::string(100, '\x55') + tone);
  DosFile file;
  ASSERT_EQ(DosOpenRead("C:\\M.DAT", file), kDosOk);
  ASSERT_EQ(DosSeek(file, 100), kDosOk);
  KitModule* module = LoadModFromFile(file, true);
  DosClose(file);
  EXPECT_NE(module, nullptr);
  FreeModule(module);
}

TEST_F(KitTest, ModuleFileLoaderIsTheFirstExtensionFoundInTheName) {
  const std::string tone = ToneMod({{0, "A-2", 64}});
  tree_.MakeDir("TUNES.S3M");
  struct {
    const char* host;
    const char* dos;
    bool loads;
  } kCases[] = {
      {"SONG.MOD", "C:\\SONG.MOD", true},
      {"SONG2.MOD", "c:\\song2.mod", true},  // the name is upper-cased first
      {"SONG.SDM", "C:\\SONG.SDM", true},    // the kit's own loader takes any format
      {"SONG.S3M", "C:\\SONG.S3M", false},   // a MOD is no S3M
      {"SONG.MOX", "C:\\SONG.MOX", false},   // no loader named
      {"SONG", "C:\\SONG", false},
      {"TUNES.S3M/SONG.MOD", "C:\\TUNES.S3M\\SONG.MOD", false},  // ".S3M" comes first
      {"NOTHERE.MOD", "C:\\MISSING.MOD", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dos);
    WriteHostFile(tree_.Path(c.host), tone);
    KitModule* module = LoadModuleFile(c.dos, true);
    EXPECT_EQ(module != nullptr, c.loads);
    FreeModule(module);
  }
}

TEST_F(KitTest, EveryFormatTheKitNamesPlaysThroughItsLoader) {
  SetUpCard();
  const char* const kFormats[] = {"MOD", "S3M", "MTM", "STM", "669", "ULT", "FAR", "PTM"};
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (size_t k = 0; k < std::size(kFormats); ++k) {
    const char* format = kFormats[k];
    SCOPED_TRACE(format);
    std::string name = std::string("SONG.") + format;
    WriteHostFile(tree_.Path(name), FormatModule(format));
    KitModule* module = LoadModuleFile("C:\\" + name, true);
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(StartPlayback(module, 0, 44100, 0));
    spans.push_back({ClockNowUs(), 0});
    ClockSleepUs(300000);
    FreeModule(module);
    // Named as the next format, the file is refused by that format's loader; named as the
    // kit's own format, it loads.
    const char* other = kFormats[(k + 1) % std::size(kFormats)];
    WriteHostFile(tree_.Path(std::string("WRONG.") + other), FormatModule(format));
    EXPECT_EQ(LoadModuleFile(std::string("C:\\WRONG.") + other, true), nullptr) << other;
    WriteHostFile(tree_.Path("OWN.SDM"), FormatModule(format));
    KitModule* own = LoadModuleFile("C:\\OWN.SDM", true);
    EXPECT_NE(own, nullptr);
    FreeModule(own);
  }
  Wav wav = Capture();
  for (size_t i = 0; i < spans.size(); ++i)
    EXPECT_GT(Rms(wav, wav.FrameAtMs(spans[i].first / 1000.0 + 20), wav.FrameAtMs(250)), 1000.0)
        << kFormats[i];
}

TEST_F(KitTest, ModulesCutShortOrDamagedAreRefused) {
  const char* const kFormats[] = {"MOD", "S3M", "MTM", "STM", "669", "ULT", "FAR", "PTM"};
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    const std::string whole = FormatModule(format);
    const std::string path = std::string("C:\\CUT.") + format;
    const std::string host = tree_.Path(std::string("CUT.") + format);
    // Every length short of the whole file for small files; for larger ones a spread of
    // lengths and every one of the last 64.
    int loaded = 0;
    for (size_t length = 1; length < whole.size(); ++length) {
      if (whole.size() > 1000 && length % 13 != 0 && length < whole.size() - 64) continue;
      WriteHostFile(host, whole.substr(0, length));
      KitModule* module = LoadModuleFile(path, true);
      if (module != nullptr) ++loaded;
      FreeModule(module);
    }
    EXPECT_EQ(loaded, 0);
    // The marks of the format damaged: not this format any more.
    std::string damaged = whole;
    size_t mark = std::string(format) == "S3M" || std::string(format) == "PTM" ? 44
                  : std::string(format) == "MOD"                               ? 1080
                  : std::string(format) == "STM"                               ? 28
                                                                               : 0;
    damaged[mark] = static_cast<char>(damaged[mark] ^ 0x55);
    WriteHostFile(host, damaged);
    EXPECT_EQ(LoadModuleFile(path, true), nullptr);
  }
}

TEST_F(KitTest, AmplificationScalesTheOutputAndClips) {
  SetUpCard();
  EXPECT_EQ(KitAmplification(), 100);  // as set up
  KitModule* module = LoadTone({{0, "A-2", 32}});
  ASSERT_NE(module, nullptr);
  const uint16_t kPercents[] = {0, 50, 100, 150};
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (uint16_t percent : kPercents) {
    SetAmplification(percent);
    ASSERT_TRUE(StartPlayback(module, 0, 44100, 0));
    int64_t from = ClockNowUs();
    ClockSleepUs(500000);
    spans.push_back({from, ClockNowUs()});
  }
  // A loud module at 150 % reaches full scale and stays there, without wrapping round.
  KitModule* loud =
      LoadTone({{0, "A-2", 64}, {1, "A-2", 64}, {2, "A-2", 64}, {3, "A-2", 64}}, "LOUD.MOD");
  SetAmplification(150);
  ASSERT_TRUE(StartPlayback(loud, 0, 44100, 0));
  int64_t loud_from = ClockNowUs();
  ClockSleepUs(500000);
  StopPlayback();
  FreeModule(module);
  FreeModule(loud);
  Wav wav = Capture();
  auto rms = [&](size_t k) {
    return Rms(wav, wav.FrameAtMs(spans[k].first / 1000.0 + 100), wav.FrameAtMs(300));
  };
  EXPECT_EQ(rms(0), 0.0);
  ASSERT_GT(rms(2), 1000.0);
  EXPECT_NEAR(rms(1) / rms(2), 0.5, 0.01);
  EXPECT_NEAR(rms(3) / rms(2), 1.5, 0.015);
  size_t first = wav.FrameAtMs(loud_from / 1000.0 + 100), count = wav.FrameAtMs(300);
  EXPECT_GE(Peak(wav, first, count), 32767);
  // A clipped square keeps its shape: as many samples at the top as at the bottom.
  int top = 0, bottom = 0;
  for (size_t i = first * 2; i < (first + count) * 2; ++i) {
    top += wav.samples[i] == 32767;
    bottom += wav.samples[i] == -32768;
  }
  EXPECT_GT(top, 1000);
  EXPECT_NEAR(top, bottom, top / 10);
}

TEST_F(KitTest, SurroundWidensTheStereoImage) {
  SetUpCard();
  KitModule* module = LoadTone({{0, "A-2", 48}, {1, "E-3", 48}});
  ASSERT_NE(module, nullptr);
  std::vector<int64_t> starts;
  for (bool surround : {false, true}) {
    SetSurround(surround);
    ASSERT_TRUE(StartPlayback(module, 0, 44100, 0));
    starts.push_back(ClockNowUs());
    ClockSleepUs(600000);
  }
  // Switched while playing, it takes at once.
  SetSurround(false);
  starts.push_back(ClockNowUs());
  ClockSleepUs(600000);
  StopPlayback();
  FreeModule(module);
  Wav wav = Capture();
  auto ratio = [&](size_t k) {
    return SideToMid(wav, wav.FrameAtMs(starts[k] / 1000.0 + 100), wav.FrameAtMs(400));
  };
  EXPECT_GT(ratio(1), ratio(0) * 1.5) << ratio(0) << " " << ratio(1);
  EXPECT_NEAR(ratio(2), ratio(0), ratio(0) * 0.05);
}

TEST_F(KitTest, NtscTimingRaisesThePitchByTheRatioOfTheAmigaClocks) {
  SetUpCard();
  KitModule* module = LoadTone({{0, "A-2", 48}});
  ASSERT_NE(module, nullptr);
  std::vector<int64_t> starts;
  for (uint16_t ntsc : {0, 1}) {
    ASSERT_TRUE(StartPlayback(module, 0, 44100, ntsc));
    starts.push_back(ClockNowUs());
    ClockSleepUs(2500000);
  }
  StopPlayback();
  FreeModule(module);
  Wav wav = Capture();
  double pal = Frequency(wav, wav.FrameAtMs(starts[0] / 1000.0 + 200), wav.FrameAtMs(2000));
  double ntsc = Frequency(wav, wav.FrameAtMs(starts[1] / 1000.0 + 200), wav.FrameAtMs(2000));
  // A-2 lies nine equal-tempered semitones above C-2, period 428 on the 3546895 Hz clock;
  // the wave cycle is 32 samples long.
  EXPECT_NEAR(pal, 3546895.0 / (428 * std::pow(2.0, -9.0 / 12)) / 32, 0.5);
  EXPECT_NEAR(ntsc / pal, 3579545.0 / 3546895.0, 0.0005);
}

TEST_F(KitTest, VolumeStepsDownFrom64ToSilenceThroughTheCommandEntry) {
  EXPECT_EQ(GetCommandEntry(), nullptr);
  SetUpCard();
  KitCommandFn command = GetCommandEntry();
  ASSERT_NE(command, nullptr);
  KitModule* module = LoadTone({{0, "A-2", 48}});
  ASSERT_TRUE(StartPlayback(module, 0, 44100, 0));
  EXPECT_EQ(KitMusicVolume(), 64);
  ClockSleepUs(100000);
  std::vector<int64_t> marks = {ClockNowUs()};
  ClockSleepUs(300000);
  for (int step = 1; step <= 65; ++step) {
    command(kKitVolumeStepDown);
    if (step == 32 || step == 64) marks.push_back(ClockNowUs());
    ClockSleepUs(step == 32 || step == 64 ? 300000 : 1000);
  }
  EXPECT_EQ(KitMusicVolume(), 0);  // and not below
  command(99);                     // an unknown command does nothing
  EXPECT_EQ(KitMusicVolume(), 0);
  StopPlayback();
  FreeModule(module);
  CloseDevice();
  EXPECT_EQ(GetCommandEntry(), nullptr);
  Wav wav = Capture();
  double full = Rms(wav, wav.FrameAtMs(marks[0] / 1000.0 + 10), wav.FrameAtMs(200));
  double half = Rms(wav, wav.FrameAtMs(marks[1] / 1000.0 + 10), wav.FrameAtMs(200));
  ASSERT_GT(full, 1000.0);
  EXPECT_NEAR(half / full, 0.5, 0.02);
  EXPECT_EQ(Rms(wav, wav.FrameAtMs(marks[2] / 1000.0 + 10), wav.FrameAtMs(200)), 0.0);
}

// One display frame of the viewer: the retrace ends, then the mixer is polled.
void FrameWithPoll(bool poll) {
  int64_t frame = FrameAtUs(ClockNowUs()) + 1;
  ClockSleepUntilUs(FrameStartUs(frame));
  if (poll) PollMixer();
}

TEST_F(KitTest, PollingPlaysOnlyWhatIsPolledAndAPollPerFramePlaysWithoutGaps) {
  SetUpCard();
  KitModule* module = LoadTone({{0, "A-2", 48}});
  ASSERT_TRUE(StartPlayback(module, 0, 44100, 0));
  ClockSleepUs(200000);
  SetPolling(true);
  EXPECT_TRUE(KitIsPolling());
  int64_t unpolled = ClockNowUs();
  for (int i = 0; i < 70; ++i) FrameWithPoll(false);  // a second with nobody polling
  int64_t polled = ClockNowUs();
  FrameWithPoll(true);  // the first poll finds the queue empty, after a second without one
  const uint64_t starved_before = AudioGetStats().starved_frames;
  for (int i = 0; i < 140; ++i) FrameWithPoll(true);  // two seconds of polls
  const uint64_t starved_polled = AudioGetStats().starved_frames - starved_before;
  int64_t back = ClockNowUs();
  SetPolling(false);
  ClockSleepUs(500000);
  StopPlayback();
  FreeModule(module);
  Wav wav = Capture();
  auto frame = [&](int64_t us, double plus_ms = 0) { return wav.FrameAtMs(us / 1000.0 + plus_ms); };
  // What had been mixed ahead plays out (two frames and a little more), then silence.
  EXPECT_GT(Rms(wav, frame(unpolled), wav.FrameAtMs(20)), 1000.0);
  size_t quiet_from = frame(unpolled, 40);
  EXPECT_EQ(LongestSilence(wav, quiet_from, frame(polled) - quiet_from),
            frame(polled) - quiet_from);
  // Polled once per frame: the tone goes on without a single empty frame.
  EXPECT_LT(LongestSilence(wav, frame(polled, 20), frame(back) - frame(polled, 20)), kZeroCrossing);
  EXPECT_EQ(starved_polled, 0u);
  // Back in interrupt mode the card mixes on its own again.
  EXPECT_LT(LongestSilence(wav, frame(back), wav.FrameAtMs(480)), kZeroCrossing);
}

TEST_F(KitTest, GravisUltraSoundMixesOnItsOwnWhenPollingIsAsked) {
  SetUpCard(kKitGravisUltraSound);
  KitModule* module = LoadTone({{0, "A-2", 48}});
  ASSERT_TRUE(StartPlayback(module, 0, 44100, 0));
  SetPolling(true);
  EXPECT_FALSE(KitIsPolling());
  int64_t from = ClockNowUs();
  ClockSleepUs(1000000);
  StopPlayback();
  FreeModule(module);
  Wav wav = Capture();
  EXPECT_LT(LongestSilence(wav, wav.FrameAtMs(from / 1000.0), wav.FrameAtMs(990)), kZeroCrossing);
}

TEST_F(KitTest, DetectionReportsTheCardsResources) {
  struct {
    uint16_t kind, port, irq, dma;
    bool answers;
    uint16_t want_port, want_irq, want_dma;
  } kCases[] = {
      {1, 0x220, 7, 1, true, 0x220, 7, 1},  // as configured
      {1, 0x240, 5, 3, true, 0x240, 5, 3},
      {1, 0, 0xFFFF, 0xFFFF, true, 0x220, 7, 1},  // nothing configured: the factory setting
      {2, 0x280, 7, 1, true, 0x220, 7, 1},        // no Sound Blaster Pro at 280h
      {4, 0x220, 7, 1, true, 0x220, 7, 1},
      {4, 0, 0xFFFF, 0xFFFF, true, 0x240, 11, 1},
      {5, 0x220, 7, 1, true, 0x388, 7, 1},  // the Pro Audio Spectrum sits at 388h
      {7, 0x220, 7, 1, true, 0x290, 10, 5},
      {0, 0x220, 7, 1, false, 0x220, 7, 1},  // not a card kind: nothing changes
      {8, 0x220, 7, 1, false, 0x220, 7, 1},
      {9, 0x220, 7, 1, false, 0x220, 7, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    uint16_t port = c.port, irq = c.irq, dma = c.dma;
    EXPECT_EQ(DetectCard(c.kind, port, irq, dma), c.answers);
    EXPECT_EQ(port, c.want_port);
    EXPECT_EQ(irq, c.want_irq);
    EXPECT_EQ(dma, c.want_dma);
  }
}

TEST_F(KitTest, NoCardAnswersWithoutAnAudioOutput) {
  AudioUseCapture(tree_.Path("no/such/dir/out.wav"));
  uint16_t port = 0x220, irq = 7, dma = 1;
  EXPECT_FALSE(DetectCard(1, port, irq, dma));
  EXPECT_EQ(port, 0x220);
  EXPECT_FALSE(SetupDevice(1, port, irq, dma));
  EXPECT_EQ(GetCommandEntry(), nullptr);
}

TEST_F(KitTest, PlaybackNeedsASetUpCardAndAModule) {
  KitModule* module = LoadTone({{0, "A-2", 48}});
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(StartPlayback(module, 0, 44100, 0));  // no card yet
  SetUpCard();
  EXPECT_FALSE(StartPlayback(nullptr, 0, 44100, 0));
  ASSERT_TRUE(StartPlayback(module, 0, 44100, 0));
  EXPECT_TRUE(KitIsPlaying());
  // Freeing the module that plays stops it first.
  FreeModule(module);
  EXPECT_FALSE(KitIsPlaying());
  int64_t after = ClockNowUs();
  ClockSleepUs(200000);
  Wav wav = Capture();
  EXPECT_EQ(Rms(wav, wav.FrameAtMs(after / 1000.0), wav.FrameAtMs(190)), 0.0);
}

}  // namespace
