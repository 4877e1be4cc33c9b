// The main sequence through the real binary: locating the program's files, the error
// cases with their screens and exit codes, the start directory choice, the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "e2e_util.h"

namespace {

constexpr const char* kIni =
    "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n[SCROLLVIEW]\r\n";

// A program directory found through the marker file, as C:\PROG on a drive of its own.
struct ProgramTree {
  TempTree tree;
  RunSetup setup;
  explicit ProgramTree(const std::string& ini = kIni) {
    tree.MakeDir("PROG");
    tree.Write("PROG/VekVIEW.EXB", "");
    if (!ini.empty()) tree.Write("PROG/VekVIEW.INI", ini);
    setup.cwd = tree.Path("PROG");
    setup.drives = "C=" + tree.root();
  }
};

// Row n (from 1) of the final screen, without trailing blanks.
std::string Row(const RunResult& r, int n) {
  return n >= 1 && static_cast<size_t>(n) <= r.screen.size() ? Trimmed(r.screen[n - 1]) : "<none>";
}

std::string Bar() {
  std::string bar;
  for (int i = 0; i < 80; ++i) bar += "\u2580";
  return bar;
}

bool CursorAt(const RunResult& r, int column, int row, bool visible) {
  std::string want = "\"cursor\": {\"column\": " + std::to_string(column) +
                     ", \"row\": " + std::to_string(row) +
                     ", \"visible\": " + (visible ? "true" : "false") + "}";
  return r.json.find(want) != std::string::npos;
}

// Keys that leave the picker once its header has faded in, and time for the closing
// animation to run to its end.
constexpr const char* kLeavePicker = "wait=1500,Esc,wait=3000";

// The end of a normal run: the closing animation's credits from row 14 (their rule of
// upper half blocks first) and the cursor at column 1 of row 22.
bool EndedNormally(const RunResult& r) {
  return r.exit_code == 0 && Row(r, 14) == Bar() && CursorAt(r, 1, 22, true);
}

TEST(MainSequenceErrors, FileChecksEndOnTheErrorScreenWithTheirExitCodes) {
  // None of these has hidden the cursor yet, so it ends visible on the row after the bar.
  struct Case {
    bool marker;
    const char* ini;  // empty: no settings file
    int exit_code;
    const char* line1;
    const char* line2;
  } kCases[] = {
      {false, "", 10, "          ERROR: The programm datas can`t be found.",
       "                 Please add the directory for this programm to your path !!"},
      {true, "", 3, "          ERROR: The file VekVIEW.INI can`t be found.",
       "                 Please reinstall this file ....."},
      {true, "[SOUND]\r\nSOUNDCARD = 1\r\n", 11,
       "          ERROR: The file VekVIEW.DAT can`t be found.",
       "                 Please reinstall this file ....."},
  };
  for (const Case& c : kCases) {
    ProgramTree p(c.ini);
    if (!c.marker) std::filesystem::remove(p.tree.Path("PROG/VekVIEW.EXB"));
    RunResult r = RunVekview(p.setup);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.line1;
    EXPECT_EQ(Row(r, 12), c.line1);
    EXPECT_EQ(Row(r, 13), c.line2);
    EXPECT_EQ(Row(r, 14), "") << c.line1;
    EXPECT_EQ(Row(r, 15), Bar()) << c.line1;
    EXPECT_TRUE(CursorAt(r, 1, 16, true)) << c.line1;
    // The credits above the message, from row 2.
    EXPECT_EQ(Row(r, 2), Bar()) << c.line1;
    EXPECT_NE(Row(r, 3).find("> [Vek] VIEW v1.1 \u00df <"), std::string::npos) << Row(r, 3);
    EXPECT_EQ(Row(r, 7), "") << c.line1;
    EXPECT_NE(Row(r, 8).find("visit our official homepage at ->"), std::string::npos);
    std::string lower_blocks;
    for (int i = 0; i < 80; ++i) lower_blocks += "\u2584";
    EXPECT_EQ(Row(r, 10), lower_blocks) << c.line1;
  }
}

TEST(MainSequenceErrors, NoDataFileNeededWithoutASoundCard) {
  // SOUNDCARD 8, 0, 9, a letter or nothing: no sound, no data file needed.
  for (const char* value : {"8", "0", "9", "X", ""}) {
    ProgramTree silent(std::string("[SOUND]\r\nSOUNDCARD=") + value +
                       "\r\n[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n");
    silent.setup.keys = kLeavePicker;
    RunResult ok = RunVekview(silent.setup);
    EXPECT_TRUE(EndedNormally(ok)) << value << " exit " << ok.exit_code;
  }
}

TEST(MainSequenceErrors, StartDirectoryThatCannotBeEntered) {
  const char* kBadPaths[] = {"C:\\NOPE", "Q:\\ART", "C:\\PROG\\VekVIEW.INI"};
  for (const char* path : kBadPaths) {
    ProgramTree p(std::string("[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT = upload\r\n"
                              "UPLOADPATH = ") + path + "\r\n");
    RunResult r = RunVekview(p.setup);
    EXPECT_EQ(r.exit_code, 12) << path;
    EXPECT_EQ(Row(r, 12), "          ERROR: Your startup directory can`t be found.") << path;
    EXPECT_EQ(Row(r, 13),
              "                 Please check the settings in the VekVIEW.INI file ....") << path;
    // The reader upper-cases every value.
    std::string upper = path;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(Row(r, 14), "     Directory : " + upper + " (path not found)") << path;
    EXPECT_EQ(Row(r, 15), "") << path;
    EXPECT_EQ(Row(r, 16), Bar()) << path;
    EXPECT_EQ(Row(r, 2), Bar()) << path;
    // The cursor is shown again: it was hidden by the run set-up.
    EXPECT_TRUE(CursorAt(r, 1, 17, true)) << path;
  }
}

TEST(MainSequenceErrors, OverLongUploadPathGivesTheWritersWarningInPlaceOfTheDetail) {
  std::string path = "C:\\" + std::string(60, 'A');
  ProgramTree p("[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=UPLOAD\r\nUPLOADPATH=" + path +
                "\r\n");
  RunResult r = RunVekview(p.setup);
  EXPECT_EQ(r.exit_code, 12);
  EXPECT_EQ(Row(r, 14).rfind("Your string length was ", 0), 0u) << Row(r, 14);
  EXPECT_EQ(Row(r, 15), "Note: string length estimate disregards all color codes. =)");
}

TEST(MainSequenceErrors, SettingsFileThatCannotBeReadEndsWithTheErrorNumber) {
  ProgramTree p("");
  p.tree.MakeDir("PROG/VekVIEW.INI");  // exists, but is no file
  RunResult r = RunVekview(p.setup);
  EXPECT_EQ(r.exit_code, 5);
  bool reported = false;
  for (const std::string& row : r.screen) reported |= row.find("error 5") != std::string::npos ||
                                                      row.find("error 005") != std::string::npos;
  EXPECT_TRUE(reported) << r.json.substr(r.json.find("\"text\""));
}

TEST(MainSequenceStart, StartDirectoryChoicesThatNeedNoError) {
  // Each value may leave the current directory or go to an existing upload directory;
  // none of them ends on the error screen. The picker shows where browsing starts.
  struct Case {
    const char* pathdefault;
    const char* uploadpath;
    bool menu;           // the start menu is shown (its first choice is taken)
    const char* listed;  // an art file the picker lists there
  } kCases[] = {
      {"CURRENT", "C:\\NOPE", false, "HOME.ANS"},  // current directory, upload path never looked at
      {"cUrReNt", "C:\\NOPE", false, "HOME.ANS"},  // any case
      {"UPLOAD", "", false, "HOME.ANS"},             // empty upload path changes nothing
      {"UPLOAD", "C:\\ART", false, "INSIDE.ANS"},   // an existing directory
      {"Upload", "c:\\art", false, "INSIDE.ANS"},   // any case, lower-case path
      {"UPLOAD", "C:", false, "HOME.ANS"},           // a drive letter alone: its current directory
      {"CURRENTX", "C:\\NOPE", true, "HOME.ANS"},  // the start menu, whose first choice keeps the directory
      {"", "C:\\NOPE", true, "HOME.ANS"},
  };
  for (const Case& c : kCases) {
    ProgramTree p(std::string("[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=") + c.pathdefault +
                  "\r\nUPLOADPATH=" + c.uploadpath + "\r\n");
    p.tree.Write("ART/INSIDE.ANS", "art\r\n");
    p.tree.Write("PROG/HOME.ANS", "art\r\n");
    p.setup.keys = std::string(c.menu ? "wait=1500,Enter," : "") + "wait=1500";
    RunResult browsing = RunVekview(p.setup);
    EXPECT_EQ(browsing.exit_code, 125) << c.pathdefault << " " << c.uploadpath;
    const std::vector<std::string> names = PickerNames(browsing);
    EXPECT_NE(std::find(names.begin(), names.end(), c.listed), names.end())
        << c.pathdefault << " " << c.uploadpath;

    p.setup.keys = std::string(c.menu ? "wait=1500,Enter," : "") + kLeavePicker;
    RunResult r = RunVekview(p.setup);
    EXPECT_TRUE(EndedNormally(r)) << c.pathdefault << " " << c.uploadpath << " exit " << r.exit_code;
  }
}

TEST(MainSequenceStart, SettingsFileWithLfLineEndsIsReportedBeforeTheScreenOpens) {
  // Read as one line, this file leaves PATHDEFAULT empty, so the start menu comes up.
  ProgramTree lf("[SOUND]\nSOUNDCARD=8\n[STARTUP]\nPATHDEFAULT=CURRENT\n");
  lf.setup.keys = "wait=1500";
  RunResult r = RunVekview(lf.setup);
  EXPECT_EQ(r.err, "vekview: warning: " + lf.tree.Path("PROG/VekVIEW.INI") +
                       " has no CR: its lines must end in CR LF, or the settings reader sees it "
                       "as one line and every setting reads as empty\n");
  EXPECT_EQ(Trimmed(ScreenColumns(r, 12, 17, 51)),
            "Please choose here and now your directory to start:");

  ProgramTree crlf;
  crlf.setup.keys = kLeavePicker;
  RunResult fine = RunVekview(crlf.setup);
  EXPECT_EQ(fine.err, "");
  EXPECT_TRUE(EndedNormally(fine));
}

TEST(MainSequenceStart, ProgramDirectoryFoundAlongThePath) {
  TempTree tree;
  tree.MakeDir("BIN");
  tree.MakeDir("WORK");
  std::filesystem::create_symlink(VEK_BINARY, tree.Path("BIN/vekview"));
  tree.Write("BIN/VekVIEW.INI", kIni);
  RunSetup setup;
  setup.cwd = tree.Path("WORK");
  setup.drives = "C=" + tree.root();
  setup.env["PATH"] = "/nowhere:" + tree.Path("BIN");
  setup.keys = kLeavePicker;
  RunResult r = RunVekview(setup);
  EXPECT_TRUE(EndedNormally(r)) << r.exit_code;

  // Without the settings file next to the binary on the path, that is the error.
  std::filesystem::remove(tree.Path("BIN/VekVIEW.INI"));
  RunResult missing = RunVekview(setup);
  EXPECT_EQ(missing.exit_code, 3);
}

TEST(MainSequenceStart, DeepestProgramDirectoryStillFindsItsSettings) {
  // 66 characters, the most a DOS directory holds; with its backslash the 67 of ProgramDir.
  const std::string deep = "AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAA.A";
  TempTree tree;
  tree.Write(deep + "/VekVIEW.EXB", "");
  tree.Write(deep + "/VekVIEW.INI", kIni);
  RunSetup setup;
  setup.cwd = tree.Path(deep);
  setup.drives = "C=" + tree.root();
  setup.keys = kLeavePicker;
  RunResult r = RunVekview(setup);
  EXPECT_TRUE(EndedNormally(r)) << r.exit_code;
}

TEST(MainSequenceStart, SettingsAreFoundAfterChangingToTheUploadDirectory) {
  // ProgramDir is a full path, so the edge-sound lookups after the change still work.
  ProgramTree p("[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=UPLOAD\r\nUPLOADPATH=C:\\ART\r\n"
                "[SCROLLVIEW]\r\nTOPSOUND=ON\r\n");
  p.tree.MakeDir("ART");
  p.setup.keys = kLeavePicker;
  RunResult r = RunVekview(p.setup);
  EXPECT_TRUE(EndedNormally(r)) << r.exit_code;
}

TEST(MainSequenceCommandLine, ProgramOptionsAndBadInput) {
  TempTree tree;
  RunSetup setup;
  setup.cwd = tree.root();
  setup.drives = "C=" + tree.root();

  struct Case {
    const char* arg;
    int exit_code;
    bool on_stderr;
    const char* text;
  } kCases[] = {
      {"--help", 0, false, "Usage: vekview"},
      {"--version", 0, false, "vekview "},
      {"--bogus", 2, true, "unknown option '--bogus'"},
      {"--dump=screen.bmp", 2, true, "must end in .txt, .json or .png"},
      {"--export=art.bmp", 2, true, "must end in .png"},
      {"--cell-width=7", 2, true, "must be 8 or 9"},
      {"--scale=0", 2, true, "from 1 to 16"},
      {"--keys=Esc,Bogus", 2, true, "unknown key 'Bogus'"},
      // A host path that no drive reaches gets a clear answer instead of becoming a mask.
      {"/", 2, true, "'/' lies outside every drive"},
  };
  for (const Case& c : kCases) {
    setup.args = {c.arg};
    RunResult r = RunVekview(setup);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.arg;
    EXPECT_NE((c.on_stderr ? r.err : r.out).find(c.text), std::string::npos) << c.arg;
  }

  const char* kBadMaps[] = {"C", "1=/", "C=relative", "C=/;C=/tmp", "CC=/"};
  for (const char* map : kBadMaps) {
    setup.args = {};
    setup.drives = map;
    RunResult r = RunVekview(setup);
    EXPECT_EQ(r.exit_code, 2) << map;
    EXPECT_NE(r.err.find("VEKVIEW_DRIVES"), std::string::npos) << map;
  }
}

TEST(MainSequenceCommandLine, DisplayCheckAcceptsOnlyTextModes) {
  ProgramTree p;
  struct Case {
    const char* mode;
    bool runs;
  } kCases[] = {{"3", true}, {"2", true}, {"7", true}, {"1", false}, {"0x13", false}};
  for (const Case& c : kCases) {
    p.setup.args = {std::string("--video-mode=") + c.mode};
    p.setup.keys = kLeavePicker;
    RunResult r = RunVekview(p.setup);
    EXPECT_EQ(r.exit_code, 0) << c.mode;
    // A refused display ends before anything is drawn: the cursor never moves to row 22.
    EXPECT_EQ(CursorAt(r, 1, 22, true), c.runs) << c.mode;
  }
}

}  // namespace

