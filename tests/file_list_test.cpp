// The file list on temporary trees: its order, its limits and what it leaves out.
#include "browser/file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/browser_state.h"
#include "dos_test_tree.h"
#include "platform/dos/dos.h"
#include "platform/process.h"

namespace {

// Whether the user will hear of it at the end of the run.
bool Noted(const std::string& note) {
  return std::find(ProcessNotes().begin(), ProcessNotes().end(), note) != ProcessNotes().end();
}

std::vector<std::string> ListedNames() {
  std::vector<std::string> names;
  for (size_t i = 0; i < EntryCount; ++i) names.push_back(FileList[i].Name);
  return names;
}

class FileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MountTree(tree_);
    Browser = BrowserState{};
    Browser.LastDrive = 'C';
    Browser.StartDir = "C:\\";
  }
  TempTree tree_;
};

TEST_F(FileListTest, DirectoriesThenArtFilesThenDrivesEachInNameOrder) {
  for (const char* dir : {"SUB/ZED", "SUB/ABC", "SUB/1DIR", "SUB/.secret"}) tree_.MakeDir(dir);
  for (const char* file : {"SUB/X.ASC", "SUB/X.ANS", "SUB/A1.ANS", "SUB/A.ANS", "SUB/B.NFO",
                           "SUB/C.DIZ", "SUB/D.vek", "SUB/.hidden.ans", "SUB/README.TXT"})
    tree_.Write(file, "art");
  Browser.LastDrive = 'D';
  ASSERT_EQ(DosChangeDir("C:\\SUB"), kDosOk);
  BuildFileList(false);
  const std::vector<std::string> expected = {"..",     "1DIR",  "ABC",   "ZED",   "A.ANS",
                                             "A1.ANS", "B.NFO", "C.DIZ", "D.VEK", "X.ANS",
                                             "X.ASC",  "A:",    "B:",    "C:",    "D:"};
  EXPECT_EQ(ListedNames(), expected);
  for (size_t i = 0; i < EntryCount; ++i) {
    const FileKind want = i < 4 ? KindDirectory : i < 11 ? KindArtFile : KindDrive;
    EXPECT_EQ(FileList[i].Kind, want) << FileList[i].Name;
    EXPECT_EQ(FileList[i].SauceChecked, 0) << FileList[i].Name;
  }
  EXPECT_EQ(FileList[EntryCount].Kind, KindFree);
}

TEST_F(FileListTest, RootHasNoDotEntriesAndAnEmptyDirectoryOnlyDrives) {
  tree_.MakeDir("EMPTY");
  tree_.Write("ROOT.ANS", "art");
  BuildFileList(false);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"EMPTY", "ROOT.ANS", "A:", "B:", "C:"}));

  // Drives A: and B: are listed whether or not they are there; below the root, "..".
  ASSERT_EQ(DosChangeDir("C:\\EMPTY"), kDosOk);
  BuildFileList(false);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"..", "A:", "B:", "C:"}));
}

TEST_F(FileListTest, MoreThan225EntriesKeepDirectoriesFirstThenTheEarlierMasks) {
  for (int i = 0; i < 200; ++i) tree_.MakeDir("BIG/D" + std::to_string(i));
  for (int i = 0; i < 30; ++i) tree_.Write("BIG/F" + std::to_string(i) + ".ANS", "art");
  for (int i = 0; i < 10; ++i) tree_.Write("BIG/V" + std::to_string(i) + ".VEK", "art");
  Browser.LastDrive = 'Z';
  ASSERT_EQ(DosChangeDir("C:\\BIG"), kDosOk);
  BuildFileList(false);
  ASSERT_EQ(EntryCount, 225 + 26);
  int directories = 0, vek = 0, ans = 0;
  for (size_t i = 0; i < 225; ++i) {
    const std::string& name = FileList[i].Name;
    directories += FileList[i].Kind == KindDirectory;
    vek += name.find(".VEK") != std::string::npos;
    ans += name.find(".ANS") != std::string::npos;
    if (i > 0 && FileList[i].Kind == FileList[i - 1].Kind)
      EXPECT_LT(FileList[i - 1].Name, name) << "names in order at " << i;
  }
  EXPECT_EQ(directories, 201);  // ".." and the 200
  EXPECT_EQ(vek, 10);           // the first mask is taken whole
  EXPECT_EQ(ans, 14);           // and the next until the list is full
  EXPECT_EQ(FileList[225].Name, "A:");
  EXPECT_EQ(FileList[250].Name, "Z:");
}

TEST_F(FileListTest, AFailedChangeListsTheStartDirectoryByTheMask) {
  tree_.MakeDir("START/APPLE");
  tree_.MakeDir("START/BANANA");
  tree_.Write("START/PIECE.ANS", "art");
  Browser.StartDir = "C:\\START";
  Browser.FileMask = "A*.*";
  BuildFileList(true);
  EXPECT_EQ(DosCurrentDir(), "C:\\START");
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"APPLE", "PIECE.ANS", "A:", "B:", "C:"}));

  // When the start directory is gone too, the directory that is current is listed.
  Browser.StartDir = "C:\\GONE";
  BuildFileList(true);
  EXPECT_EQ(DosCurrentDir(), "C:\\START");
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"APPLE", "PIECE.ANS", "A:", "B:", "C:"}));
}

TEST_F(FileListTest, ADirectoryThatVanishedGivesOnlyTheDrives) {
  tree_.Write("GOING/PIECE.ANS", "art");
  ASSERT_EQ(DosChangeDir("C:\\GOING"), kDosOk);
  std::filesystem::remove_all(tree_.Path("GOING"));
  BuildFileList(false);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A:", "B:", "C:"}));
  EXPECT_TRUE(Noted("cannot list the directory C:\\GOING (path not found): the picker showed "
                    "only the drives there"));
}

TEST_F(FileListTest, OpenSlotMovesTheTailUpAndLosesTheLastSlot) {
  for (size_t i = 0; i < kFileListSlots; ++i) FileList[i].Name = std::to_string(i);
  OpenSlot(3);
  EXPECT_EQ(FileList[4].Name, "3");
  EXPECT_EQ(FileList[5].Name, "4");
  EXPECT_EQ(FileList[255].Name, "254");
  EXPECT_EQ(FileList[2].Name, "2");
}

TEST_F(FileListTest, DrivePresentIgnoresCaseAndRefusesOtherCharacters) {
  struct {
    char letter;
    bool present;
  } kCases[] = {{'C', true}, {'c', true}, {'D', false}, {'d', false}, {'A', false}, {'1', false}};
  for (const auto& c : kCases) EXPECT_EQ(DrivePresent(c.letter), c.present) << c.letter;
}

}  // namespace

namespace {

TEST_F(FileListTest, AnUnreadableDirectoryGivesOnlyTheDrives) {
  tree_.Write("LOCKED/PIECE.ANS", "art");
  ASSERT_EQ(DosChangeDir("C:\\LOCKED"), kDosOk);
  chmod(tree_.Path("LOCKED").c_str(), 0311);  // may be entered, not read
  {
    AsOrdinaryUser nobody;
    BuildFileList(false);
  }
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A:", "B:", "C:"}));
  // Once: each listing searches the directory for every kind of entry.
  const std::string note = "cannot list the directory " + tree_.Path("LOCKED") +
                           " (access denied): the picker showed only the drives there";
  EXPECT_EQ(std::count(ProcessNotes().begin(), ProcessNotes().end(), note), 1) << note;
}

}  // namespace
