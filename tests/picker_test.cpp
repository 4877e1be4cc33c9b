// The picker: its window arithmetic, the row layout with the SAUCE columns, and the lazy
// SAUCE lookups, run on a temporary tree with the keys queued beforehand.
#include "browser/picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "browser/browser_state.h"
#include "browser/file_list.h"
#include "browser/viewer.h"
#include "dos_test_tree.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/text_page.h"

namespace {

// A SAUCE record with the title and creator fields filled with pad after their text.
std::string Sauce(const std::string& title, const std::string& creator, char pad = ' ') {
  std::string record = "SAUCE00";
  record += title + std::string(35 - title.size(), pad);
  record += creator + std::string(20 - creator.size(), pad);
  record += std::string(128 - record.size(), '\0');
  return record;
}

std::string Cells(int column, int row, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i)
    text += static_cast<char>(TextPage[(row - 1) * 160 + (column - 1 + int(i)) * 2]);
  return text;
}
uint8_t Attr(int column, int row) {
  return TextPage[(row - 1) * 160 + (column - 1) * 2 + 1];
}

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockUseVirtual(true);
    PowerOn(3);
    MountTree(tree_);
    Browser = BrowserState{};
    Browser.StartDir = "C:\\";
    Browser.LastDrive = 'C';
    KeyboardClear();
  }
  // n art files F00.ANS ... without SAUCE in a tree of their own, listed from its root.
  void ArtFiles(TempTree& tree, int n) {
    MountTree(tree);
    for (int i = 0; i < n; ++i) {
      std::string name = std::string("F") + char('0' + i / 10) + char('0' + i % 10) + ".ANS";
      tree.Write(name, "art");
    }
    BuildFileList(false);
  }
  // Runs the picker on the queued keys, then Escape.
  void Pick(std::initializer_list<int> keys) {
    for (int key : keys) {
      if (key >= 256) {
        KeyboardPush(SpecialKey(static_cast<uint8_t>(key - 256)));
      } else {
        KeyboardPush(PlainKey(static_cast<uint8_t>(key)));
      }
    }
    KeyboardPush(PlainKey(kKeyEscape));
    PickFile();
  }
  TempTree tree_;
};

constexpr int Special(uint8_t scan) {
  return 256 + scan;
}

TEST_F(PickerTest, WindowFollowsTheStepRules) {
  struct {
    const char* what;
    int files;  // art files; the list adds the drives A:, B: and C:
    std::initializer_list<int> keys;
    int16_t top, selected;
  } kCases[] = {
      {"Down moves the highlight", 7, {Special(kScanDown), Special(kScanDown)}, 0, 2},
      {"Up on the first entry stays", 7, {Special(kScanUp)}, 0, 0},
      {"the window follows Down by one row",
       7,
       {Special(kScanDown), Special(kScanDown), Special(kScanDown), Special(kScanDown),
        Special(kScanDown), Special(kScanDown), Special(kScanDown), Special(kScanDown)},
       2,
       8},
      {"and Up by one row",
       7,
       {Special(kScanEnd), Special(kScanUp), Special(kScanUp), Special(kScanUp), Special(kScanUp),
        Special(kScanUp), Special(kScanUp), Special(kScanUp)},
       2,
       2},
      {"PgDn from the first of ten", 7, {Special(kScanPgDn)}, 7, 7},
      {"PgDn on the last stays there", 7, {Special(kScanPgDn), Special(kScanPgDn)}, 7, 9},
      {"PgUp from the last of ten", 7, {Special(kScanEnd), Special(kScanPgUp)}, 0, 2},
      {"End shows the last seven", 27, {Special(kScanEnd)}, 23, 29},
      {"Home goes back to the top", 27, {Special(kScanEnd), Special(kScanHome)}, 0, 0},
      {"End with fewer than seven entries", 1, {Special(kScanEnd)}, 0, 3},
      {"Down stops on the last entry",
       1,
       {Special(kScanDown), Special(kScanDown), Special(kScanDown), Special(kScanDown)},
       0,
       3},
      {"other keys only redraw", 7, {Special(kScanDown), 'x', Special(kScanLeft), ' '}, 0, 1},
  };
  for (const auto& c : kCases) {
    TempTree tree;
    Browser.TopIndex = 0;
    Browser.SelectedIndex = 0;
    ArtFiles(tree, c.files);
    Pick(c.keys);
    // The indices as the last redraw left them, before Escape was read.
    EXPECT_EQ(Browser.TopIndex, c.top) << c.what;
    EXPECT_EQ(Browser.SelectedIndex, c.selected) << c.what;
    EXPECT_EQ(Browser.ChosenFile, "*") << c.what;
  }
}

