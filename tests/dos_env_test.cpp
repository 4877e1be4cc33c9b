#include <gtest/gtest.h>

#include <string>

#include "dos_test_tree.h"
#include "platform/dos/dos.h"

namespace {

TEST(DosEnv, PathComesAsDosDirectoriesOnTheDrives) {
  TempTree tree;
  tree.MakeDir("bin");
  tree.MakeDir("Program Files/tool box");
  tree.MakeDir("d/tools");
  tree.Write("plain.txt");
  MountTree(tree, true);
  const std::string host_path = tree.Path("bin") +
                                ":/usr/bin:relative/bin::" + tree.Path("d/tools/") + ":" +
                                tree.Path("missing") + ":" + tree.Path("plain.txt") + ":" +
                                tree.Path("Program Files/tool box");
  DosSetEnv("PATH", host_path);
  EXPECT_EQ(DosGetEnv("PATH"), "C:\\BIN;D:\\TOOLS;C:\\PROGRA~1\\TOOLBO~1");
  EXPECT_EQ(DosGetEnv("path"), DosGetEnv("PATH"));
  DosSetEnv("PATH", "/usr/bin");
  EXPECT_EQ(DosGetEnv("PATH"), "");
}

TEST(DosEnv, NamesAreMatchedInUpperCaseAndValuesKept) {
  DosReset();
  DosSetEnv("Comspec", "C:\\COMMAND.COM");
  EXPECT_EQ(DosGetEnv("COMSPEC"), "C:\\COMMAND.COM");
  EXPECT_EQ(DosGetEnv("comspec"), "C:\\COMMAND.COM");
  DosSetEnv("COMSPEC", "other");
  EXPECT_EQ(DosGetEnv("ComSpec"), "other");
  EXPECT_EQ(DosGetEnv("UNSET"), "");

  const char* const kHost[] = {"PATH=/a",  "path=/lower", "HOME=/home/me", "=odd",
                               "NOEQUALS", "EMPTY=",      "X=a=b",         nullptr};
  DosSetEnvFromHost(kHost);
  EXPECT_EQ(DosGetEnv("HOME"), "/home/me");
  EXPECT_EQ(DosGetEnv("X"), "a=b");
  EXPECT_EQ(DosGetEnv("EMPTY"), "");
  TempTree tree;
  MountTree(tree);
  const std::string upper = "PATH=" + tree.root();
  const char* const kTree[] = {"path=/lower", upper.c_str(), "Path=/mixed", nullptr};
  DosSetEnvFromHost(kTree);
  EXPECT_EQ(DosGetEnv("PATH"), "C:\\");  // the upper-case host name wins
}

TEST(DosEnv, ProgramNameAndCommandWords) {
  DosReset();
  DosSetProgramName("VEKVIEW");
  DosSetCommandLine({"C:\\ART\\*.ANS", "extra"});
  EXPECT_EQ(DosProgramName(), "VEKVIEW");
  ASSERT_EQ(DosCommandWords().size(), 2u);
  EXPECT_EQ(DosCommandWords()[0], "C:\\ART\\*.ANS");
  DosReset();
  EXPECT_TRUE(DosCommandWords().empty());
  EXPECT_EQ(DosProgramName(), "");
}

}  // namespace
