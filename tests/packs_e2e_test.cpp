// Packs through the real binary: a pack made by Info-ZIP's zip listed among the
// directories, entered, its members listed in order with their SAUCE titles, viewed and
// left; a pack inside it; packs named on the command line; the old Shrink method through
// unzip; a member exported as the same file on disk exports; packs off without the key;
// bad packs, one line each; and under strace, nothing opened for writing and no temporary
// file while a pack is browsed and viewed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "pack_fixtures.h"

namespace {

std::string Sauce(const std::string& title, const std::string& creator) {
  std::string record = "SAUCE00" + title + std::string(35 - title.size(), ' ') + creator +
                       std::string(20 - creator.size(), ' ');
  return record + std::string(128 - record.size(), '\0');
}

const std::string kTower = "\x1b[1;33mTOWER OF ART\x1b[0m\r\nsecond row\r\n\x1a" +
                           Sauce("Tower in a pack", "zipper");

// C: holds the program directory PROG and the art; the packs are made by Info-ZIP's zip.
struct PackTree {
  TempTree tree;
  RunSetup setup;
  explicit PackTree(bool packs_on = true) {
    tree.Write("PROG/VekVIEW.EXB", "");
    tree.Write("PROG/VekVIEW.INI",
               std::string("[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n") +
                   (packs_on ? "[BEYONDDOS]\r\nARCHIVEPACKSASFOLDERS=ON\r\nSAUCEDETAILSPANEL=ON\r\n"
                             : ""));
    tree.Write("src/TOWER.ANS", kTower);
    tree.Write("src/SUB/INNER.ANS", "inner art\r\n");
    tree.Write("src/Long Name.ans", "long\r\n");
    tree.Write("inner/DEEP.ANS", "deep in the inner pack\r\n");
    tree.MakeDir("ART/DIR");
    EXPECT_TRUE(RunQuiet("cd " + tree.Path("inner") + " && zip -q -0 ../src/INNER.ZIP DEEP.ANS"));
    EXPECT_TRUE(RunQuiet("cd " + tree.Path("src") + " && zip -q -r -9 ../ART/PACK.ZIP ."));
    tree.Write("ART/ZZZ.ANS", "on disk\r\n");
    setup.cwd = tree.Path("PROG");
    setup.drives = "C=" + tree.root();
  }
  RunResult Run(const std::string& keys, const std::vector<std::string>& args) {
    setup.keys = keys;
    setup.args = args;
    return RunVekview(setup);
  }
};

constexpr const char* kFade = "wait=1500";

TEST(PacksE2E, APackIsEnteredListedViewedAndLeft) {
  PackTree t;
  const std::string art = t.tree.Path("ART");
  // In C:\ART: "..", DIR, PACK.ZIP, ZZZ.ANS.
  RunResult listed = t.Run(kFade, {art});
  EXPECT_EQ(PickerNames(listed),
            (std::vector<std::string>{"..", "DIR", "PACK.ZIP", "ZZZ.ANS", "A:", "B:", "C:"}));
  RunResult inside = t.Run(std::string(kFade) + ",Down,Down,Enter," + kFade, {art});
  EXPECT_EQ(PickerNames(inside), (std::vector<std::string>{"..", "INNER.ZIP", "SUB",
                                                           "LONGNA~1.ANS", "TOWER.ANS", "A:",
                                                           "B:"}));
  // The picker's SAUCE lookup reads the member from the pack.
  bool titled = false;
  for (const std::string& row : inside.screen)
    titled = titled || row.find("Tower in a pack") != std::string::npos;
  EXPECT_TRUE(titled) << inside.json;
  RunResult viewed = t.Run(std::string(kFade) + ",Down,Down,Enter," + kFade +
                               ",Down,Down,Down,Down,Enter,wait=2500",
                           {art});
  EXPECT_EQ(Trimmed(viewed.screen[0]), "TOWER OF ART");
  EXPECT_EQ(Trimmed(viewed.screen[1]), "second row");
  // Into the pack inside the pack, back out of both: the list rebuilt from the top.
  RunResult nested = t.Run(std::string(kFade) + ",Down,Down,Enter," + kFade + ",Down,Enter," +
                               kFade,
                           {art});
  EXPECT_EQ(PickerNames(nested)[1], "DEEP.ANS");
  RunResult left = t.Run(std::string(kFade) + ",Down,Down,Enter," + kFade + ",Down,Enter," +
                             kFade + ",Enter," + kFade + ",Enter," + kFade,
                         {art});
  EXPECT_EQ(PickerNames(left)[2], "PACK.ZIP");
  EXPECT_EQ(left.err, "");
}

TEST(PacksE2E, APackOnTheCommandLineOpensThePickerInItAndAMemberIsShownAtOnce) {
  PackTree t;
  RunResult picker = t.Run(kFade, {t.tree.Path("ART/PACK.ZIP")});
  EXPECT_EQ(PickerNames(picker)[4], "TOWER.ANS");
  RunResult member = t.Run("wait=2500", {t.tree.Path("ART/PACK.ZIP/TOWER.ANS")});
  EXPECT_EQ(Trimmed(member.screen[0]), "TOWER OF ART");
  RunResult long_name = t.Run("wait=2500", {t.tree.Path("ART/PACK.ZIP/Long Name.ans")});
  EXPECT_EQ(Trimmed(long_name.screen[0]), "long");
  RunResult deep = t.Run("wait=2500", {t.tree.Path("ART/PACK.ZIP/INNER.ZIP/DEEP.ANS")});
  EXPECT_EQ(Trimmed(deep.screen[0]), "deep in the inner pack");
}

TEST(PacksE2E, AShrunkMemberIsReadThroughUnzipAndSaysSoWhenUnzipIsMissing) {
  PackTree t;
  std::string art;
  for (int i = 0; i < 60; ++i) art += "\x1b[1;3" + std::to_string(1 + i % 7) + "mshrunk row " + std::to_string(i) + "\r\n";
  WriteBytes(t.tree.Path("ART/OLD.ZIP"), ZipBytes({{"SHRUNK.ANS", art, 1}}));
  RunResult shown = t.Run("wait=2500", {t.tree.Path("ART/OLD.ZIP/SHRUNK.ANS")});
  EXPECT_EQ(Trimmed(shown.screen[0]), "shrunk row 0");
  EXPECT_EQ(Trimmed(shown.screen[24]), "shrunk row 24");
  t.setup.env["PATH"] = t.tree.Path("no-unzip-here");
  RunResult missing = t.Run("wait=2500", {t.tree.Path("ART/OLD.ZIP/SHRUNK.ANS")});
  EXPECT_EQ(Trimmed(missing.screen[0]), "");
  EXPECT_NE(missing.err.find("SHRUNK.ANS uses the old method Shrink, which needs Info-ZIP's "
                             "unzip: it is not installed"),
            std::string::npos)
      << missing.err;
}

TEST(PacksE2E, AMemberExportsAsTheSameFileOnDiskDoes) {
  PackTree t;
  TempTree out;
  for (const std::string& from : {t.tree.Path("src/TOWER.ANS"), t.tree.Path("ART/PACK.ZIP/TOWER.ANS")}) {
    const std::string png = out.Path(from.find(".ZIP") == std::string::npos ? "disk.png" : "pack.png");
    RunSetup s = t.setup;
    s.automation = false;
    s.args = {"--export=" + png, from};
    RunResult r = RunVekview(s);
    EXPECT_EQ(r.exit_code, 0) << from << ": " << r.err;
  }
  const std::string disk = ReadHostFile(out.Path("disk.png"));
  EXPECT_GT(disk.size(), 100u);
  EXPECT_EQ(ReadHostFile(out.Path("pack.png")), disk);
}

TEST(PacksE2E, WithoutItsKeyAPackIsAFileThePickerDoesNotList) {
  PackTree t(false);
  RunResult listed = t.Run(kFade, {t.tree.Path("ART")});
  EXPECT_EQ(PickerNames(listed),
            (std::vector<std::string>{"..", "DIR", "ZZZ.ANS", "A:", "B:", "C:", ""}));
  RunResult member = t.Run(kFade, {t.tree.Path("ART/PACK.ZIP/TOWER.ANS")});
  EXPECT_NE(member.err.find("was not found"), std::string::npos) << member.err;
}

TEST(PacksE2E, BadPacksSayOneLineEachAndTheRunGoesOn) {
  PackTree t;
  t.tree.Write("ART/BAD/TEXT.ZIP", "just words\r\n");
  const std::string good = ZipBytes({{"A.ANS", "a"}});
  WriteBytes(t.tree.Path("ART/BAD/CUT.ZIP"), good.substr(0, good.size() - 30));
  WriteBytes(t.tree.Path("ART/BAD/CRC.ZIP"), ZipBytes({{"CRC.ANS", "art\r\n", 8, 0, 0x14, 7u}}));
  // In C:\ART\BAD: "..", CRC.ZIP, CUT.ZIP, TEXT.ZIP. A pack that cannot be entered brings
  // the picker back to where the run started, as a directory does.
  const struct {
    const char* keys;
    const char* line;
  } kCases[] = {
      {"Down,Enter,wait=1500,Down,Enter,wait=2500,Esc,wait=1500", "CRC.ANS fails its CRC check"},
      {"Down,Down,Enter,wait=1500", "CUT.ZIP is damaged: its central directory is missing"},
      {"Down,Down,Down,Enter,wait=1500", "TEXT.ZIP is no archive this program reads"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    RunResult r = t.Run(std::string(kFade) + "," + c.keys, {t.tree.Path("ART/BAD")});
    EXPECT_EQ(r.exit_code, 125);  // the run went on to the end of the keys
    std::vector<std::string> lines;
    std::stringstream ss(r.err);
    for (std::string line; std::getline(ss, line);) lines.push_back(line);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(c.line) != std::string::npos; }),
              1)
        << r.err;
  }
}