TEST_F(PickerTest, PgDnFromTheFirstOfTenShowsThreeEntriesOverFourBlankRows) {
  ArtFiles(tree_, 7);  // with the drives, ten entries
  Pick({Special(kScanPgDn)});
  EXPECT_EQ(Cells(4, 3, 2), "A:");
  EXPECT_EQ(Attr(4, 3), 0x1F);
  EXPECT_EQ(Cells(4, 4, 2), "B:");
  EXPECT_EQ(Cells(4, 5, 2), "C:");
  EXPECT_EQ(Attr(4, 4), 0x07);
  for (int row = 6; row <= 9; ++row) {
    EXPECT_EQ(Cells(4, row, 74), std::string(74, ' ')) << row;
    EXPECT_EQ(Attr(4, row), 0x07) << row;
  }
  EXPECT_EQ(PickerBottomIndex(), 9);
}

TEST_F(PickerTest, RowsCarryNamesMarksAndTheSauceBytesUnchanged) {
  tree_.MakeDir("SUB");
  tree_.Write("ART.ANS", "picture" + Sauce("Night", "b800h"));
  tree_.Write("PAD.ANS", "picture" + Sauce("Nul", "pad", '\0'));
  tree_.Write("PLAIN.ANS", "no record here");
  BuildFileList(false);
  Pick({});
  // SUB, ART.ANS, PAD.ANS, PLAIN.ANS, A:, B:, C:
  EXPECT_EQ(Cells(4, 3, 20), "SUB            \x11\x44\xA8\x52\x10");
  EXPECT_EQ(Attr(4, 3), 0x1F);
  EXPECT_EQ(Attr(77, 3), 0x1F);
  std::string art = Cells(4, 4, 74);
  EXPECT_EQ(art.substr(0, 7), "ART.ANS");
  EXPECT_EQ(art.substr(16, 35), "Night" + std::string(30, ' '));
  EXPECT_EQ(art.substr(53, 20), "b800h" + std::string(15, ' '));
  std::string pad = Cells(4, 5, 74);
  EXPECT_EQ(pad.substr(16, 35), "Nul" + std::string(32, '\0'));
  EXPECT_EQ(pad.substr(53, 20), "pad" + std::string(17, '\0'));
  EXPECT_EQ(Cells(4, 6, 74), "PLAIN.ANS" + std::string(65, ' '));
  EXPECT_EQ(Cells(4, 7, 22), "A:             \x11\x44\x52\xAD\x56\x45\x10");
  EXPECT_EQ(FileList[1].Kind, KindSauceFile);
  EXPECT_EQ(FileList[2].Kind, KindSauceFile);
  EXPECT_EQ(FileList[3].Kind, KindArtFile);
  // The header's labels above the columns.
  EXPECT_EQ(Cells(3, 2, 10), "filename..");
}

TEST_F(PickerTest, SauceIsLookedUpOnlyForFilesInTheWindowAndOnlyOnce) {
  ArtFiles(tree_, 20);
  const uint64_t before = DosFilesOpened();
  Pick({});
  EXPECT_EQ(DosFilesOpened() - before, 7u);  // F00 .. F06
  Pick({Special(kScanDown), Special(kScanDown)});
  EXPECT_EQ(DosFilesOpened() - before, 7u);  // the same window, nothing read again
  for (int i = 0; i < 7; ++i) Pick({Special(kScanDown)});
  // The highlight on entry 9, the window on 3 to 9: F07, F08 and F09 were read.
  EXPECT_EQ(Browser.TopIndex, 3);
  EXPECT_EQ(DosFilesOpened() - before, 10u);
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(FileList[i].SauceChecked, i < 10 ? 1 : 0) << i;
}

TEST_F(PickerTest, SauceLookupOfSmallVanishedAndLargeFiles) {
  struct {
    const char* what;
    std::string content;  // empty name: the file is removed before the lookup
    bool remove;
    FileKind kind;
  } kCases[] = {
      {"0 bytes", "", false, KindArtFile},
      {"exactly the 128 bytes of a record", Sauce("T", "C"), false, KindArtFile},
      {"one byte before the record", "x" + Sauce("T", "C"), false, KindSauceFile},
      {"larger than 32 KB", std::string(40000, 'x') + Sauce("T", "C"), false, KindSauceFile},
      {"last bytes that are no record", std::string(300, 'y'), false, KindArtFile},
      {"gone before its record is read", "x" + Sauce("T", "C"), true, KindArtFile},
  };
  for (const auto& c : kCases) {
    tree_.Write("ONE.ANS", c.content);
    BuildFileList(false);
    if (c.remove) std::filesystem::remove(tree_.Path("ONE.ANS"));
    FileEntry& entry = FileList[0];
    ASSERT_EQ(entry.Name, "ONE.ANS");
    LoadSauce(entry);
    EXPECT_EQ(entry.Kind, c.kind) << c.what;
    EXPECT_EQ(entry.SauceChecked, 1) << c.what;
  }
}

