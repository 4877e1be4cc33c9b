// Small modules of our own for the tests, written with the composer's MOD writer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_util.h"  // ReadHostFile
#include "temp_tree.h"

// A MOD whose voices each hold one note of a looped square wave for the whole song, which
// loops: a steady tone to measure pitch, level and stereo by.
struct Voice {
  int channel;       // 0 and 3 sound on the left, 1 and 2 on the right
  const char* note;  // "A-2"
  int volume;        // 0..64
};
std::string ToneMod(const std::vector<Voice>& voices);

// A host file written with the bytes.
void WriteHostFile(const std::string& path, const std::string& bytes);

// A module in the format of the extension (S3M, MTM, STM, 669, ULT, FAR, PTM or MOD) that
// strikes one note of a looped square wave; empty for another extension.
std::string FormatModule(const std::string& extension);

// The kit and the sound configuration in this process: a powered-on PC on the virtual
// clock, drive C: a temporary tree that is also the current directory, and the capture
// output writing CaptureFile(). A fixture that stops more (the music, the card) does so in
// its own TearDown before calling this one's.
class InProcessMusicTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string CaptureFile() const { return tree_.Path("out.wav"); }
  TempTree tree_;
};
