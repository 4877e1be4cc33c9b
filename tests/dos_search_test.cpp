#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos_test_tree.h"
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

namespace {

using Names = std::vector<std::string>;

void GiveToOrdinaryUser(const std::string& path) {
  if (geteuid() == 0 && chown(path.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown " << path;
}

class DosSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("ART/ONE.ANS", "one");
    tree_.Write("ART/two.asc", "two!");
    tree_.Write("ART/Some Long Name.ans", "long");
    tree_.Write("ART/.hidden.nfo");
    tree_.Write("ART/noext");
    tree_.MakeDir("ART/SUB");
    tree_.Link("nowhere", "ART/dangling");
    tree_.Link("loop1", "ART/loop2");
    tree_.Link("loop2", "ART/loop1");
    ASSERT_EQ(mkfifo(tree_.Path("ART/pipe").c_str(), 0644), 0);
    MountTree(tree_);
  }
  TempTree tree_;
};

TEST_F(DosSearch, AttributesDecideWhatASearchFinds) {
  const struct {
    const char* mask;
    uint8_t attr;
    Names expected;
  } kCases[] = {
      // Host names in byte order: upper case before lower case.
      {"C:\\ART\\*.*", 0, {"ONE.ANS 20", "SOMELO~1.ANS 20", "NOEXT 20", "TWO.ASC 20"}},
      {"C:\\ART\\*.*",
       kAttrDirectory,
       {". 10", ".. 10", "ONE.ANS 20", "SUB 10", "SOMELO~1.ANS 20", "NOEXT 20", "TWO.ASC 20"}},
      {"C:\\ART\\*.*",
       kAttrHidden,
       {"HIDDEN~1.NFO 22", "ONE.ANS 20", "SOMELO~1.ANS 20", "NOEXT 20", "TWO.ASC 20"}},
      {"C:\\ART\\*",
       kAttrSystem | kAttrDirectory,
       {". 10", ".. 10", "SUB 10", "DANGLING 04", "LOOP1 04", "LOOP2 04", "NOEXT 20", "PIPE 04"}},
      {"C:\\ART\\*.AN?", 63, {"ONE.ANS 20", "SOMELO~1.ANS 20"}},
      {"c:\\art\\two.asc", 0, {"TWO.ASC 20"}},
      {"C:\\ART", kAttrDirectory, {"ART 10"}},
      {"C:\\ART", 0, {}},
      {"C:\\*.*", kAttrDirectory, {"ART 10"}},  // no "." and ".." at a drive root
      {"C:\\ART\\*.*", kAttrVolume, {}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ListDos(c.mask, c.attr), c.expected) << c.mask << " attr " << int{c.attr};
  }
}

TEST_F(DosSearch, ReadOnlyIsWhatWeCannotWrite) {
  tree_.Write("RO/MINE.TXT");
  tree_.Write("RO/LOCKED.TXT");
  GiveToOrdinaryUser(tree_.Path("RO/MINE.TXT"));
  GiveToOrdinaryUser(tree_.Path("RO/LOCKED.TXT"));
  chmod(tree_.Path("RO/LOCKED.TXT").c_str(), 0444);
  AsOrdinaryUser user;
  EXPECT_EQ(ListDos("C:\\RO\\*.TXT", 0), (Names{"LOCKED.TXT 21", "MINE.TXT 20"}));
}

TEST_F(DosSearch, ErrorsNameWhatIsWrong) {
  tree_.MakeDir("SHUT/INNER");
  tree_.Write("SHUT/FILE.TXT");
  chmod(tree_.Path("SHUT").c_str(), 0311);  // can be entered, not listed
  std::string error;
  ASSERT_TRUE(
      DosMountDrives(("C=" + tree_.root() + ";E=" + tree_.Path("gone")).c_str(), nullptr, &error));
  AsOrdinaryUser user;
  const struct {
    const char* mask;
    int expected;
  } kCases[] = {
      {"C:\\ART\\*.XYZ", kDosNoMoreFiles},
      {"C:\\NODIR\\*.*", kDosPathNotFound},
      {"C:\\ART\\ONE.ANS\\*.*", kDosPathNotFound},
      {"C:\\ART\\", kDosPathNotFound},
      {"F:\\*.*", kDosInvalidDrive},
      {"E:\\*.*", kDosInvalidDrive},
      {"C:\\SHUT\\*.*", kDosAccessDenied},
      {"C:\\SHUT\\INNER\\*.*", kDosAccessDenied},
      {"C:\\..\\*.*", kDosPathNotFound},
  };
  for (const auto& c : kCases) {
    DosSearchRec rec;
    EXPECT_EQ(DosFindFirst(c.mask, kAttrDirectory, rec), c.expected) << c.mask;
  }
  DosSearchRec rec;
  ASSERT_EQ(DosFindFirst("C:\\ART\\ONE.ANS", 0, rec), kDosOk);
  EXPECT_EQ(DosFindNext(rec), kDosNoMoreFiles);
  EXPECT_EQ(DosFindNext(rec), kDosNoMoreFiles);

  uint8_t attr = 0;
  EXPECT_EQ(DosGetAttr("C:\\ART\\MISSING.TXT", &attr), kDosFileNotFound);
  EXPECT_EQ(DosGetAttr("C:\\NODIR\\ONE.ANS", &attr), kDosPathNotFound);
  EXPECT_EQ(DosGetAttr("C:\\ART\\*.ANS", &attr), kDosFileNotFound);
  EXPECT_EQ(DosGetAttr("F:\\X", &attr), kDosInvalidDrive);
  EXPECT_EQ(DosGetAttr("C:\\SHUT\\FILE.TXT", &attr), kDosAccessDenied);
  ASSERT_EQ(DosGetAttr("C:\\ART\\SUB", &attr), kDosOk);
  EXPECT_EQ(attr & kAttrDirectory, kAttrDirectory);
  ASSERT_EQ(DosGetAttr("C:\\ART\\.", &attr), kDosOk);  // the directory itself
  EXPECT_EQ(attr & kAttrDirectory, kAttrDirectory);
}

TEST_F(DosSearch, SizeAndTimeComeFromTheHost) {
  const std::string path = tree_.Path("ART/two.asc");
  struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
  struct tm when {};
  when.tm_year = 1994 - 1900, when.tm_mon = 5, when.tm_mday = 17;
  when.tm_hour = 13, when.tm_min = 45, when.tm_sec = 31, when.tm_isdst = -1;
  times[1].tv_sec = mktime(&when);
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  DosSearchRec rec;
  ASSERT_EQ(DosFindFirst("C:\\ART\\TWO.ASC", 0, rec), kDosOk);
  EXPECT_EQ(rec.Size, 4u);
  const uint32_t date = (14u << 9) | (6u << 5) | 17u;
  const uint32_t time = (13u << 11) | (45u << 5) | 15u;
  EXPECT_EQ(rec.Time, date << 16 | time);

  times[1].tv_sec = 0;  // 1970: before DOS time begins
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  ASSERT_EQ(DosFindFirst("C:\\ART\\TWO.ASC", 0, rec), kDosOk);
  EXPECT_EQ(rec.Time, ((1u << 5) | 1u) << 16);
}

TEST_F(DosSearch, NamesTheHostCannotGiveDosAreListedEnteredAndOpened) {
  tree_.Write("ART/Mixed Case Folder/inner picture.ans", "inside");
  tree_.Write(std::string("ART/raw\xFF\xFEname.ans"), "raw bytes");
  EXPECT_EQ(ListDos("C:\\ART\\MIXEDC~1", kAttrDirectory), (Names{"MIXEDC~1 10"}));
  EXPECT_EQ(ListDos("C:\\ART\\RAW*.*", 0), (Names{"RAW__N~1.ANS 20"}));
  ASSERT_EQ(DosChangeDir("C:\\ART\\mixedc~1"), kDosOk);
  EXPECT_EQ(DosCurrentDir(), "C:\\ART\\MIXEDC~1");
  EXPECT_EQ(ListDos("*.ANS", 0), (Names{"INNERP~1.ANS 20"}));

  const struct {
    const char* path;
    const char* content;
  } kFiles[] = {{"INNERP~1.ANS", "inside"},
                {"..\\RAW__N~1.ANS", "raw bytes"},
                {"C:\\ART\\someLo~1.Ans", "long"}};
  for (const auto& f : kFiles) {
    DosFile file;
    ASSERT_EQ(DosOpenRead(f.path, file), kDosOk) << f.path;
    char buffer[32] = {};
    size_t got = 0;
    EXPECT_EQ(DosRead(file, buffer, sizeof buffer, &got), kDosOk);
    EXPECT_EQ(std::string(buffer, got), f.content);
    DosClose(file);
  }
}

TEST_F(DosSearch, ALinkToItsOwnParentEndsAtTheLengthDosAllows) {
  tree_.Link("..", "ART/SUB/UP");
  int depth = 0;
  ASSERT_EQ(DosChangeDir("C:\\ART\\SUB"), kDosOk);
  while (DosChangeDir("UP\\SUB") == kDosOk) ++depth;
  EXPECT_GT(depth, 5);
  EXPECT_LE(DosCurrentDir().size(), 67u);
  EXPECT_EQ(ListDos("*.*", kAttrDirectory), (Names{". 10", ".. 10", "UP 10"}));
}

TEST_F(DosSearch, ChangesToADirectoryShowAtOnce) {
  EXPECT_EQ(ListDos("C:\\ART\\*.NEW", 0), Names{});
  tree_.Write("ART/a long new name.new");
  EXPECT_EQ(ListDos("C:\\ART\\*.NEW", 0), (Names{"ALONGN~1.NEW 20"}));
  tree_.Write("ART/a long new name 2.new");
  std::filesystem::remove(tree_.Path("ART/a long new name.new"));
  EXPECT_EQ(ListDos("C:\\ART\\*.NEW", 0), (Names{"ALONGN~1.NEW 20"}));
  DosFile file;
  ASSERT_EQ(DosOpenRead("C:\\ART\\ALONGN~1.NEW", file), kDosOk);
  DosClose(file);
  EXPECT_EQ(DosPathFromHost(tree_.Path("ART/a long new name 2.new")), "C:\\ART\\ALONGN~1.NEW");
}

TEST_F(DosSearch, ARememberedTableIsReadAgainWhenTheDirectoryChanges) {
  DosSetTableTrustDelay(0);
  // A time stamp well in the past, so the table is remembered at once.
  struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree_.Path("ART").c_str(), times, 0), 0);
  EXPECT_EQ(ListDos("C:\\ART\\*.NEW", 0), Names{});
  tree_.Write("ART/a long new name.new");
  EXPECT_EQ(ListDos("C:\\ART\\*.NEW", 0), (Names{"ALONGN~1.NEW 20"}));
  // Setting the time stamp back after a change does not hide it: the change time moved.
  tree_.Write("ART/another.new");
  ASSERT_EQ(utimensat(AT_FDCWD, tree_.Path("ART").c_str(), times, 0), 0);
  EXPECT_EQ(ListDos("C:\\ART\\*.NEW", 0), (Names{"ALONGN~1.NEW 20", "ANOTHER.NEW 20"}));
  DosForgetDirTables();
}

