// The files a run writes (the dump, the export, the frame log, the audio capture), end to
// end: an old file keeps its content until the new one is complete and then takes its
// place with the old file's mode; a file that cannot be replaced is refused before the run
// starts, with a reason that says why; nothing is left beside the file on any way out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos_test_tree.h"  // AsOrdinaryUser
#include "e2e_util.h"

namespace {

// What each output file holds when it is complete.
struct OutputCase {
  const char* name;     // in the output directory
  const char* option;   // the option naming it
  const char* starts;   // what a complete file starts with
};

constexpr OutputCase kOutputs[] = {
    {"keep.json", "--dump=", "{"},
    {"keep.png", "--dump=", "\x89PNG"},
    {"keep.jsonl", "--frames=", "{\"t_ms\": "},
    {"keep.wav", "--audio-out=", "RIFF"},
};

class OutputsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("VekVIEW.EXB", "");
    tree_.Write("VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n");
    tree_.Write("ART.ANS", "\x1b[1;33mart\x1b[0m\r\n");
  }
  // A headless run of ART.ANS with the options, its outputs in out_.
  RunResult Run(std::vector<std::string> args, const std::string& binary = {},
                unsigned time_limit_s = 0) {
    RunSetup setup;
    setup.automation = false;
    setup.binary = binary;
    setup.time_limit_s = time_limit_s;
    setup.cwd = tree_.root();
    setup.drives = "C=" + tree_.root();
    args.insert(args.begin(), "--display=headless");
    args.push_back("ART.ANS");
    setup.args = args;
    return RunVekview(setup);
  }
  std::vector<std::string> OutEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out_.root()))
      names.push_back(entry.path().filename().string());
    return names;
  }
  TempTree tree_;
  TempTree out_;
};

TEST_F(OutputsE2E, AnOldFileStaysWholeUntilTheNewOneIsCompleteAndKeepsItsMode) {
  for (const OutputCase& c : kOutputs) {
    SCOPED_TRACE(c.name);
    const std::string path = out_.Path(c.name);
    out_.Write(c.name, "what an earlier run wrote");
    chmod(path.c_str(), 0600);
    // Killed (SIGALRM, which nothing handles) while the view is still open: the old file
    // is as it was.
    RunResult killed = Run({"--clock=real", "--keys=wait=20000", c.option + path}, {}, 1);
    EXPECT_EQ(killed.exit_code, 128 + SIGALRM) << killed.err;
    EXPECT_TRUE(ReadHostFile(path) == "what an earlier run wrote") << "written over at the start";
    // A run that ends: the complete file in its place, with its mode.
    RunResult ended = Run({"--keys=wait=2000,Esc,wait=100", c.option + path});
    EXPECT_EQ(ended.exit_code, 0) << ended.err;
    EXPECT_EQ(ReadHostFile(path).rfind(c.starts, 0), 0u) << ReadHostFile(path).substr(0, 40);
    struct stat st = {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(OutEntries(), std::vector<std::string>{c.name}) << "nothing beside it";
    std::filesystem::remove(path);
  }
}

TEST_F(OutputsE2E, TheExportKeepsTheModeOfThePictureItReplaces) {
  const std::string path = out_.Path("art.png");
  out_.Write("art.png", "an older picture");
  chmod(path.c_str(), 0600);
  RunSetup setup;
  setup.automation = false;
  setup.cwd = tree_.root();
  setup.drives = "C=" + tree_.root();
  setup.args = {"--export=" + path, "ART.ANS"};
  RunResult run = RunVekview(setup);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadHostFile(path).rfind("\x89PNG", 0), 0u);
  struct stat st = {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(OutEntries(), std::vector<std::string>{"art.png"});
}

// A link to a file leads to the file that is replaced; the link stays a link.
TEST_F(OutputsE2E, ALinkToAFileStaysALinkToTheNewFile) {
  out_.Write("real.json", "old");
  out_.Link(out_.Path("real.json"), "link.json");
  RunResult run = Run({"--keys=wait=2000,Esc,wait=100", "--dump=" + out_.Path("link.json")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(out_.Path("link.json")));
  EXPECT_EQ(ReadHostFile(out_.Path("real.json")).rfind("{", 0), 0u);
}

// The ordinary user may write the file but not its directory: the file could only be
// written in place, and is refused with the reason, before anything else happens.
TEST_F(OutputsE2E, AFileInADirectoryThatIsNotWritableIsRefusedAndStays) {
  out_.MakeDir("ro");
  TempTree bin_dir;
  const std::string binary = BinaryOpenToAll(bin_dir);
  struct Refused {
    std::vector<std::string> options;
    std::string name;
  };
  const std::string ro = out_.Path("ro");
  const Refused kCases[] = {
      {{"--dump=" + ro + "/keep.json"}, "keep.json"},
      {{"--frames=" + ro + "/keep.jsonl"}, "keep.jsonl"},
      {{"--audio-out=" + ro + "/keep.wav"}, "keep.wav"},
  };
  for (const Refused& c : kCases) {
    out_.Write("ro/" + c.name, "old");
    chmod(out_.Path("ro/" + c.name).c_str(), 0666);
  }
  chmod(ro.c_str(), 0555);
  AsOrdinaryUser user;
  for (const Refused& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = c.options;
    options.push_back("--keys=wait=2000,Esc,wait=100");
    RunResult run = Run(options, binary);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("the directory " + ro + " is not writable, so the file cannot be "
                           "replaced"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadHostFile(out_.Path("ro/" + c.name)), "old");
  }
  // The export, and a new file there.
  RunSetup setup;
  setup.automation = false;
  setup.binary = binary;
  setup.cwd = tree_.root();
  setup.drives = "C=" + tree_.root();
  setup.args = {"--export=" + ro + "/new.png", "ART.ANS"};
  RunResult run = RunVekview(setup);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("cannot write " + ro + "/new.png: the directory " + ro +
                         " is not writable"),
            std::string::npos)
      << run.err;
}

// A run refused after its outputs were opened (here the audio capture cannot be written)
// leaves the old dump as it was and nothing beside it.
TEST_F(OutputsE2E, ARefusedRunLeavesTheOldFilesAndNothingElse) {
  out_.Write("keep.json", "old");
  RunResult run = Run({"--dump=" + out_.Path("keep.json"),
                       "--audio-out=" + out_.Path("missing/x.wav"), "--keys=Esc"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("missing/x.wav: No such file or directory"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadHostFile(out_.Path("keep.json")), "old");
  EXPECT_EQ(OutEntries(), std::vector<std::string>{"keep.json"});
}

}  // namespace
