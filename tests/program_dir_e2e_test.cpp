// The program finds its own files wherever it is started from: by the marker in the
// current directory, along the search path, beside the running binary itself, which the
// build makes hold them, or in PREFIX/share/vekview beside PREFIX/bin, where `make
// install` puts them; and a user's own settings file is read in place of the installed one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e_util.h"
#include "wav_util.h"

namespace {

std::string Art() {
  std::string art;
  for (int i = 1; i <= 5; ++i) art += "found me " + std::to_string(i) + "\r\n";
  return art;
}

constexpr const char* kKeys = "wait=2000,snap,Esc,wait=100";

TEST(ProgramDirectory, TheBuiltBinaryRunsFromAnyDirectory) {
  TempTree tree;
  tree.Write("ART/PIECE.ANS", Art());
  tree.MakeDir("ELSEWHERE");
  // The built binary with the files the build placed beside it, copied onto the test's own
  // drive: the build tree itself may lie where other tests write while this one runs.
  tree.MakeDir("BUILD");
  for (const char* file : {"vekview", "VekVIEW.INI", "VekVIEW.EXB", "VekVIEW.DAT"}) {
    ASSERT_TRUE(std::filesystem::exists(std::string(VEK_BUILD_DIR) + "/" + file))
        << "the build places " << file << " beside the binary";
    std::filesystem::copy(std::string(VEK_BUILD_DIR) + "/" + file, tree.Path("BUILD"));
  }
  struct {
    const char* what;
    std::string cwd;
    std::string arg;
  } kCases[] = {
      {"from the repository root, the file by its path", VEK_SOURCE_DIR,
       tree.Path("ART/PIECE.ANS")},
      {"from the art's directory", tree.Path("ART"), "PIECE.ANS"},
      {"from an unrelated directory", tree.Path("ELSEWHERE"), "../ART/PIECE.ANS"},
  };
  for (const auto& c : kCases) {
    RunSetup setup;
    setup.binary = tree.Path("BUILD/vekview");
    setup.cwd = c.cwd;
    // The binary's own directory lies on the drive. (Not C: = /: the aliases of the long
    // names in /tmp change while other tests come and go.)
    setup.drives = "C=" + tree.root();
    setup.keys = kKeys;
    // The bundled settings name a sound card: the capture stands in for it.
    TempTree out;
    setup.args = {"--audio-out=" + out.Path("music.wav"), c.arg};
    RunResult r = RunVekview(setup);
    EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.err;
    ASSERT_GE(r.screen.size(), 5u) << c.what;
    EXPECT_EQ(Trimmed(r.screen[0]), "found me 1") << c.what;
  }
}

// make install's tree, staged below a drive that stands for the host's root: DESTDIR is
// the drive's directory and PREFIX is /usr, so the paths the installed settings name are
// the ones the run sees.
class InstalledTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string install = "DESTDIR=" + root_.root() + " " + VEK_CMAKE + " --install " +
                                VEK_BUILD_DIR + " --prefix /usr >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    root_.Write("home/art/PIECE.ANS", Art());
    setup_.binary = root_.Path("usr/bin/vekview");
    setup_.cwd = root_.Path("home/art");
    setup_.drives = "C=" + root_.root();
    setup_.env["PATH"] = "/nowhere:" + root_.Path("usr/bin");
    // The user's home lies off the drives: what the program writes there is not on them.
    setup_.env["HOME"] = home_.root();
    setup_.env["XDG_CONFIG_HOME"] = "";  // unset: the default below HOME
  }

  std::string UserSettings() const { return home_.Path(".config/vekview/VekVIEW.INI"); }

  TempTree root_;
  TempTree home_;
  RunSetup setup_;
};

