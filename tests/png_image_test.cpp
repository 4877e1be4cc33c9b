#include "frontend/png_image.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dos_test_tree.h"  // AsOrdinaryUser
#include "temp_tree.h"

namespace {

class PngImage : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = tree_.root(); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    DIR* dir = opendir(dir_.c_str());
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(dir);
    return names;
  }
  TempTree tree_;
  std::string dir_;
};

// A small frame using all 16 colours, each with a palette entry of its own.
FrameImage TestFrame() {
  FrameImage image;
  image.width_px = 24;
  image.height_px = 5;
  for (int y = 0; y < image.height_px; ++y)
    for (int x = 0; x < image.width_px; ++x)
      image.pixels.push_back(static_cast<uint8_t>((x + 3 * y) % 16));
  for (int i = 0; i < 16; ++i) {
    image.palette_rgb[i][0] = static_cast<uint8_t>(i * 17);
    image.palette_rgb[i][1] = static_cast<uint8_t>(255 - i * 16);
    image.palette_rgb[i][2] = static_cast<uint8_t>(i * 5);
  }
  return image;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  return bytes;
}

// The PNG bytes are a 4-bit indexed picture that decodes to the frame in its palette.
void ExpectPictureOf(const FrameImage& image, const std::vector<uint8_t>& bytes) {
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(std::memcmp(bytes.data() + 12, "IHDR", 4), 0);
  EXPECT_EQ(bytes[24], 4);  // bit depth
  EXPECT_EQ(bytes[25], 3);  // colour type: palette

  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()), 0) << png.message;
  EXPECT_EQ(png.width, static_cast<unsigned>(image.width_px));
  EXPECT_EQ(png.height, static_cast<unsigned>(image.height_px));
  EXPECT_EQ(png.colormap_entries, 16u);
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  ASSERT_NE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr), 0) << png.message;
  for (size_t i = 0; i < image.pixels.size(); ++i)
    for (int channel = 0; channel < 3; ++channel)
      ASSERT_EQ(rgb[i * 3 + static_cast<size_t>(channel)],
                image.palette_rgb[image.pixels[i]][channel])
          << "pixel " << i;
}

TEST_F(PngImage, WritesFourBitIndexedColourThatDecodesToThePalette) {
  const FrameImage image = TestFrame();
  const std::string path = dir_ + "/frame.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, image, &error)) << error;
  ExpectPictureOf(image, ReadBytes(path));
}

TEST_F(PngImage, ReplacesAnExistingFileAndLeavesNothingElse) {
  const std::string path = dir_ + "/frame.png";
  std::FILE* old_file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(old_file, nullptr);
  std::fputs("an older picture", old_file);
  std::fclose(old_file);
  std::string error;
  ASSERT_TRUE(WritePng(path, TestFrame(), &error)) << error;
  const std::vector<uint8_t> bytes = ReadBytes(path);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG", 4), 0);
  EXPECT_EQ(Entries(), std::vector<std::string>{"frame.png"});
}

TEST_F(PngImage, FailuresAreReportedWithTheNameAndLeaveNoFile) {
  struct {
    std::string path;
    std::string reason;
  } kCases[] = {
      {dir_ + "/missing/frame.png", "No such file or directory"},
      {dir_, "Is a directory"},
  };
  for (const auto& c : kCases) {
    std::string error;
    EXPECT_FALSE(WritePng(c.path, TestFrame(), &error));
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_TRUE(Entries().empty());
}

// A picture of noise, which compresses to far more than a write buffer holds.
FrameImage NoiseFrame() {
  FrameImage image = TestFrame();
  image.width_px = 720;
  image.height_px = 400;
  image.pixels.clear();
  uint32_t seed = 1;
  for (int i = 0; i < image.width_px * image.height_px; ++i) {
    seed = seed * 1103515245u + 12345u;
    image.pixels.push_back(static_cast<uint8_t>(seed >> 28));
  }
  return image;
}

// A device is written in place, and a failed write there is reported in the words every
// output uses, whether it fails at the end or in the middle of the picture; never "fixed"
// by removing the device.
TEST_F(PngImage, AFullDeviceFailsAndStaysInPlace) {
  struct stat st = {};
  if (stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full here";
  for (const FrameImage& frame : {TestFrame(), NoiseFrame()}) {
    SCOPED_TRACE(frame.width_px);
    std::string error;
    EXPECT_FALSE(WritePng("/dev/full", frame, &error));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
    EXPECT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}

// Permission to write the file itself counts, though its directory would let it be
// replaced; and an old file keeps its mode.
TEST_F(PngImage, AFileThatMayNotBeWrittenStaysAndAWritableOneKeepsItsMode) {
  const std::string path = dir_ + "/frame.png";
  tree_.Write("frame.png", "an older picture");
  chmod(path.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(WritePng(path, TestFrame(), &error)) << error;
  struct stat st = {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  chmod(path.c_str(), 0444);
  chmod(dir_.c_str(), 0777);
  AsOrdinaryUser user;  // root may write any file
  EXPECT_FALSE(WritePng(path, TestFrame(), &error));
  EXPECT_EQ(error, "cannot write " + path + ": Permission denied");
}

TEST_F(PngImage, AnEmptyFrameIsRefused) {
  std::string error;
  EXPECT_FALSE(WritePng(dir_ + "/frame.png", FrameImage{}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(Entries().empty());
}

TEST_F(PngImage, ThePictureForATerminalIsTheSamePngInMemory) {
  const FrameImage image = TestFrame();
  std::string out = "sent before";
  ASSERT_TRUE(AppendPng(image, &out));
  ASSERT_EQ(out.compare(0, 11, "sent before"), 0) << "appended, not replaced";
  ExpectPictureOf(image, std::vector<uint8_t>(out.begin() + 11, out.end()));

  std::string unchanged = "kept";
  EXPECT_FALSE(AppendPng(FrameImage{}, &unchanged));
  EXPECT_EQ(unchanged, "kept");
}

}  // namespace
