// Browsing through the real binary: the start menu's choices, the picker over directories
// and drives, SAUCE columns, the place kept across a viewing, and the closing animation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dos_test_tree.h"  // AsOrdinaryUser
#include "e2e_util.h"

namespace {

// A SAUCE record with the title and creator padded by pad.
std::string Sauce(const std::string& title, const std::string& creator, char pad = ' ') {
  std::string record = "SAUCE00" + title + std::string(35 - title.size(), pad) + creator +
                       std::string(20 - creator.size(), pad);
  return record + std::string(128 - record.size(), '\0');
}

// C: holds the program directory PROG (with the marker file) and the art around it.
struct Browse {
  TempTree tree;
  RunSetup setup;
  explicit Browse(const std::string& pathdefault = "CURRENT",
                  const std::string& uploadpath = "C:\\UPLOAD") {
    tree.Write("PROG/VekVIEW.EXB", "");
    tree.Write("PROG/VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=" +
                                       pathdefault + "\r\nUPLOADPATH=" + uploadpath + "\r\n");
    setup.cwd = tree.Path("PROG");
    setup.drives = "C=" + tree.root();
  }
  RunResult Run(const std::string& keys) {
    setup.keys = keys;
    return RunVekview(setup);
  }
};

std::string Row(const RunResult& r, int n) {
  return n >= 1 && static_cast<size_t>(n) <= r.screen.size() ? Trimmed(r.screen[n - 1]) : "";
}

bool Lists(const RunResult& r, const std::string& name) {
  const std::vector<std::string> names = PickerNames(r);
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The window row (1 to 7) whose name is highlighted, 0 when none is.
int HighlightedRow(const RunResult& r) {
  for (int row = 1; row <= 7; ++row)
    if (CellAttr(r, 4, row + 2) == 0x1F) return row;
  return 0;
}

constexpr const char* kFade = "wait=1500";

TEST(BrowseE2E, StartMenuChoicesCurrentUploadAndQuit) {
  Browse b("");  // no start directory fixed: the menu asks
  b.tree.Write("PROG/HERE.ANS", "art\r\n");
  b.tree.Write("UPLOAD/NEW.ANS", "art\r\n");

  RunResult menu = b.Run(std::string(kFade) + ",Down,wait=100");
  EXPECT_EQ(menu.exit_code, 125);
  EXPECT_EQ(Trimmed(ScreenColumns(menu, 14, 27, 21)), "( ) Current directory");
  EXPECT_EQ(ScreenColumns(menu, 15, 27, 3), "(\u03c6)");  // the marker moved down
  EXPECT_EQ(CellAttr(menu, 28, 15), 0x0F);
  EXPECT_EQ(CellAttr(menu, 27, 14), 0x08);

  RunResult current = b.Run(std::string(kFade) + ",Enter," + kFade);
  EXPECT_TRUE(Lists(current, "HERE.ANS"));
  RunResult upload = b.Run(std::string(kFade) + ",Down,Enter," + kFade);
  EXPECT_TRUE(Lists(upload, "NEW.ANS"));
  EXPECT_TRUE(Lists(upload, ".."));

  // Quit: no list, no picker; the closing animation and the credits.
  RunResult quit = b.Run(std::string(kFade) + ",Down,Down,Enter,wait=3000");
  EXPECT_EQ(quit.exit_code, 0);
  EXPECT_EQ(Trimmed(ScreenColumns(quit, 2, 58, 16)), "[Vek] VIEW v1.1\u00df");
  EXPECT_EQ(ScreenColumns(quit, 14, 1, 3), "\u2580\u2580\u2580");
  EXPECT_NE(quit.json.find("\"cursor\": {\"column\": 1, \"row\": 22, \"visible\": true}"),
            std::string::npos);
}

TEST(BrowseE2E, EnteringDirectoriesAndDrivesWithTheFallBackToTheStartDirectory) {
  Browse b;
  b.tree.Write("PROG/SUB/DEEP.ANS", "art\r\n");
  b.tree.Write("D/DRIVE_D.ANS", "art\r\n");
  b.setup.drives += ";D=" + b.tree.Path("D");
  // C:\PROG lists "..", SUB, A:, B:, C:, D: (the marker and the settings are no art).
  RunResult into = b.Run(std::string(kFade) + ",Down,Enter,wait=200");
  EXPECT_EQ(PickerNames(into)[0], "..");
  EXPECT_EQ(PickerNames(into)[1], "DEEP.ANS");
  EXPECT_EQ(HighlightedRow(into), 1);

  RunResult up = b.Run(std::string(kFade) + ",Enter,wait=200");
  EXPECT_EQ(PickerNames(up)[0], "D");  // the root of C: has no ".."
  EXPECT_EQ(PickerNames(up)[1], "PROG");

  RunResult drive = b.Run(std::string(kFade) + ",End,Enter,wait=200");
  EXPECT_EQ(PickerNames(drive)[0], "DRIVE_D.ANS");

  // A: has no host directory behind it: back to the start directory, listed from the top.
  RunResult a_drive = b.Run(std::string(kFade) + ",Down,Enter,Down,Down,Enter,wait=200");
  EXPECT_EQ(PickerNames(a_drive)[0], "..");
  EXPECT_EQ(PickerNames(a_drive)[1], "SUB");
  EXPECT_EQ(HighlightedRow(a_drive), 1);
}

TEST(BrowseE2E, DrivesRunFromAToTheLastOfTheUnbrokenRunFromC) {
  struct {
    std::string map;
    std::vector<std::string> drives;
  } kCases[] = {
      {"D=@;F=@", {"A:", "B:"}},                  // no C: gives B
      {"C=@;D=@;F=@", {"A:", "B:", "C:", "D:"}},  // E: absent ends the run, F: or not
  };
  for (const auto& c : kCases) {
    Browse b;
    std::string map = c.map;
    for (size_t at = map.find('@'); at != std::string::npos; at = map.find('@'))
      map.replace(at, 1, b.tree.root());
    b.setup.drives = map;
    b.setup.cwd = b.tree.Path("PROG");
    RunResult r = b.Run(std::string(kFade));
    std::vector<std::string> names = PickerNames(r);
    std::vector<std::string> drives;
    for (const std::string& name : names)
      if (name.size() == 2 && name[1] == ':') drives.push_back(name);
    EXPECT_EQ(drives, c.drives) << c.map;
  }
}

TEST(BrowseE2E, SauceTitleAndCreatorShowBesideTheName) {
  Browse b;
  b.tree.Write("PROG/BIG.ANS", std::string(40000, 'x') + "\x1a" + Sauce("Deep water", "retrace"));
  b.tree.Write("PROG/NUL.ANS", "art\x1a" + Sauce("Padded", "b800h", '\0'));
  b.tree.Write("PROG/EMPTY.ANS", "");
  b.tree.Write("PROG/EXACT.ANS", Sauce("Too short", "nobody"));  // the 128 bytes alone
  RunResult r = b.Run(kFade);
  // "..", BIG.ANS, EMPTY.ANS, EXACT.ANS, NUL.ANS, then the drives. The title starts at
  // column 20, the creator at column 57; NUL bytes show as blanks.
  EXPECT_EQ(Trimmed(ScreenColumns(r, 4, 4, 74)),
            "BIG.ANS" + std::string(9, ' ') + "Deep water" + std::string(27, ' ') + "retrace");
  EXPECT_EQ(Trimmed(ScreenColumns(r, 5, 4, 74)), "EMPTY.ANS");
  EXPECT_EQ(Trimmed(ScreenColumns(r, 6, 4, 74)), "EXACT.ANS");
  EXPECT_EQ(Trimmed(ScreenColumns(r, 7, 4, 74)),
            "NUL.ANS" + std::string(9, ' ') + "Padded" + std::string(31, ' ') + "b800h");
}

TEST(BrowseE2E, PickerComesBackToItsWindowAfterAViewing) {
  Browse b;
  for (int i = 0; i < 12; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "PROG/F%02d.ANS", i);
    b.tree.Write(name, "piece " + std::to_string(i) + "\r\n");
  }
  std::string keys = kFade;
  for (int i = 0; i < 9; ++i) keys += ",Down";
  RunResult before = b.Run(keys + ",wait=200");
  keys += ",Enter,wait=2000,Esc," + std::string(kFade);
  RunResult after = b.Run(keys);
  // "..", F00 .. F11: the highlight on F08, the window from F02.
  EXPECT_EQ(PickerNames(before)[0], "F02.ANS");
  EXPECT_EQ(HighlightedRow(before), 7);
  EXPECT_EQ(PickerNames(after), PickerNames(before));
  EXPECT_EQ(HighlightedRow(after), 7);
  EXPECT_EQ(Row(after, 2).find("filename.."), Row(before, 2).find("filename.."));

  // Viewing the file on the highlighted row.
  RunResult viewing = b.Run(std::string(kFade) + ",Down,Down,Enter,wait=2000");
  EXPECT_EQ(Row(viewing, 1), "piece 1");
}

TEST(BrowseE2E, BadInputNeitherCrashesNorLosesThePlace) {
  Browse b;
  b.tree.Write("PROG/EMPTY.ANS", "");
  b.tree.Write("PROG/TINY.ANS", std::string(128, 'x'));
  // "..", EMPTY.ANS, TINY.ANS: a 0-byte and a 128-byte file viewed in turn, and each time
  // the picker comes back on the entry that was viewed.
  RunResult r = b.Run(std::string(kFade) + ",Down,Enter,wait=1500,Esc," + kFade +
                      ",Down,Enter,wait=1500,Esc," + kFade);
  EXPECT_EQ(r.exit_code, 125);
  EXPECT_EQ(PickerNames(r)[2], "TINY.ANS");
  EXPECT_EQ(HighlightedRow(r), 3);
  RunResult quit =
      b.Run(std::string(kFade) + ",Down,Enter,wait=1500,Esc," + kFade + ",Esc,wait=3000");
  EXPECT_EQ(quit.exit_code, 0);
}

// A directory that may be entered but not read shows the drives alone, as it always did,
// and an art file that cannot be read an empty view; each is said once, after the run.
TEST(BrowseE2E, UnreadableDirectoriesAndFilesAreSaidAtTheEnd) {
  Browse b;
  b.tree.Write("PROG/CLOSED/INSIDE.ANS", "art\r\n");
  b.tree.Write("PROG/LOCKED.ANS", "art\r\n");
  chmod(b.tree.Path("PROG/CLOSED").c_str(), 0311);
  chmod(b.tree.Path("PROG/LOCKED.ANS").c_str(), 0);
  TempTree bin_dir;
  b.setup.binary = BinaryOpenToAll(bin_dir);
  AsOrdinaryUser user;  // root would read them all the same
  // "..", CLOSED, LOCKED.ANS: into CLOSED, which lists the drives alone; back to the start
  // (drive A: has no directory), LOCKED.ANS viewed twice; then the end.
  RunResult r = b.Run(std::string(kFade) + ",Down,Enter,wait=200," + kFade + ",Enter," + kFade +
                      ",Down,Down,Enter,wait=2000,Esc," + kFade + ",Enter,wait=2000,Esc," + kFade +
                      ",Esc,wait=3000");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "vekview: warning: cannot list the directory " + b.tree.Path("PROG/CLOSED") +
                       " (access denied): the picker showed only the drives there\n"
                       "vekview: warning: cannot read the art file " +
                       b.tree.Path("PROG/LOCKED.ANS") + " (access denied): its view stayed empty\n");
}

}  // namespace
