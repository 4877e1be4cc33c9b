// The writer every output file goes through: what it writes in place and what it replaces.
#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dos_test_tree.h"  // AsOrdinaryUser
#include "e2e_util.h"       // ReadHostFile
#include "temp_tree.h"

namespace {

bool WriteWhole(const std::string& path, const std::string& text, std::string* reason) {
  OutputFile file;
  if (!OutputOpen(path, &file, reason)) return false;
  OutputWrite(&file, text.data(), text.size());
  return OutputClose(&file, reason);
}

// A descriptor the run was given is the open file itself: written where the shell left it
// (after what it wrote, or at the end for an appending redirection), never replaced.
TEST(OutputFile, ADescriptorIsWrittenWhereItStands) {
  TempTree tree;
  const std::string path = tree.Path("log");
  for (const int mode : {O_TRUNC, O_APPEND}) {
    tree.Write("log", "before ");
    const int fd = open(path.c_str(), O_WRONLY | mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "shell ", 6), 6);
    struct stat before = {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    std::string reason;
    ASSERT_TRUE(WriteWhole("/dev/fd/" + std::to_string(fd), "program", &reason)) << reason;
    struct stat after = {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadHostFile(path), mode == O_APPEND ? "before shell program" : "shell program");
    close(fd);
  }
}

// The file that would take the place of another user's file would be ours: it stays.
TEST(OutputFile, AFileOfAnotherUserIsNotTakenOver) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user to try";
  TempTree tree;
  tree.Write("theirs.json", "theirs");
  chmod(tree.Path("theirs.json").c_str(), 0666);
  chmod(tree.root().c_str(), 0777);
  AsOrdinaryUser user;
  std::string reason;
  EXPECT_FALSE(WriteWhole(tree.Path("theirs.json"), "ours", &reason));
  EXPECT_EQ(reason, "it belongs to another user, and the file that would replace it could not");
  EXPECT_EQ(ReadHostFile(tree.Path("theirs.json")), "theirs");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.root()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
