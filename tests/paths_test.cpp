#include "settings/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "dos_test_tree.h"
#include "platform/dos/dos.h"

namespace {

// A directory whose DOS path is exactly 67 characters: "C:\" and 64 more.
// The deepest directory DOS holds: 66 characters.
const std::string kDeepHost = "AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAA.A";
const std::string kDeepDos =
    "C:\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAA.A";

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("CUR/VEKVIEW.EXE");
    tree_.Write("BIN/VEKVIEW.EXE");
    tree_.MakeDir("BIN2/VEKVIEW.EXE");
    tree_.Write("ROOTONLY.EXE");
    tree_.Write("BIN/.secret.exe");
    tree_.Link("nowhere", "BIN/GONE.EXE");
    tree_.Write("BIN/LOCKED.EXE");
    chmod(tree_.Path("BIN/LOCKED.EXE").c_str(), 0444);
    tree_.Write("d/TOOLS/TOOL.EXE");
    tree_.Write(kDeepHost + "/DEEP.EXE");
    tree_.Write(kDeepHost + "/DEEPFILE.EXE");
    tree_.MakeDir("EMPTY");
    tree_.MakeDir("e");
    DosReset();
    std::string error;
    ASSERT_TRUE(DosMountDrives(("C=" + tree_.root() + ";D=" + tree_.Path("d") +
                                ";E=" + tree_.Path("e") + ";F=" + tree_.Path("gone"))
                                   .c_str(),
                               nullptr, &error));
    ASSERT_EQ(DosChangeDir("D:\\TOOLS"), kDosOk);
    ASSERT_EQ(DosChangeDir("C:\\CUR"), kDosOk);
  }
  TempTree tree_;
};

TEST_F(Paths, SearchPathDirTriesTheCurrentDirectoryThenEachElement) {
  const struct {
    const char* name;
    std::string path_list;
    std::string expected;
  } kCases[] = {
      {"VEKVIEW.EXE", "C:\\BIN", "C:\\CUR\\"},  // the current directory wins
      {"vekview.exe", "", "C:\\CUR\\"},         // upper-cased full path
      {"TOOL.EXE", "C:\\BIN;D:\\TOOLS", "D:\\TOOLS\\"},
      {"TOOL.EXE", "C:\\BIN;D:\\TOOLS\\", "D:\\TOOLS\\"},  // trailing backslash or not
      {"TOOL.EXE", "D:", "D:\\TOOLS\\"},                   // that drive's current directory
      {"ROOTONLY.EXE", "C:\\BIN;;C:\\CUR", "C:\\"},        // empty element: root of this drive
      {"ROOTONLY.EXE", ";", "C:\\"},
      {"ROOTONLY.EXE", "C:\\BIN;", ""},  // a trailing ";" adds no element
      {"ROOTONLY.EXE", "..", "C:\\"},    // relative to the current directory
      {"LOCKED.EXE", "..\\BIN", "C:\\BIN\\"},
      {"GONE.EXE", "C:\\BIN", "C:\\BIN\\"},      // a system entry counts
      {"SECRET~1.EXE", "C:\\BIN", "C:\\BIN\\"},  // so does a hidden one
      {"LOCKED.EXE", "C:\\NOWHERE;Q:\\;F:\\;C:\\BIN2;C:\\BIN", "C:\\BIN\\"},
      {"BIN\\VEKVIEW.EXE", "", ""},
      {"MISSING.EXE", "C:\\BIN;D:\\TOOLS;;", ""},
      {"*.EXE", "C:\\BIN", ""},
      {"DEEP.EXE", kDeepDos, kDeepDos + "\\"},  // with its backslash, 67 characters
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SearchPathList(c.name, c.path_list), c.expected)
        << c.name << " along " << c.path_list;
  }
  ASSERT_EQ(DosChangeDir("C:\\"), kDosOk);
  EXPECT_EQ(SearchPathList("VEKVIEW.EXE", "C:\\BIN2;C:\\BIN"), "C:\\BIN\\");  // not the directory
}

TEST_F(Paths, SearchPathDirReadsPath) {
  ASSERT_EQ(DosChangeDir("C:\\EMPTY"), kDosOk);
  DosSetEnv("Path", tree_.Path("BIN2") + ":" + tree_.Path("d/TOOLS") + ":" + tree_.Path("BIN"));
  EXPECT_EQ(SearchPathDir("VEKVIEW.EXE"), "C:\\BIN\\");
  EXPECT_EQ(SearchPathDir("TOOL.EXE"), "D:\\TOOLS\\");
  DosSetEnv("PATH", "");
  EXPECT_EQ(SearchPathDir("VEKVIEW.EXE"), "");
}

TEST_F(Paths, FileExistsFindsEntriesOfAnyKind) {
  const struct {
    std::string name;
    bool exists;
  } kCases[] = {
      {"VEKVIEW.EXE", true},
      {"C:\\BIN2\\VEKVIEW.EXE", true},  // a directory
      {"C:\\BIN2", true},
      {"C:\\BIN\\SECRET~1.EXE", true},  // hidden
      {"C:\\BIN\\GONE.EXE", true},      // system
      {"C:\\BIN\\VEK*.E?E", true},
      {"C:\\EMPTY\\*.*", true},  // "." and ".." are entries too
      {"E:\\*.*", false},        // an empty drive root has none
      {"C:\\EMPTY\\*.EXE", false},
      {"MISSING.EXE", false},
      {"C:\\NODIR\\VEKVIEW.EXE", false},
      {"Q:\\*.*", false},  // no such drive
      {"F:\\*.*", false},  // no directory behind the letter
      {"", false},
      {kDeepDos + "\\DEEPFILE.EXE", true},   // 79 characters
      {kDeepDos + "\\DEEPFILE.EXEX", true},  // cut to the 79 above
      {kDeepDos + "\\DEEPFILE.EX", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
}

}  // namespace