TEST_F(DosSearch, ASocketIsASystemEntry) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = tree_.Path("ART/sock");
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(ListDos("C:\\ART\\SOCK", 0), Names{});
  EXPECT_EQ(ListDos("C:\\ART\\SOCK", kAttrSystem), (Names{"SOCK 04"}));
  close(fd);
}

}  // namespace

namespace {

// Every match of a search with its attributes, size and date.
Names ListWithSizes(std::string_view mask, uint8_t attr) {
  Names found;
  DosSearchRec rec;
  for (int error = DosFindFirst(mask, attr, rec); error == kDosOk; error = DosFindNext(rec))
    found.push_back(rec.Name + " " + std::to_string(rec.Attr) + " " + std::to_string(rec.Size) +
                    " " + std::to_string(rec.Time));
  return found;
}

TEST_F(DosSearch, WhatIsRememberedOfAnUnchangedDirectoryIsWhatAFreshLookFinds) {
  DosSetTableTrustDelay(0);
  struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree_.Path("ART").c_str(), times, 0), 0);
  constexpr uint8_t kEverything = kAttrHidden | kAttrSystem | kAttrDirectory;
  const Names first = ListWithSizes("C:\\ART\\*.*", kEverything);
  ASSERT_GT(first.size(), 8u);
  // Searches with other masks and attributes use the same looks at the entries.
  EXPECT_EQ(ListWithSizes("C:\\ART\\*.ANS", 0).size(), 2u);
  EXPECT_EQ(ListWithSizes("C:\\ART\\*.*", kEverything), first);
  DosForgetDirTables();
  DosSetTableTrustDelay(0);
  EXPECT_EQ(ListWithSizes("C:\\ART\\*.*", kEverything), first);
  // A new entry changes the directory: its table and what was seen of it are read again.
  tree_.Write("ART/LATE.ANS", "late arrival");
  const Names later = ListWithSizes("C:\\ART\\*.ANS", 0);
  ASSERT_EQ(later.size(), 3u);
  EXPECT_EQ(later[0].rfind("LATE.ANS 32 12 ", 0), 0u) << later[0];
  DosForgetDirTables();
}

}  // namespace
