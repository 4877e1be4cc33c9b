// Music and the speaker through the real binary: the SOUNDCARD setting, the error cases of
// the sound configuration, the options for runs without a sound device, and what the
// capture output and the sound device hear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "module_fixtures.h"
#include "wav_util.h"

namespace {

constexpr const char* kStartup = "[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n";

// A program directory C:\PROG with the data file, and a place outside the drive for the
// capture.
struct MusicTree {
  TempTree tree;
  TempTree out;
  RunSetup setup;
  explicit MusicTree(const std::string& sound_keys, bool capture = true) {
    tree.MakeDir("PROG");
    tree.Write("PROG/VekVIEW.EXB", "");
    tree.Write("PROG/VekVIEW.INI", "[SOUND]\r\n" + sound_keys + kStartup);
    tree.Write("PROG/VekVIEW.DAT", ReadHostFile(VEK_MUSIC_DATA));
    setup.cwd = tree.Path("PROG");
    setup.drives = "C=" + tree.root();
    setup.keys = "Esc,wait=100";  // out of the picker, into the closing animation
    if (capture) setup.args.push_back("--audio-out=" + Wav());
  }
  std::string Wav() const { return out.Path("out.wav"); }
};

std::string Row(const RunResult& r, int n) {
  return n >= 1 && static_cast<size_t>(n) <= r.screen.size() ? Trimmed(r.screen[n - 1]) : "<none>";
}

// The run went through the picker to the closing animation, not to an error screen.
bool NoErrorScreen(const RunResult& r) {
  return Row(r, 12).find("ERROR") == std::string::npos;
}

std::string Bar() {
  std::string bar;
  for (int i = 0; i < 80; ++i) bar += "\u2580";
  return bar;
}

bool CursorAt(const RunResult& r, int column, int row) {
  return r.json.find("\"cursor\": {\"column\": " + std::to_string(column) +
                     ", \"row\": " + std::to_string(row)) != std::string::npos;
}

double NumberAfter(const std::string& line, const std::string& key) {
  size_t at = line.find("\"" + key + "\": ");
  return at == std::string::npos ? -1 : std::strtod(line.c_str() + at + key.size() + 4, nullptr);
}

TEST(MusicE2E, SoundCardSettingDecidesWhetherMusicPlays) {
  struct {
    const char* soundcard;
    bool music;
  } kCases[] = {{"8", false}, {"1", true},  {"12", true},  // 12 is cut to 1: the Sound Blaster
                {"3", true},  {"0", false}, {"9", false}, {"X", false}, {"", false}};
  double silent_ms = 0;  // the run's length without music: the first case
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.soundcard);
    MusicTree p(std::string("SOUNDCARD=") + c.soundcard +
                "\r\nGAIN=100\r\nUSEDAT=YES\r\nMODULESELECT=1\r\n");
    RunResult r = RunVekview(p.setup);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(NoErrorScreen(r));
    Wav wav = ReadWav(p.Wav());
    ASSERT_EQ(wav.error, "");
    // The capture runs at the card's rate, or the speaker's without one.
    const double length_ms = 1000.0 * static_cast<double>(wav.Frames()) / wav.rate_hz;
    if (silent_ms == 0) silent_ms = length_ms;
    if (c.music) {
      // Playing from the start, and the fade of 63 steps of 30 ms makes the run longer.
      EXPECT_NEAR(length_ms - silent_ms, 63 * 30, 50);
      EXPECT_GT(Rms(wav, 0, wav.FrameAtMs(300)), 2000.0);
    } else {
      EXPECT_EQ(Peak(wav, 0, wav.Frames()), 0);
      EXPECT_NEAR(length_ms, silent_ms, 1);  // no fade either
    }
  }
}