TEST_F(PickerTest, EnterPicksAnArtFileOrEntersADirectoryOrDrive) {
  tree_.Write("SUB/INNER.ANS", "art");
  tree_.Write("TOP.ANS", "art");
  BuildFileList(false);
  // SUB, TOP.ANS, A:, B:, C:
  KeyboardPush(SpecialKey(kScanDown));
  KeyboardPush(PlainKey(kKeyEnter));
  PickFile();
  EXPECT_EQ(Browser.ChosenFile, "TOP.ANS");
  EXPECT_EQ(Browser.SelectedIndex, 1);

  Browser.SelectedIndex = 0;
  KeyboardPush(PlainKey(kKeyEnter));  // into SUB: "..", INNER.ANS, drives
  KeyboardPush(SpecialKey(kScanDown));
  KeyboardPush(PlainKey(kKeyEnter));
  PickFile();
  EXPECT_EQ(DosCurrentDir(), "C:\\SUB");
  EXPECT_EQ(Browser.ChosenFile, "INNER.ANS");

  // Drive A: has no host directory behind it: back to the start directory, listed anew.
  Browser.StartDir = "C:\\";
  Browser.TopIndex = 0;
  Browser.SelectedIndex = 2;  // A:
  KeyboardPush(PlainKey(kKeyEnter));
  KeyboardPush(PlainKey(kKeyEscape));
  PickFile();
  EXPECT_EQ(DosCurrentDir(), "C:\\");
  EXPECT_EQ(Browser.SelectedIndex, 0);
  EXPECT_EQ(FileList[0].Name, "SUB");
}

}  // namespace

namespace {

TEST_F(PickerTest, ADriveWhoseDirectoryWentAwayFallsBackToTheStartDirectory) {
  TempTree tree;
  tree.Write("d/ON_D.ANS", "art");
  tree.Write("HOME.ANS", "art");
  MountTree(tree, true);
  Browser.StartDir = "C:\\";
  Browser.LastDrive = 'D';
  BuildFileList(false);  // HOME.ANS, A:, B:, C:, D:
  std::filesystem::remove_all(tree.Path("d"));
  Browser.TopIndex = 0;
  Browser.SelectedIndex = 4;
  KeyboardPush(PlainKey(kKeyEnter));
  KeyboardPush(PlainKey(kKeyEscape));
  PickFile();
  EXPECT_EQ(DosCurrentDir(), "C:\\");
  EXPECT_EQ(FileList[0].Name, "HOME.ANS");
  EXPECT_EQ(Browser.SelectedIndex, 0);
}

TEST_F(PickerTest, AFileThatVanishedBeforeItIsViewedShowsNothingAndTheListStays) {
  tree_.Write("GONE.ANS", "art");
  tree_.Write("STAYS.ANS", "art");
  BuildFileList(false);
  KeyboardPush(PlainKey(kKeyEnter));
  PickFile();
  ASSERT_EQ(Browser.ChosenFile, "GONE.ANS");
  std::filesystem::remove(tree_.Path("GONE.ANS"));
  ClearTextPage();
  KeyboardPush(PlainKey(kKeyEscape));
  KeyboardPush(PlainKey(kKeyEscape));  // the first key after the fade-in of short art is dropped
  ViewArt();
  EXPECT_EQ(TextPage[0], 0);  // nothing was drawn
  // and the user hears of it once the run is over
  const std::vector<std::string>& notes = ProcessNotes();
  EXPECT_NE(std::find(notes.begin(), notes.end(),
                      "cannot read the art file C:\\GONE.ANS (file not found): its view stayed "
                      "empty"),
            notes.end());
  Pick({Special(kScanDown)});
  EXPECT_EQ(Cells(4, 3, 8), "GONE.ANS");
  EXPECT_EQ(Cells(4, 4, 9), "STAYS.ANS");
  EXPECT_EQ(Browser.SelectedIndex, 1);
}

}  // namespace