// The panel over a highlighted pack: its format, its FILE_ID.DIZ and its comment in the
// colours of their codes (ANSI and PCBoard), paged with Right; a pack that cannot be read
// says why in one line there.
TEST(PacksE2E, ThePanelShowsWhatAPackCarriesInItsColours) {
  PackTree t;
  std::string diz = "\x1b[1;33mSHINY\x1b[0m plain @X1Cred on blue@X07\r\n";
  for (int i = 1; i <= 12; ++i) diz += "diz line " + std::to_string(i) + "\r\n";
  WriteBytes(t.tree.Path("ART/CARRY/GOOD.ZIP"),
             ZipBytes({{"FILE_ID.DIZ", diz}, {"A.ANS", "a\r\n"}}, "\x1b[31mcomment art\x1b[0m"));
  t.tree.Write("ART/CARRY/TEXT.ZIP", "just words\r\n");
  // In C:\ART\CARRY: "..", GOOD.ZIP, TEXT.ZIP.
  RunResult r = t.Run(std::string(kFade) + ",Down,Tab,Right,wait=300", {t.tree.Path("ART/CARRY")});
  ASSERT_GE(r.screen.size(), 25u) << r.err;
  EXPECT_NE(r.screen[3].find("GOOD.ZIP       \u25c4PaCK\u25ba"), std::string::npos) << r.screen[3];
  auto find_row = [&](const RunResult& run, const std::string& text) {
    for (int row = 11; row <= 24; ++row)
      if (run.screen[static_cast<size_t>(row - 1)].find(text) != std::string::npos) return row;
    return 0;
  };
  // The last screen is the comment's page.
  const int comment_row = find_row(r, "comment art");
  ASSERT_GT(comment_row, 0) << r.json;
  const size_t comment_column = r.screen[static_cast<size_t>(comment_row - 1)].find("comment art");
  EXPECT_EQ(CellAttr(r, static_cast<int>(comment_column) + 1, comment_row), 0x04);
  RunResult first = t.Run(std::string(kFade) + ",Down,Tab,wait=300", {t.tree.Path("ART/CARRY")});
  EXPECT_GT(find_row(first, "ZIP"), 0);
  const int shiny_row = find_row(first, "SHINY");
  ASSERT_GT(shiny_row, 0);
  const std::string& line = first.screen[static_cast<size_t>(shiny_row - 1)];
  EXPECT_EQ(CellAttr(first, static_cast<int>(line.find("SHINY")) + 1, shiny_row), 0x0E);
  EXPECT_EQ(CellAttr(first, static_cast<int>(line.find("plain")) + 1, shiny_row), 0x07);
  EXPECT_EQ(CellAttr(first, static_cast<int>(line.find("red on blue")) + 1, shiny_row), 0x1C);
  EXPECT_EQ(find_row(first, "comment art"), 0);
  EXPECT_NE(first.screen[23].find("1/2"), std::string::npos) << first.screen[23];
  RunResult bad = t.Run(std::string(kFade) + ",Down,Down,Tab,wait=300", {t.tree.Path("ART/CARRY")});
  std::string bad_panel;
  for (int row = 11; row <= 24; ++row) bad_panel += bad.screen[static_cast<size_t>(row - 1)] + "\n";
  EXPECT_NE(bad_panel.find("Problem   The pack is no archive this program reads"), std::string::npos)
      << bad_panel;
}