TEST(MusicE2E, CardThatCannotBeSetUpEndsOnItsErrorScreenUnlessTheRunMayGoOnWithout) {
  // No capture: the card needs the sound device, and SDL is given none it could open.
  const std::map<std::string, std::string> kNoDevice = {{"SDL_AUDIODRIVER", "vek-no-device"}};
  MusicTree p("SOUNDCARD=1\r\nUSEDAT=YES\r\n", false);
  p.setup.env = kNoDevice;
  RunResult r = RunVekview(p.setup);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(Row(r, 12), "          ERROR: Soundcard can`t be initiated.");
  EXPECT_EQ(Row(r, 13), "                 Please check the settings in the VekVIEW.INI file ....");
  EXPECT_EQ(Row(r, 14), "");
  EXPECT_EQ(Row(r, 15), Bar());
  EXPECT_TRUE(CursorAt(r, 1, 16));

  p.setup.args = {"--sound=try"};
  RunResult tried = RunVekview(p.setup);
  EXPECT_EQ(tried.exit_code, 0);
  EXPECT_TRUE(NoErrorScreen(tried));
  // One line, before the screen opened.
  EXPECT_NE(tried.err.find("going on without music"), std::string::npos) << tried.err;
  EXPECT_EQ(std::count(tried.err.begin(), tried.err.end(), '\n'), 1) << tried.err;

  p.setup.args = {"--no-sound"};
  RunResult quiet = RunVekview(p.setup);
  EXPECT_EQ(quiet.exit_code, 0);
  EXPECT_TRUE(NoErrorScreen(quiet));
  EXPECT_EQ(quiet.err, "");
}