namespace {

// The command line: one matching file is shown at once (the viewer then waits for keys,
// so a run without a key script ends with 125); anything else is a mask for browsing, and
// the picker, which waits for keys as well, opens where the mask's directory part points.
TEST(MainSequenceCommandLine, OneFileIsShownAndAnythingElseIsAMask) {
  ProgramTree p;
  p.tree.Write("ART/ONE.ANS", "first piece\r\n");
  p.tree.Write("ART/TWO.ANS", "second piece\r\n");
  p.tree.Write("ART/SOLO/ONLY.NFO", "the only one\r\n");
  p.tree.Write("ART/A long name, Mixed Case.ans", "long and mixed\r\n");
  p.tree.Write("PROG/HERE.ASC", "in the current directory\r\n");
  p.tree.Write("PROG/.secret.ans", "a dot-file\r\n");
  const std::string secret = p.tree.Path("PROG/.secret.ans");
  const std::string hidden_note = "vekview: warning: " + secret +
                                  " is hidden to the DOS view (its name starts with a dot), so "
                                  "it was not shown: the picker showed its directory without it\n";
  struct Case {
    std::string word;
    const char* shown;   // first row of the file shown, or null when browsing
    const char* listed;  // when browsing: the first entry of the picker's list
    std::string said;    // standard error at the end of the run
  } kCases[] = {
      {"HERE.ASC", "in the current directory", nullptr, ""},
      {"here.asc", "in the current directory", nullptr, ""},
      {"C:\\ART\\ONE.ANS", "first piece", nullptr, ""},
      {"C:\\ART\\SOLO\\*.*", "the only one", nullptr, ""},  // one match: the file it found
      {"C:\\ART\\*.ANS", nullptr, "..", ""},                 // several matches: a mask
      {"C:\\ART", nullptr, "ART", ""},  // a directory: mask ART.*, root of C:
      {"C:\\ART\\", nullptr, "..", ""},
      {"C:\\ART\\*.XYZ", nullptr, "..", ""},  // a mask that matches nothing: its directory
      // Nothing of that name: the current directory, and the reason at the end.
      {"C:\\NOPE\\*.ANS", nullptr, "..",
       "vekview: warning: 'C:\\NOPE\\*.ANS' was not found: the picker showed the current "
       "directory\n"},
      {"typo.ans", nullptr, "..",
       "vekview: warning: 'typo.ans' was not found: the picker showed the current directory\n"},
      {"nosuchdir/", nullptr, "..",
       "vekview: warning: 'nosuchdir/' was not found: the picker showed the current "
       "directory\n"},
      {".secret.ans", nullptr, "..", hidden_note},
      {"../ART/A long name, Mixed Case.ans", "long and mixed", nullptr, ""},  // a host path
      {"HERE.ASC OTHER", "in the current directory", nullptr, ""},  // words end at blanks
  };
  for (const Case& c : kCases) {
    p.setup.args = {c.word};
    p.setup.keys = "wait=1500";
    RunResult r = RunVekview(p.setup);
    // The viewer and the picker both wait for keys the script no longer has.
    EXPECT_EQ(r.exit_code, 125) << c.word;
    if (c.shown != nullptr) {
      EXPECT_EQ(Row(r, 1), c.shown) << c.word;
    } else {
      EXPECT_EQ(PickerNames(r)[0], c.listed) << c.word;
    }
    EXPECT_EQ(r.err, c.said) << c.word;
  }

  // After the view the program ends by itself: video mode set again, exit code 0.
  p.setup.args = {"HERE.ASC"};
  p.setup.keys = "wait=2000,Esc,wait=100";  // a key typed during the fade-in is dropped
  RunResult viewed = RunVekview(p.setup);
  EXPECT_EQ(viewed.exit_code, 0);
  EXPECT_EQ(Row(viewed, 1), "");
  EXPECT_TRUE(CursorAt(viewed, 1, 1, true));
}

}  // namespace
