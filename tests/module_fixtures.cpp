#include "module_fixtures.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "mod_file.h"
#include "mod_synth.h"
#include "music/kit.h"
#include "platform/audio/audio.h"
#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"

std::string ToneMod(const std::vector<Voice>& voices) {
  mod::Song song;
  song.title = "test tone";
  mod::Sample square;
  square.name = "square";
  square.data = synth::SquareCycle(32, 7);
  square.loop_length = square.data.size();
  song.samples.push_back(square);
  song.patterns.emplace_back();
  for (const Voice& v : voices) {
    mod::Cell& cell = song.patterns[0].cells[0][v.channel];
    cell.sample = 1;
    cell.period = mod::Period(v.note);
    cell.effect = mod::kSetVolume;
    cell.param = static_cast<uint8_t>(v.volume);
  }
  // Back to the first row without striking the notes again: a jump to the same order
  // would, so the loop row jumps from the last row and the first row only holds notes.
  song.patterns[0].cells[63][3].effect = mod::kPositionJump;
  song.orders = {0};
  std::string error;
  std::vector<uint8_t> bytes = mod::Encode(song, &error);
  return std::string(bytes.begin(), bytes.end());
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void InProcessMusicTest::SetUp() {
  ClockUseVirtual(true);
  PowerOn(3);
  std::string error;
  ASSERT_TRUE(DosMountDrives(("C=" + tree_.root()).c_str(), nullptr, &error)) << error;
  DosStartIn(tree_.root());
  AudioUseCapture(CaptureFile());
  KitPrepare();
}

void InProcessMusicTest::TearDown() {
  std::string error;
  AudioClose(&error);
  AudioUseCapture("");
  DosReset();
}