// The settings' extension for a host without any audio output: on, the run goes on in
// silence after one line on standard error (as --sound=try does); absent, or asked off for
// the run, it ends on the card's error screen as the DOS program did.
TEST(MusicE2E, WithoutAnAudioOutputTheExtensionGoesOnInSilence) {
  constexpr const char* kOn = "[BEYONDDOS]\r\nSILENCEWITHOUTAUDIODEVICE=ON\r\n";
  struct {
    const char* what;
    std::string sound_keys;  // the SOUND section's keys, then the rest of the file
    std::vector<std::string> args;
    bool silence;   // false: the card's error screen, exit code 1
    bool one_line;  // the line that says the run goes on without music
  } kCases[] = {
      {"no section", "SOUNDCARD=1\r\nUSEDAT=YES\r\n", {}, false, false},
      // A path that spells out the key is no key: the section is not there.
      {"no section, a path holding the key",
       "SOUNDCARD=1\r\nUSEDAT=YES\r\n[SCROLLVIEW]\r\nTOPSOUND=OFF\r\n"
       "UPLOADPATH=C:\\SILENCEWITHOUTAUDIODEVICE=ON\r\n",
       {},
       false,
       false},
      {"on", std::string("SOUNDCARD=1\r\nUSEDAT=YES\r\n") + kOn, {}, true, true},
      {"on, but the card required for the run",
       std::string("SOUNDCARD=1\r\nUSEDAT=YES\r\n") + kOn,
       {"--sound=require"},
       false,
       false},
      {"on, but --dos",
       std::string("SOUNDCARD=1\r\nUSEDAT=YES\r\n") + kOn,
       {"--dos"},
       false,
       false},
      {"no section, on for the run",
       "SOUNDCARD=1\r\nUSEDAT=YES\r\n",
       {"--extension=silence-without-audio"},
       true,
       true},
      // No card asked for: nothing is missing, so nothing is said.
      {"on, no card", std::string("SOUNDCARD=8\r\n") + kOn, {}, true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    MusicTree p(c.sound_keys, false);
    p.setup.env = {{"SDL_AUDIODRIVER", "vek-no-device"}};
    p.setup.args = c.args;
    RunResult r = RunVekview(p.setup);
    if (c.silence) {
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_TRUE(NoErrorScreen(r)) << Row(r, 12);
    } else {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(Row(r, 12), "          ERROR: Soundcard can`t be initiated.");
      EXPECT_TRUE(CursorAt(r, 1, 16));
    }
    if (c.one_line) {
      EXPECT_NE(r.err.find("no sound device"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("going on without music"), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(MusicE2E, NoSoundNeedsNoDataFileAndPlaysNothing) {
  MusicTree p("SOUNDCARD=1\r\nUSEDAT=YES\r\n");
  std::remove(p.tree.Path("PROG/VekVIEW.DAT").c_str());
  p.setup.args.push_back("--no-sound");
  RunResult r = RunVekview(p.setup);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(NoErrorScreen(r));
  Wav wav = ReadWav(p.Wav());
  ASSERT_EQ(wav.error, "");
  EXPECT_EQ(Peak(wav, 0, wav.Frames()), 0);
}

TEST(MusicE2E, ModuleFileErrorsShowTheNameTheSettingsGave) {
  const std::string tone = ToneMod({{0, "A-2", 48}});
  struct {
    const char* moduleuse;  // null: no MODULEUSE key
    size_t file_bytes;      // 0: no file
    int exit_code;
    const char* line1;
    const char* line2;
    const char* detail;
  } kCases[] = {
      {"nofile.mod", 0, 14, "          ERROR: The external Sound-File couldn`t be found.",
       "                 Please check the settings in the VekVIEW.INI file ....",
       "   File - Name : NOFILE.MOD (file not found)"},
      {nullptr, 0, 14, "          ERROR: The external Sound-File couldn`t be found.",
       "                 Please check the settings in the VekVIEW.INI file ....",
       "   File - Name :  (file not found)"},
      {"big.mod", 300001, 15, "          ERROR: The external Sound-File is to big.",
       "                 Please only use sound-files that are not larger as 300kB...",
       "   File - Name : BIG.MOD (file to big)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.detail);
    std::string keys = "SOUNDCARD=1\r\nUSEDAT=NO\r\n";
    if (c.moduleuse != nullptr) keys += std::string("MODULEUSE=") + c.moduleuse + "\r\n";
    MusicTree p(keys);
    if (c.file_bytes > 0)
      p.tree.Write("PROG/BIG.MOD", tone + std::string(c.file_bytes - tone.size(), '\0'));
    RunResult r = RunVekview(p.setup);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(Row(r, 12), c.line1);
    EXPECT_EQ(Row(r, 13), c.line2);
    EXPECT_EQ(Row(r, 14), c.detail);
    EXPECT_EQ(Row(r, 15), Bar());
    EXPECT_TRUE(CursorAt(r, 1, 16));
  }
  // One byte less is within the limit and plays.
  MusicTree fits("SOUNDCARD=1\r\nGAIN=100\r\nUSEDAT=NO\r\nMODULEUSE=BIG.MOD\r\n");
  fits.tree.Write("PROG/BIG.MOD", tone + std::string(300000 - tone.size(), '\0'));
  RunResult r = RunVekview(fits.setup);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(NoErrorScreen(r));
  EXPECT_GT(Rms(ReadWav(fits.Wav()), 0, 4410), 1000.0);
}

TEST(MusicE2E, ViewersSpeakerTonesAreHeardAsTheFrameLogTellsThem) {
  MusicTree p("SOUNDCARD=8\r\n");
  std::string art;
  for (int i = 1; i <= 29; ++i) art += "line " + std::to_string(i) + "\r\n";  // 30 rows
  p.tree.Write("PROG/ART.ANS", art);
  p.tree.Write("PROG/BELL.ANS", "ding\x07\r\n");
  struct {
    const char* file;
    const char* keys;
  } kRuns[] = {{"ART.ANS", "wait=3000,PgDn,PgDn,wait=3000"},
               {"BELL.ANS", "wait=2000,Esc,wait=100"}};
  for (const auto& run : kRuns) {
    SCOPED_TRACE(run.file);
    p.setup.keys = run.keys;
    std::vector<std::string> args = p.setup.args;
    p.setup.args.push_back(run.file);
    RunResult r = RunVekview(p.setup);
    p.setup.args = args;
    Wav wav = ReadWav(p.Wav());
    ASSERT_EQ(wav.error, "");
    std::vector<Tone> heard = FindTones(wav);
    std::vector<std::string> logged;
    for (const std::string& line : r.frames)
      if (line.find("\"tone_hz\"") != std::string::npos) logged.push_back(line);
    ASSERT_FALSE(logged.empty());
    ASSERT_EQ(heard.size(), logged.size());
    for (size_t i = 0; i < logged.size(); ++i) {
      SCOPED_TRACE(logged[i]);
      double hz = NumberAfter(logged[i], "tone_hz");
      EXPECT_NEAR(heard[i].start_ms, NumberAfter(logged[i], "t_ms"), 0.05);
      EXPECT_NEAR(heard[i].length_ms, NumberAfter(logged[i], "tone_ms"), 0.05);
      if (heard[i].frequency_hz != 0.0) EXPECT_NEAR(heard[i].frequency_hz, hz, hz * 0.03);
    }
  }
}

TEST(MusicE2E, ViewerPollsTheMixerOncePerFrameWithoutGaps) {
  MusicTree p("SOUNDCARD=1\r\nGAIN=100\r\nUSEDAT=NO\r\nMODULEUSE=TONE.MOD\r\nPOLLMIXVIEW=YES\r\n");
  p.tree.Write("PROG/TONE.MOD", ToneMod({{0, "A-2", 48}}));
  std::string art;
  for (int i = 1; i <= 99; ++i) art += "line " + std::to_string(i) + "\r\n";  // 100 rows
  p.tree.Write("PROG/ART.ANS", art);
  // The intro run, then pushes down and up: the scroll loop polls all the while.
  p.setup.keys = "wait=4000,PgDn,PgDn,wait=1500,PgUp,PgUp,wait=1500,Esc,wait=100";
  p.setup.args.push_back("ART.ANS");
  RunResult r = RunVekview(p.setup);
  EXPECT_EQ(r.exit_code, 0);
  Wav wav = ReadWav(p.Wav());
  ASSERT_EQ(wav.error, "");
  ASSERT_GT(wav.Frames(), wav.FrameAtMs(8000));
  // From the first sound to the end of the fade, never a frame of silence.
  EXPECT_LT(LongestSilence(wav, 0, wav.Frames() - wav.FrameAtMs(20)), 8u);
}

TEST(MusicE2E, BundledSettingsPlayAModuleAndASeedRepeatsTheChoice) {
  MusicTree p("");
  p.tree.Write("PROG/VekVIEW.INI", ReadHostFile(std::string(VEK_SOURCE_DIR) + "/data/VekVIEW.INI"));
  p.setup.args.push_back("--seed=7");
  p.setup.keys = "Enter,Esc,wait=100";  // the start menu's current directory, out of the picker
  RunResult first = RunVekview(p.setup);
  EXPECT_EQ(first.exit_code, 0);
  const std::string wav_first = ReadHostFile(p.Wav());
  Wav wav = ReadWav(p.Wav());
  ASSERT_EQ(wav.error, "");
  EXPECT_GT(Rms(wav, 0, wav.FrameAtMs(500)), 2000.0);
  RunVekview(p.setup);
  EXPECT_TRUE(ReadHostFile(p.Wav()) == wav_first);
}

TEST(MusicE2E, SoundDevicePlaysTheMusicOnTheRealClock) {
  // SDL's disk driver stands in for a sound card: it writes what it plays to a file.
  MusicTree p("SOUNDCARD=1\r\nRATE=22050\r\nGAIN=100\r\nUSEDAT=YES\r\nMODULESELECT=3\r\n", false);
  const std::string raw = p.out.Path("device.raw");
  p.setup.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}};
  p.setup.args = {"--clock=real"};
  RunResult r = RunVekview(p.setup);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(NoErrorScreen(r));
  std::string bytes = ReadHostFile(raw);
  // The fade alone lasts 1.89 s: at 22050 Hz, 16-bit stereo, more than 150 KB.
  ASSERT_GT(bytes.size(), 150000u);
  double sum = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    double v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                    static_cast<uint8_t>(bytes[i + 1]) << 8);
    sum += v * v;
  }
  EXPECT_GT(std::sqrt(sum / static_cast<double>(bytes.size() / 2)), 500.0);
}

}  // namespace
