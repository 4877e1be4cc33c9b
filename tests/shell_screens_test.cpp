// The start menu and the closing animation: the choice each key sequence gives, and the
// screens they leave.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "browser/browser_state.h"
#include "dos_test_tree.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/text_page.h"
#include "screen/builtin_screens.h"
#include "screen/crunched_screen.h"
#include "shell/exit_animation.h"
#include "shell/shell_state.h"
#include "shell/start_menu.h"

namespace {

constexpr int kUp = 256 + kScanUp;
constexpr int kDown = 256 + kScanDown;

void Queue(std::initializer_list<int> keys) {
  KeyboardClear();
  for (int key : keys) {
    if (key >= 256) {
      KeyboardPush(SpecialKey(static_cast<uint8_t>(key - 256)));
    } else {
      KeyboardPush(PlainKey(static_cast<uint8_t>(key)));
    }
  }
}

// The rows a screen's code gives when drawn at first_row on a blank page.
std::vector<uint8_t> Drawn(const uint8_t* code, uint16_t length, int first_row) {
  std::vector<uint8_t> saved(TextPage, TextPage + kTextPageBytes);
  std::memset(TextPage, 0, kTextPageBytes);
  DrawCrunchedScreen(code, static_cast<uint16_t>((first_row - 1) * 160), length);
  std::vector<uint8_t> page(TextPage, TextPage + kTextPageBytes);
  std::memcpy(TextPage, saved.data(), kTextPageBytes);
  return page;
}

bool RowEquals(const std::vector<uint8_t>& page, int row, int columns = 80) {
  return std::memcmp(TextPage + (row - 1) * 160, page.data() + (row - 1) * 160,
                     static_cast<size_t>(columns) * 2) == 0;
}

// The glyph of the header's own row and column, drawn at row 1.
uint8_t HeaderScreenCell(int row, int column) {
  return Drawn(HeaderScreen, kHeaderScreenBytes,
               1)[static_cast<size_t>((row - 1) * 160 + (column - 1) * 2)];
}

class ShellScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockUseVirtual(true);
    PowerOn(3);
  }
};

TEST_F(ShellScreens, StartMenuReturnsTheLineEnterWasPressedOn) {
  struct {
    const char* what;
    std::initializer_list<int> keys;
    int choice;
  } kCases[] = {
      {"Enter at once", {13}, 1},
      {"down twice", {kDown, kDown, 13}, 3},
      {"a third down changes nothing", {kDown, kDown, kDown, 13}, 3},
      {"up on the first line", {kUp, 13}, 1},
      {"down and back up", {kDown, kDown, kUp, 13}, 2},
      {"other keys are ignored, Escape too", {'x', 27, 256 + kScanLeft, ' ', kDown, 13}, 2},
      {"keys after Enter stay queued", {13, kDown, kDown}, 1},
  };
  for (const auto& c : kCases) {
    Queue(c.keys);
    EXPECT_EQ(StartMenu(), c.choice) << c.what;
  }
}

TEST_F(ShellScreens, StartMenuSlidesUpAndLeavesItsLowerRowsAtTheTop) {
  Queue({kDown, 13});
  ASSERT_EQ(StartMenu(), 2);
  // The last step drew the panel with its first row above the screen.
  const std::vector<uint8_t> last = Drawn(StartMenuScreen, kStartMenuScreenBytes, 0);
  for (int row = 1; row <= 11; ++row) EXPECT_TRUE(RowEquals(last, row)) << row;
  // Every row the panel left is cleared in black, the marker's rows among them.
  for (int row = 12; row <= 20; ++row)
    for (int column = 0; column < 80; ++column) {
      ASSERT_EQ(TextPage[(row - 1) * 160 + column * 2], ' ') << row;
      ASSERT_EQ(TextPage[(row - 1) * 160 + column * 2 + 1], 0x00) << row;
    }
}

TEST_F(ShellScreens, ClosingAnimationLeavesTheLogoAboveTheCredits) {
  TempTree tree;
  MountTree(tree);
  tree.MakeDir("START");
  Browser.StartDir = "C:\\START";
  Shell.SavedVideoMode = 3;
  std::memset(TextPage, 0x41, kDisplayMemoryBytes);  // what the picker showed
  ExitAnimation();
  EXPECT_EQ(DosCurrentDir(), "C:\\START");
  const std::vector<uint8_t> header = Drawn(HeaderScreen, kHeaderScreenBytes, -10);
  for (int row = 1; row <= 13; ++row) EXPECT_TRUE(RowEquals(header, row, 79)) << row;
  // The header's rows 12 and 24 leave their last column to what the step before drew.
  EXPECT_EQ(TextPage[158], HeaderScreenCell(10, 80));
  const std::vector<uint8_t> credits = Drawn(CreditsScreen, kCreditsScreenBytes, 14);
  for (int row = 14; row <= 22; ++row) {
    if (row == 19) continue;  // the credits leave their row 6 alone
    for (int column = 1; column <= 80; ++column) {
      const size_t at = static_cast<size_t>((row - 1) * 160 + (column - 1) * 2);
      if (credits[at] == 0 && credits[at + 1] == 0) continue;  // right of a line's text
      ASSERT_EQ(TextPage[at], credits[at]) << row << "," << column;
      ASSERT_EQ(TextPage[at + 1], credits[at + 1]) << row << "," << column;
    }
  }
  for (int row = 23; row <= 25; ++row) EXPECT_EQ(TextPage[(row - 1) * 160], ' ') << row;
}

}  // namespace
