// The program's command line: host paths translated into DOS paths, with the real cause
// told for one the program cannot reach, and the options in the Unix manner.
#include "frontend/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dos_test_tree.h"
#include "e2e_util.h"
#include "frontend/options.h"
#include "platform/dos/dos.h"

namespace {

TEST(CommandLine, HostPathsTheProgramCannotReachSayWhy) {
  TempTree tree;
  tree.Write("OPEN/ART.ANS", "x");
  tree.Write("SEARCH/ART.ANS", "x");  // 711: can be passed through, not listed
  tree.Write("CLOSED/ART.ANS", "x");  // 700 of another user: cannot be entered
  const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/HHH";
  tree.Write(deep + "/ART.ANS", "x");
  chmod(tree.Path("SEARCH").c_str(), 0711);
  chmod(tree.Path("CLOSED").c_str(), 0700);
  if (geteuid() == 0) {
    // The closed directory belongs to root; the test acts as nobody below.
    chmod(tree.root().c_str(), 0755);
    chmod(tree.Path("OPEN").c_str(), 0755);
    chmod(tree.Path("SEARCH/ART.ANS").c_str(), 0644);
  }
  MountTree(tree);
  struct {
    std::string word;
    bool ok;
    std::string translated_or_reason;  // the start of the reason
  } kCases[] = {
      {tree.Path("OPEN/ART.ANS"), true, "C:\\OPEN\\ART.ANS"},
      {tree.Path("OPEN"), true, "C:\\OPEN\\"},
      {tree.Path("SEARCH/ART.ANS"), false, "is in a directory that cannot be listed"},
      {tree.Path("CLOSED/ART.ANS"), false, "cannot be reached"},
      {tree.Path(deep + "/ART.ANS"), false, "is deeper than the 66 characters"},
      {"/", false, "lies outside every drive"},
      {"C:\\ART\\*.ANS", true, "C:\\ART\\*.ANS"},  // DOS paths and masks stay as typed
  };
  AsOrdinaryUser user;
  for (const auto& c : kCases) {
    std::string translated, why_not;
    EXPECT_EQ(TranslateWord(c.word, &translated, &why_not), c.ok) << c.word;
    const std::string& got = c.ok ? translated : why_not;
    EXPECT_EQ(got.rfind(c.translated_or_reason, 0), 0u) << c.word << ": " << got;
  }
}

TEST(CommandLine, OptionsInTheUnixManner) {
  struct {
    std::vector<std::string> args;
    bool ok;
    std::string check;  // what the parse gives, or the start of the reason
  } kCases[] = {
      {{"-h"}, true, "help"},
      {{"-V"}, true, "version"},
      {{"--display", "headless"}, true, "headless"},
      {{"--display=headless"}, true, "headless"},
      {{"--keys", "Esc", "ART.ANS"}, true, "Esc ART.ANS"},
      {{"--display"}, false, "option '--display' needs a value"},
      {{"--dump=a.json", "--dump=b.json"}, false, "one --dump only"},
      {{"-x"}, false, "unknown option '-x'"},
      {{"--", "-h"}, true, "word -h"},
      {{"-"}, true, "word -"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "vekview");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Options o;
    std::string error;
    const bool ok = ParseOptions(static_cast<int>(argv.size()), argv.data(), &o, &error);
    EXPECT_EQ(ok, c.ok) << c.check << ": " << error;
    if (!ok) {
      EXPECT_EQ(error.rfind(c.check, 0), 0u) << error;
      continue;
    }
    std::string got;
    if (o.help) got = "help";
    if (o.version) got = "version";
    if (o.display == DisplayKind::kHeadless) got = "headless";
    if (!o.keys.empty()) got = o.keys;
    for (const std::string& w : o.words) got += (o.keys.empty() ? "word " : " ") + w;
    EXPECT_EQ(got, c.check);
  }
}

TEST(CommandLine, HelpFitsTheScreenAndNamesTheKeys) {
  const std::string help = UsageText();
  size_t start = 0;
  while (start < help.size()) {
    const size_t end = help.find('\n', start);
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
  for (const char* word : {"Escape", "PgUp", "PgDn", "Home", "End", "Enter", "Space",
                           "auto (the default)", "Picker:", "Viewer:"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

// Runs the binary headless in the tree with the arguments (quoted for the shell); gives
// the exit code and what it wrote on standard error.
int RunBinary(const TempTree& tree, const std::string& args, std::string* err) {
  const std::string err_file = tree.Path("stderr.txt");
  const std::string command = "cd " + tree.root() + " && VEKVIEW_DRIVES=C=" + tree.root() + " " +
                              VEK_BINARY + " --display=headless " + args + " 2>" + err_file +
                              " >/dev/null </dev/null";
  const int status = std::system(command.c_str());
  std::ifstream in(err_file);
  std::stringstream text;
  text << in.rdbuf();
  *err = text.str();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLine, TheBinaryRefusesWhatItCannotReachAndCannotWrite) {
  TempTree tree;
  const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/HHH";
  tree.Write(deep + "/ART.ANS", "x");
  tree.Write("VekVIEW.EXB", "");
  tree.Write("VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n");
  tree.Write("ART.ANS", "art\r\n");
  // Noise: its picture compresses to far more than a write buffer holds, so the PNG writer
  // meets the full disk in the middle of the picture.
  std::string noise;
  uint32_t seed = 1;
  for (int i = 0; i < 80 * 24; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise += "\x1b[" + std::to_string(30 + (seed >> 28) % 8) + "m";
    noise += static_cast<char>(0x21 + (seed >> 16) % 0x5E);
  }
  tree.Write("NOISE.ANS", noise);
  for (const char* name : {"full.json", "full.wav", "full.png"})
    std::filesystem::create_symlink("/dev/full", tree.Path(name));
  struct {
    std::string args;
    const char* reason;
  } kCases[] = {
      {"'" + tree.Path(deep + "/ART.ANS") + "'", "is deeper than the 66 characters"},
      {"--frames=/dev/full --keys=wait=2000,Esc,wait=100 ART.ANS",
       "cannot write the frame log /dev/full: No space left on device"},
      {"--dump=/nonexistent/x.json ART.ANS", "cannot write the dump file /nonexistent/x.json"},
      {"--dump=full.json --keys=wait=2000,Esc,wait=100 ART.ANS",
       "cannot write the dump file full.json: No space left on device"},
      {"--audio-out=full.wav --keys=wait=2000,Esc,wait=100 ART.ANS",
       "cannot write full.wav: No space left on device"},
      {"--dump=full.png --keys=wait=2000,Esc,wait=100 NOISE.ANS",
       "cannot write the dump file full.png: No space left on device"},
      {"--dump=a.json --dump=b.json", "one --dump only"},
      {"\"$(printf '%s\\033[31m' --bogus)\"", "unknown option '--bogus\\x1B[31m'"},
  };
  for (const auto& c : kCases) {
    std::string err;
    EXPECT_EQ(RunBinary(tree, c.args, &err), 2) << c.args << "\n" << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.args << "\n" << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << "control bytes are shown escaped";
  }
}

TEST(CommandLine, HelpThatCannotBeWrittenAndAMissingDriveDirectorySaySo) {
  TempTree tree;
  const std::string err_file = tree.Path("stderr.txt");
  auto run = [&](const std::string& command) {
    const int status = std::system((command + " 2>" + err_file).c_str());
    std::ifstream in(err_file);
    std::stringstream text;
    text << in.rdbuf();
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str());
  };
  auto [help_code, help_err] = run(std::string(VEK_BINARY) + " --help >/dev/full");
  EXPECT_EQ(help_code, 2);
  EXPECT_NE(help_err.find("cannot write to standard output"), std::string::npos) << help_err;
  EXPECT_EQ(run(std::string(VEK_BINARY) + " -h >/dev/null").first, 0);

  auto [code, err] = run("VEKVIEW_DRIVES='C=" + tree.root() + ";D=" + tree.Path("gone") + "' " +
                         VEK_BINARY + " --display=headless --keys=Esc >/dev/null </dev/null");
  EXPECT_NE(err.find("VEKVIEW_DRIVES: D=" + tree.Path("gone") + ": no such directory"),
            std::string::npos)
      << err;
}

}  // namespace
