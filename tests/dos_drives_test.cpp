#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "dos_test_tree.h"
#include "platform/dos/dos.h"

namespace {

TEST(DosDrives, MalformedMapsAreRefusedWithAReasonAndChangeNothing) {
  TempTree tree;
  MountTree(tree);
  const struct {
    const char* map;
    const char* reason;
  } kCases[] = {
      {"C", "\"C\": expected a drive letter"},
      {"C/home", "\"C/home\": expected a drive letter"},
      {"CD=/x", "\"CD=/x\": expected a drive letter"},
      {"1=/x", "\"1=/x\": expected a drive letter"},
      {"C=/a;;D", "\"D\": expected a drive letter"},
      {"C=", "\"C=\": the directory must be an absolute path"},
      {"C=relative/dir", "\"C=relative/dir\": the directory must be an absolute path"},
      {"C=/a;c=/b", "drive C: is mapped twice"},
  };
  for (const auto& c : kCases) {
    std::string error;
    EXPECT_FALSE(DosMountDrives(c.map, nullptr, &error)) << c.map;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(DosPathFromHost(tree.root()), "C:\\") << "the old map stays after " << c.map;
  }
}

TEST(DosDrives, DefaultMapIsTheRootAndHome) {
  TempTree tree;
  DosReset();
  std::string error;
  ASSERT_TRUE(DosMountDrives(nullptr, tree.root().c_str(), &error));
  EXPECT_GT(DosDiskSize(3), 0);
  EXPECT_GT(DosDiskSize(4), 0);
  EXPECT_EQ(DosDiskSize(5), -1);
  EXPECT_EQ(DosPathFromHost("/"), "C:\\");
  EXPECT_EQ(DosPathFromHost(tree.root()), "D:\\");
  ASSERT_TRUE(DosMountDrives("", nullptr, &error));
  EXPECT_EQ(DosDiskSize(4), -1);  // no home, no D:
  ASSERT_TRUE(DosMountDrives("e=/;Z=/tmp/", nullptr, &error)) << error;
  EXPECT_EQ(DosDiskSize(3), -1);
  EXPECT_GT(DosDiskSize(5), 0);
  EXPECT_EQ(DosPathFromHost("/tmp"), "Z:\\");
}

TEST(DosDrives, DiskSizeIsMinusOneWithoutADirectoryBehindTheLetter) {
  TempTree tree;
  std::string error;
  DosReset();
  ASSERT_TRUE(
      DosMountDrives(("C=" + tree.root() + ";D=" + tree.Path("missing")).c_str(), nullptr, &error));
  EXPECT_GT(DosDiskSize(3), 0);
  EXPECT_EQ(DosDiskSize(4), -1);
  EXPECT_EQ(DosDiskSize(1), -1);
  EXPECT_EQ(DosDiskSize(0), -1);
  EXPECT_EQ(DosDiskSize(27), -1);
}

TEST(DosDrives, ChangeDirSelectsTheDriveAndKeepsOneDirectoryPerDrive) {
  TempTree tree;
  tree.MakeDir("ART/NEW");
  tree.MakeDir("d/MUSIC/OLD");
  MountTree(tree, true);
  ASSERT_EQ(DosCurrentDir(), "C:\\");
  const struct {
    const char* path;
    int result;
    const char* current;  // DosCurrentDir() afterwards
    const char* other;    // the current directory of the other drive (C: or D:)
  } kSteps[] = {
      {"ART", kDosOk, "C:\\ART", "D:\\"},
      {"new", kDosOk, "C:\\ART\\NEW", "D:\\"},
      {"D:MUSIC", kDosOk, "D:\\MUSIC", "C:\\ART\\NEW"},
      {"C:", kDosOk, "C:\\ART\\NEW", "D:\\MUSIC"},
      {"..", kDosOk, "C:\\ART", "D:\\MUSIC"},
      {"D:\\MUSIC\\OLD\\", kDosOk, "D:\\MUSIC\\OLD", "C:\\ART"},
      {"C:NOPE", kDosPathNotFound, "C:\\ART", "D:\\MUSIC\\OLD"},  // C: selected all the same
      {"Q:\\", kDosInvalidDrive, "C:\\ART", "D:\\MUSIC\\OLD"},
      {"\\", kDosOk, "C:\\", "D:\\MUSIC\\OLD"},
      {"..", kDosPathNotFound, "C:\\", "D:\\MUSIC\\OLD"},
      {"ART\\.\\NEW\\..\\NEW", kDosOk, "C:\\ART\\NEW", "D:\\MUSIC\\OLD"},
      {"", kDosPathNotFound, "C:\\ART\\NEW", "D:\\MUSIC\\OLD"},
      {"D:", kDosOk, "D:\\MUSIC\\OLD", "C:\\ART\\NEW"},
  };
  for (const auto& step : kSteps) {
    EXPECT_EQ(DosChangeDir(step.path), step.result) << step.path;
    EXPECT_EQ(DosCurrentDir(), step.current) << step.path;
    EXPECT_EQ(DosCurrentDir(DosCurrentDrive() == 3 ? 4 : 3), step.other) << step.path;
  }
}

TEST(DosDrives, NamesAreCutToEightAndThreeCharactersAsDosCutsThem) {
  TempTree tree;
  tree.MakeDir("ARTWORKS/NEW.ANS");
  MountTree(tree, true);
  EXPECT_EQ(DosChangeDir("C:\\ARTWORKSX\\NEW.ANSI"), kDosOk);
  EXPECT_EQ(DosCurrentDir(), "C:\\ARTWORKS\\NEW.ANS");
  EXPECT_EQ(DosChangeDir("C:\\ARTWORK"), kDosPathNotFound);  // shorter is another name
}

TEST(DosDrives, FullPathResolvesWithoutLookingAtTheHost) {
  TempTree tree;
  tree.MakeDir("ART");
  MountTree(tree, true);
  tree.MakeDir("d/X");
  ASSERT_EQ(DosChangeDir("C:\\ART"), kDosOk);
  const struct {
    const char* path;
    const char* full;
  } kCases[] = {
      {"file.ans", "C:\\ART\\FILE.ANS"},
      {"", "C:\\ART"},
      {"..\\x\\y.txt", "C:\\X\\Y.TXT"},
      {"..\\..\\..", "C:\\"},
      {"\\a\\.\\b", "C:\\A\\B"},
      {"d:x\\vekview.exe", "D:\\X\\VEKVIEW.EXE"},
      {"D:\\", "D:\\"},
      {"c:\\art\\", "C:\\ART"},
      {"NOT\\THERE\\AT\\ALL", "C:\\ART\\NOT\\THERE\\AT\\ALL"},
      {"1:\\X", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(DosFullPath(c.path), c.full) << c.path;
}

TEST(DosDrives, HostPathsBecomeDosPaths) {
  TempTree tree;
  tree.Write("d/art/Some Long Name.ans");
  tree.Write("top.txt");
  tree.Link("art/Some Long Name.ans", "d/shortcut to it.ans");
  MountTree(tree, true);
  EXPECT_EQ(DosPathFromHost(tree.Path("d/art/Some Long Name.ans")), "D:\\ART\\SOMELO~1.ANS");
  EXPECT_EQ(DosPathFromHost(tree.Path("d/art/")), "D:\\ART");
  EXPECT_EQ(DosPathFromHost(tree.Path("d/art/../art/./Some Long Name.ans")),
            "D:\\ART\\SOMELO~1.ANS");
  EXPECT_EQ(DosPathFromHost(tree.Path("d/shortcut to it.ans")), "D:\\SHORTC~1.ANS");
  EXPECT_EQ(DosPathFromHost(tree.Path("top.txt")), "C:\\TOP.TXT");
  EXPECT_EQ(DosPathFromHost(tree.Path("d")), "D:\\");
  EXPECT_EQ(DosPathFromHost(tree.Path("missing.txt")), "");
  EXPECT_EQ(DosPathFromHost("/"), "");  // outside every drive
  EXPECT_EQ(DosPathFromHost(""), "");

  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(tree.Path("d/art").c_str()), 0);
  EXPECT_EQ(DosPathFromHost("Some Long Name.ans"), "D:\\ART\\SOMELO~1.ANS");
  EXPECT_EQ(DosPathFromHost("."), "D:\\ART");
  EXPECT_EQ(DosPathFromHost("../../top.txt"), "C:\\TOP.TXT");
  ASSERT_EQ(chdir(saved), 0);

  // The DOS path opens the file it came from.
  DosFile file;
  ASSERT_EQ(DosOpenRead(DosPathFromHost(tree.Path("d/art/Some Long Name.ans")), file), kDosOk);
  DosClose(file);
}

TEST(DosDrives, StartInPicksTheDriveThatHoldsTheDirectory) {
  TempTree tree;
  tree.MakeDir("d/art/Old Stuff");
  std::string deep = "d";
  for (int i = 0; i < 12; ++i) deep += "/level" + std::to_string(i);
  tree.MakeDir(deep);
  MountTree(tree, true);
  ASSERT_EQ(DosChangeDir("C:\\D"), kDosOk);

  DosStartIn(tree.Path("d/art/Old Stuff"));
  EXPECT_EQ(DosCurrentDrive(), 4);
  EXPECT_EQ(DosCurrentDir(), "D:\\ART\\OLDSTU~1");
  EXPECT_EQ(DosCurrentDir(3), "C:\\");  // every other drive starts at its root

  DosStartIn("/");
  EXPECT_EQ(DosCurrentDir(), "C:\\");
  DosStartIn(tree.Path("nowhere"));
  EXPECT_EQ(DosCurrentDir(), "C:\\");

  DosStartIn(tree.Path(deep));
  EXPECT_EQ(DosCurrentDrive(), 4);
  EXPECT_LE(DosCurrentDir().size(), 67u);
  EXPECT_EQ(DosCurrentDir().substr(0, 17), "D:\\LEVEL0\\LEVEL1\\");
}

}  // namespace
