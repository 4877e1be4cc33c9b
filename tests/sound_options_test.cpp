// The sound options of the executable: --audio-out, --sound=try|require, --no-sound and --seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/options.h"

namespace {

bool Parse(std::vector<std::string> args, Options* options, std::string* error) {
  args.insert(args.begin(), "vekview");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(SoundOptions, ParsedIntoTheirValuesOrRefusedWithAReason) {
  struct {
    std::vector<std::string> args;
    bool ok;
    std::string audio_out;
    SoundChoice sound;
    bool seed_given;
    uint32_t seed;
    const char* error_part;
  } kCases[] = {
      {{}, true, "", SoundChoice::kAsConfigured, false, 0, ""},
      {{"--audio-out=run.wav"}, true, "run.wav", SoundChoice::kAsConfigured, false, 0, ""},
      {{"--audio-out=RUN.WAV"}, true, "RUN.WAV", SoundChoice::kAsConfigured, false, 0, ""},
      {{"--audio-out=run.mp3"},
       false,
       "",
       SoundChoice::kAsConfigured,
       false,
       0,
       "must end in .wav"},
      {{"--sound=try"}, true, "", SoundChoice::kTry, false, 0, ""},
      {{"--sound=require"}, true, "", SoundChoice::kRequire, false, 0, ""},
      {{"--sound", "require"}, true, "", SoundChoice::kRequire, false, 0, ""},
      {{"--sound=on"}, false, "", SoundChoice::kAsConfigured, false, 0, "unknown sound choice"},
      {{"--no-sound"}, true, "", SoundChoice::kNone, false, 0, ""},
      {{"--sound=try", "--no-sound"}, true, "", SoundChoice::kNone, false, 0, ""},  // the last wins
      {{"--seed", "7"}, true, "", SoundChoice::kAsConfigured, true, 7, ""},         // the next word
      {{"--audio-out", "a.wav"}, true, "a.wav", SoundChoice::kAsConfigured, false, 0, ""},
      {{"--seed=0"}, true, "", SoundChoice::kAsConfigured, true, 0, ""},
      {{"--seed=4294967295"}, true, "", SoundChoice::kAsConfigured, true, 4294967295u, ""},
      {{"--seed=4294967296"}, false, "", SoundChoice::kAsConfigured, false, 0, "0 to 4294967295"},
      {{"--seed=-1"}, false, "", SoundChoice::kAsConfigured, false, 0, "0 to 4294967295"},
      {{"--seed=7x"}, false, "", SoundChoice::kAsConfigured, false, 0, "0 to 4294967295"},
      {{"--seed="}, false, "", SoundChoice::kAsConfigured, false, 0, "0 to 4294967295"},
  };
  for (const auto& c : kCases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    Options options;
    std::string error;
    ASSERT_EQ(Parse(c.args, &options, &error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(options.audio_out, c.audio_out);
    EXPECT_EQ(options.sound, c.sound);
    EXPECT_EQ(options.seed_given, c.seed_given);
    EXPECT_EQ(options.seed, c.seed);
  }
}

}  // namespace