TEST_F(InstalledTree, EachFileInItsPlace) {
  struct stat st = {};
  ASSERT_EQ(lstat(setup_.binary.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the binary itself, not a link";
  for (const char* file :
       {"usr/share/vekview/VekVIEW.INI", "usr/share/vekview/VekVIEW.DAT",
        "usr/share/vekview/demo/TOWER.ANS", "usr/share/vekview/demo/UPLOAD/CITY.ANS",
        "usr/share/man/man1/vekview.1.gz", "usr/share/applications/vekview.desktop",
        "usr/share/thumbnailers/vekview.thumbnailer", "usr/share/mime/packages/vekview.xml",
        "usr/share/bash-completion/completions/vekview"})
    EXPECT_TRUE(std::filesystem::is_regular_file(root_.Path(file))) << file;
  EXPECT_FALSE(std::filesystem::exists(root_.Path("usr/lib/vekview")));
  // The manual page: the help text with the sections it leaves out.
  FILE* man = popen(("zcat " + root_.Path("usr/share/man/man1/vekview.1.gz")).c_str(), "r");
  ASSERT_NE(man, nullptr);
  std::string page;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, man)) > 0) page.append(buffer, n);
  pclose(man);
  for (const char* part : {".TH VEKVIEW", "Escape leaves", "\\-\\-thumbnail", "\\-\\-init\\-settings",
                           ".SH SETTINGS", "PATHDEFAULT", ".SH ENVIRONMENT", "VEKVIEW_DRIVES",
                           ".SH \"EXIT STATUS\"", ".SH EXAMPLES"})
    EXPECT_NE(page.find(part), std::string::npos) << part;
  // The installed settings keep the bundled file's CR LF lines.
  const std::string settings = ReadHostFile(root_.Path("usr/share/vekview/VekVIEW.INI"));
  EXPECT_NE(settings.find("UPLOADPATH = C:\\USR\\SHARE\\VEKVIEW\\DEMO\\UPLOAD\r\n"),
            std::string::npos);
  EXPECT_EQ(settings.find("\n"), settings.find("\r\n") + 1);
}

TEST_F(InstalledTree, FindsItsDataAndTheStartMenusUploadDirectory) {
  // The installed settings play a module of the installed data file; the capture hears it.
  TempTree out;
  setup_.args = {"--audio-out=" + out.Path("music.wav"), "PIECE.ANS"};
  setup_.keys = kKeys;
  RunResult r = RunVekview(setup_);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.screen.size(), 5u);
  EXPECT_EQ(Trimmed(r.screen[0]), "found me 1");
  Wav music = ReadWav(out.Path("music.wav"));
  ASSERT_EQ(music.error, "");
  EXPECT_GT(Rms(music, 0, music.FrameAtMs(1000)), 1000.0);

  // The start menu's upload choice browses the installed demo collection's UPLOAD.
  setup_.args = {"--audio-out=" + out.Path("menu.wav")};
  setup_.keys = "wait=3000,Down,Enter,wait=3000,snap,Esc,wait=5000";
  r = RunVekview(setup_);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> names = PickerNames(r);
  EXPECT_NE(std::find(names.begin(), names.end(), "CITY.ANS"), names.end()) << r.err;
  // Nothing was written for the user on the program's own account.
  EXPECT_FALSE(std::filesystem::exists(home_.Path(".config")));
}

TEST_F(InstalledTree, TheUsersOwnSettingsAreCopiedOnRequestAndPreferred) {
  setup_.automation = false;
  setup_.args = {"--init-settings"};
  RunResult r = RunVekview(setup_);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find(UserSettings()), std::string::npos) << r.out;
  const std::string installed = ReadHostFile(root_.Path("usr/share/vekview/VekVIEW.INI"));
  EXPECT_EQ(ReadHostFile(UserSettings()), installed);

  // A file that is there is never replaced.
  const std::string own =
      "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=UPLOAD\r\n"
      "UPLOADPATH=C:\\USR\\SHARE\\VEKVIEW\\DEMO\\MORE\r\n";
  home_.Write(".config/vekview/VekVIEW.INI", own);
  r = RunVekview(setup_);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("there already"), std::string::npos) << r.err;
  EXPECT_EQ(ReadHostFile(UserSettings()), own);

  // The user's file is read in place of the installed one: no sound card, and straight
  // into its upload directory without the start menu.
  const std::string keys = "wait=3000,snap,Esc,wait=5000";
  RunSetup view = setup_;
  view.automation = true;
  view.args = {};
  view.keys = keys;
  r = RunVekview(view);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> names = PickerNames(r);
  EXPECT_NE(std::find(names.begin(), names.end(), "PLASMA.ANS"), names.end()) << r.err;

  // XDG_CONFIG_HOME, when set, is where the user's file lies.
  TempTree config;
  config.Write("vekview/VekVIEW.INI",
               "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=UPLOAD\r\n"
               "UPLOADPATH=C:\\USR\\SHARE\\VEKVIEW\\DEMO\\UPLOAD\r\n");
  view.env["XDG_CONFIG_HOME"] = config.root();
  r = RunVekview(view);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  names = PickerNames(r);
  EXPECT_NE(std::find(names.begin(), names.end(), "CITY.ANS"), names.end()) << r.err;

  // A directory with the marker file holds all of the program's files, its settings with
  // them: the user's file does not count there.
  root_.Write("home/art/VekVIEW.EXB", "");
  root_.Write("home/art/VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n");
  r = RunVekview(view);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  names = PickerNames(r);
  EXPECT_NE(std::find(names.begin(), names.end(), "PIECE.ANS"), names.end()) << r.err;
}

}  // namespace