// Every file call of a run, from strace, that opened a file for writing, made one, or
// changed a name; the run's own dump (outside the tree) is written, nothing else.
std::vector<std::string> WritesOf(const std::string& log, const std::string& dump_dir) {
  std::vector<std::string> writes;
  std::stringstream ss(log);
  for (std::string line; std::getline(ss, line);) {
    const bool writes_file = line.find("O_WRONLY") != std::string::npos ||
                             line.find("O_RDWR") != std::string::npos ||
                             line.find("O_CREAT") != std::string::npos ||
                             line.find("O_TMPFILE") != std::string::npos ||
                             line.find("creat(") != std::string::npos ||
                             line.find("mkdir") != std::string::npos ||
                             line.find("unlink") != std::string::npos ||
                             line.find("rename") != std::string::npos ||
                             line.find("symlink") != std::string::npos ||
                             line.find("truncate") != std::string::npos;
    if (writes_file && line.find(dump_dir) == std::string::npos) writes.push_back(line);
  }
  return writes;
}

TEST(PacksE2E, BrowsingAndViewingAPackOpensNothingForWritingUnderStrace) {
  PackTree t;
  WriteBytes(t.tree.Path("OLDART/OLD.ZIP"), ZipBytes({{"SHRUNK.ANS", "old shrunk art\r\n", 1}}));
  WriteBytes(t.tree.Path("OLDART/PACK2.ZIP"),
             ZipBytes({{"OLD.ZIP", ZipBytes({{"S.ANS", "shrunk in a pack in a pack\r\n", 1}}), 0}}));
  TempTree out;
  const std::string log = out.Path("trace.log");
  const std::string keys =
      std::string(kFade) + ",Down,Down,Enter," + kFade + ",Down,Down,Down,Down,Enter,wait=2500";
  const auto traced = [&](const std::string& arg, const std::string& run_keys,
                          const std::string& dump) {
    // LeakSanitizer cannot run under ptrace; the rest of the sanitizers can.
    const std::string command = "cd " + t.tree.Path("PROG") +
                                " && ASAN_OPTIONS=detect_leaks=0 VEKVIEW_DRIVES=C=" +
                                t.tree.root() + " strace -f -qq -o " + log +
                                " -e trace=%file,memfd_create " + VEK_BINARY +
                                " --display=headless --keys=" + run_keys + " --dump=" +
                                out.Path(dump) + " '" + arg + "' >/dev/null 2>&1";
    std::system(command.c_str());
    return ReadHostFile(log);
  };
  const std::string browse = traced(t.tree.Path("ART"), keys, "browse.txt");
  ASSERT_NE(browse.find("PACK.ZIP"), std::string::npos) << "strace wrote no log";
  EXPECT_EQ(WritesOf(browse, out.root()), std::vector<std::string>{});
  EXPECT_EQ(Trimmed(ReadHostFile(out.Path("browse.txt")).substr(0, 40)).find("TOWER OF ART"), 0u);
  // The old method: unzip runs (it is traced too) and writes nothing either.
  const std::string old = traced(t.tree.Path("OLDART/OLD.ZIP/SHRUNK.ANS"), "wait=2500", "old.txt");
  EXPECT_NE(old.find("execve(\"/usr/bin/unzip\""), std::string::npos) << old;
  EXPECT_EQ(WritesOf(old, out.root()), std::vector<std::string>{});
  EXPECT_EQ(ReadHostFile(out.Path("old.txt")).find("old shrunk art"), 0u);
  // A pack inside a pack reaches unzip through an anonymous memory file, not a file on disk.
  const std::string inner =
      traced(t.tree.Path("OLDART/PACK2.ZIP/OLD.ZIP/S.ANS"), "wait=2500", "inner.txt");
  EXPECT_NE(inner.find("memfd_create"), std::string::npos) << inner;
  EXPECT_EQ(WritesOf(inner, out.root()), std::vector<std::string>{});
  EXPECT_EQ(ReadHostFile(out.Path("inner.txt")).find("shrunk in a pack in a pack"), 0u);
}

}  // namespace
