#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "dos_test_tree.h"
#include "platform/dos/dos.h"

namespace {

std::string ReadAllText(const char* path, int* error) {
  DosTextFile text;
  *error = DosTextOpen(path, text);
  std::string out;
  while (*error == kDosOk && !DosTextEof(text)) out += static_cast<char>(DosTextGet(text));
  DosTextClose(text);
  return out;
}

TEST(DosFiles, TextEndsAtTheFirstCtrlZOrThePhysicalEnd) {
  TempTree tree;
  const std::string big(40000, 'a');  // longer than the reader's buffer
  const struct {
    const char* name;
    std::string content;
    std::string text;
  } kCases[] = {
      {"PLAIN.TXT", "one\r\ntwo\nthree", "one\r\ntwo\nthree"},
      {"CTRLZ.TXT",
       std::string("art\x1A"
                   "SAUCE00",
                   11),
       "art"},
      {"EMPTY.TXT", "", ""},
      {"ONLYZ.TXT", "\x1A", ""},
      {"BIG.TXT", big + "\x1A" + "tail", big},
      {"BIGNOZ.TXT", big + "end", big + "end"},
  };
  for (const auto& c : kCases) tree.Write(c.name, c.content);
  MountTree(tree);
  for (const auto& c : kCases) {
    int error = -1;
    EXPECT_EQ(ReadAllText(c.name, &error), c.text) << c.name;
    EXPECT_EQ(error, kDosOk);
  }
}

TEST(DosFiles, PeekEolnAndTheEndMark) {
  TempTree tree;
  tree.Write("A.TXT", "ab\r\n");
  MountTree(tree);
  DosTextFile text;
  ASSERT_EQ(DosTextOpen("A.TXT", text), kDosOk);
  EXPECT_FALSE(DosTextEoln(text));
  EXPECT_EQ(DosTextPeek(text), 'a');
  EXPECT_EQ(DosTextGet(text), 'a');
  EXPECT_EQ(DosTextGet(text), 'b');
  EXPECT_TRUE(DosTextEoln(text));
  EXPECT_EQ(DosTextGet(text), '\r');
  EXPECT_FALSE(DosTextEoln(text));  // a line feed is not a line end
  EXPECT_EQ(DosTextGet(text), '\n');
  EXPECT_TRUE(DosTextEof(text));
  EXPECT_TRUE(DosTextEoln(text));
  EXPECT_EQ(DosTextPeek(text), 0x1A);
  EXPECT_EQ(DosTextGet(text), 0x1A);
  EXPECT_EQ(text.error, kDosOk);
  DosTextClose(text);
}

TEST(DosFiles, BinaryReadSeekAndSize) {
  TempTree tree;
  tree.Write("DATA.BIN", std::string("0123456789\x1A"
                                    "ABC",
                                    14));
  MountTree(tree);
  DosFile file;
  ASSERT_EQ(DosOpenRead("C:\\data.bin", file), kDosOk);
  EXPECT_EQ(DosFileSize(file), 14);
  ASSERT_EQ(DosSeek(file, 8), kDosOk);
  char buffer[16] = {};
  size_t got = 0;
  ASSERT_EQ(DosRead(file, buffer, sizeof buffer, &got), kDosOk);
  EXPECT_EQ(std::string(buffer, got), std::string("89\x1A"
                                                  "ABC",
                                                  6));  // no text rules here
  ASSERT_EQ(DosRead(file, buffer, sizeof buffer, &got), kDosOk);
  EXPECT_EQ(got, 0u);
  EXPECT_NE(DosSeek(file, -1), kDosOk);
  DosClose(file);
  EXPECT_EQ(file.fd, -1);
  EXPECT_EQ(DosFileSize(file), -1);
  EXPECT_NE(DosRead(file, buffer, 1, &got), kDosOk);
}

TEST(DosFiles, OnlyOrdinaryFilesOpen) {
  TempTree tree;
  tree.MakeDir("SUB");
  tree.Write("SHUT.TXT");
  ASSERT_EQ(mkfifo(tree.Path("PIPE").c_str(), 0644), 0);
  chmod(tree.Path("SHUT.TXT").c_str(), 0);
  MountTree(tree);
  AsOrdinaryUser user;
  const struct {
    const char* path;
    int error;
  } kCases[] = {
      {"SUB", kDosAccessDenied},          {"PIPE", kDosAccessDenied},  // would block when read
      {"SHUT.TXT", kDosAccessDenied},     {"MISSING.TXT", kDosFileNotFound},
      {"NODIR\\A.TXT", kDosPathNotFound}, {"Q:\\A.TXT", kDosInvalidDrive},
  };
  for (const auto& c : kCases) {
    DosFile file;
    EXPECT_EQ(DosOpenRead(c.path, file), c.error) << c.path;
    EXPECT_EQ(file.fd, -1);
    DosTextFile text;
    EXPECT_EQ(DosTextOpen(c.path, text), c.error) << c.path;
    EXPECT_TRUE(DosTextEof(text));
  }
}

}  // namespace
