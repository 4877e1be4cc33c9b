// The DOS view's directory searches and name lookups on a tree with every kind of entry:
// what the host's listing tells of an entry's kind must find what a look at every entry
// finds, and a name looked up on its own must be the entry the directory's table names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/browser_state.h"
#include "browser/file_list.h"
#include "dos_test_tree.h"
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

namespace {

using Names = std::vector<std::string>;

class DosListing : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file :
         {"UPPER.ANS", "lower.ans", "Mixed.Ans", "ABC.TXT", "abc.txt", "Abc.Txt", "SOMELO~1.ANS",
          "Some Long Name.ans", "some long name.ans", "NAIVE.TXT", "na\xC3\xAFve.txt",
          "caf\xC3\xA9.ans", "12345.678", ".hidden.nfo", "noext", "SUBDIR/INNER.ANS",
          "subdir2/inner.ans", ".DOTDIR/X.ANS"})
      tree_.Write("ART/" + std::string(file), file);
    tree_.Write("ART/HARD.ANS", "hard");
    ASSERT_EQ(link(tree_.Path("ART/HARD.ANS").c_str(), tree_.Path("ART/hard.ans").c_str()), 0);
    tree_.Link("UPPER.ANS", "ART/LINKFILE");
    tree_.Link("SUBDIR", "ART/linkdir");
    tree_.Link("nowhere", "ART/DANGLING");
    tree_.Link("loop1", "ART/loop2");
    tree_.Link("loop2", "ART/loop1");
    tree_.Link("/dev/null", "ART/DEVNULL");
    ASSERT_EQ(mkfifo(tree_.Path("ART/PIPE").c_str(), 0644), 0);
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = tree_.Path("ART/sock");
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listed but not searched: no entry in it can be looked at.
    tree_.Write("ART/NOSEARCH/SHUT.ANS");
    tree_.MakeDir("ART/NOSEARCH/SHUTDIR");
    chmod(tree_.Path("ART/NOSEARCH").c_str(), 0744);
    MountTree(tree_);
  }
  void TearDown() override {
    DosUseListedKinds(true);
    if (socket_ >= 0) close(socket_);
  }
  TempTree tree_;
  int socket_ = -1;
};

struct Match {
  std::string name;
  unsigned attr = 0;
  uint32_t size = 0;
  uint32_t time = 0;
  bool operator==(const Match&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Match& m) {
  return out << m.name << " " << std::hex << m.attr << std::dec << " " << m.size << " " << m.time;
}

// Every match of every search of a table of masks and attribute sets, each preceded by
// its search, so that two runs compare search by search.
std::vector<Match> SearchAll(DosFindDetail detail) {
  const char* const kMasks[] = {
      "C:\\ART\\*.*",           "C:\\ART\\*",
      "C:\\ART\\*.ANS",         "C:\\ART\\S*.*",
      "C:\\ART\\UPPER.ANS",     "C:\\ART\\LOWER.ANS",
      "C:\\ART\\ABC.TXT",       "C:\\ART\\HARD.ANS",
      "C:\\ART\\LINKDIR",       "C:\\ART\\PIPE",
      "C:\\ART\\LINKFILE",      "C:\\ART\\SUBDIR\\*.*",
      "C:\\ART\\NOSEARCH\\*.*", "C:\\ART\\NOSEARCH\\SHUT.ANS",
  };
  const uint8_t kAttrs[] = {0,
                            kAttrDirectory,
                            kAttrHidden,
                            kAttrSystem,
                            kAttrSystem | kAttrDirectory,
                            kAttrReadOnly | kAttrArchive,
                            63};
  std::vector<Match> all;
  for (const char* mask : kMasks) {
    for (uint8_t attr : kAttrs) {
      all.push_back({std::string("search ") + mask + " " + std::to_string(attr)});
      DosSearchRec rec;
      for (int error = DosFindFirst(mask, attr, rec, detail); error == kDosOk;
           error = DosFindNext(rec))
        all.push_back({rec.Name, rec.Attr, rec.Size, rec.Time});
    }
  }
  return all;
}

// What a search for kinds reports of a full match.
std::vector<Match> KindsOf(std::vector<Match> matches) {
  for (Match& m : matches) {
    if (m.name.rfind("search ", 0) == 0) continue;
    m.attr &= ~unsigned{kAttrReadOnly};
    m.size = 0;
    m.time = 0;
  }
  return matches;
}

Names FileListIn(const char* dir) {
  Browser = BrowserState{};
  Browser.LastDrive = 'C';
  Browser.StartDir = "C:\\";
  EXPECT_EQ(DosChangeDir(dir), kDosOk);
  BuildFileList(false);
  Names names;
  for (size_t i = 0; i < EntryCount; ++i)
    names.push_back(FileList[i].Name + " " + std::to_string(FileList[i].Kind));
  return names;
}

TEST_F(DosListing, KindsFromTheListingFindWhatALookAtEveryEntryFinds) {
  for (const bool as_ordinary_user : {false, true}) {
    SCOPED_TRACE(as_ordinary_user ? "as an ordinary user" : "as the tree's owner");
    std::unique_ptr<AsOrdinaryUser> user;
    if (as_ordinary_user) user = std::make_unique<AsOrdinaryUser>();
    // A listing that tells no kinds: every entry is looked at, the way it always was.
    DosUseListedKinds(false);
    const std::vector<Match> looked = SearchAll(kDosFindAll);
    const Names list_looked = FileListIn("C:\\ART");
    ASSERT_GT(looked.size(), 200u);
    DosUseListedKinds(true);
    EXPECT_EQ(SearchAll(kDosFindAll), looked);
    EXPECT_EQ(SearchAll(kDosFindKinds), KindsOf(looked));
    EXPECT_EQ(FileListIn("C:\\ART"), list_looked);
  }
}

TEST_F(DosListing, EveryKindOfEntryGetsItsAttributes) {
  // In host-name order, as the directory's table holds them.
  const Names expected = {
      ". 10",           ".. 10",           "DOTDIR~1 12",    "HIDDEN~1.NFO 22",
      "12345.678 20",   "ABC.TXT 20",      "ABC~1.TXT 20",   "DANGLING 04",
      "DEVNULL 04",     "HARD.ANS 20",     "LINKFILE 20",    "MIXED.ANS 20",
      "NAIVE.TXT 20",   "NOSEARCH 10",     "PIPE 04",        "SOMELO~1.ANS 20",
      "SUBDIR 10",      "SOMELO~2.ANS 20", "UPPER.ANS 20",   "ABC~2.TXT 20",
      "CAF\x90.ANS 20", "HARD~1.ANS 20",   "LINKDIR 10",     "LOOP1 04",
      "LOOP2 04",       "LOWER.ANS 20",    "NAIVE~1.TXT 20", "NOEXT 20",
      "SOCK 04",        "SOMELO~3.ANS 20", "SUBDIR2 10",
  };
  for (const bool listed_kinds : {false, true}) {
    DosUseListedKinds(listed_kinds);
    EXPECT_EQ(ListDos("C:\\ART\\*.*", 63), expected)
        << (listed_kinds ? "kinds from the listing" : "every entry looked at");
  }
  // A directory that cannot be searched: nothing in it can be looked at, so its entries
  // are system entries, whatever the listing says they are.
  AsOrdinaryUser user;
  for (const bool listed_kinds : {false, true}) {
    DosUseListedKinds(listed_kinds);
    EXPECT_EQ(ListDos("C:\\ART\\NOSEARCH\\*.*", kAttrDirectory), (Names{". 11", ".. 11"}));
    EXPECT_EQ(ListDos("C:\\ART\\NOSEARCH\\*.*", kAttrSystem), (Names{"SHUT.ANS 04", "SHUTDIR 04"}));
  }
}

// Every entry of the tree's ART directory as its table names it: host name, DOS name.
std::vector<std::pair<std::string, std::string>> TableNames(const std::string& host_dir) {
  int error = 0;
  const auto table = DosReadDirTable(host_dir, &error);
  std::vector<std::pair<std::string, std::string>> names;
  if (table == nullptr) {
    ADD_FAILURE() << "cannot read " << host_dir;
    return names;
  }
  for (const DosDirEntry& entry : table->entries)
    names.emplace_back(std::string(entry.host_name), entry.dos_name);
  return names;
}

// A directory that changes while the program runs (files arriving, others removed): each
// name keeps the alias it was given, whatever sorts before it, so a path the program kept
// leads where it led; a new name takes the smallest free number, as on a DOS disk.
TEST_F(DosListing, AnAliasStaysWithItsNameWhileTheDirectoryChanges) {
  tree_.Write("KEEP/long name b.ans");
  tree_.Write("KEEP/long name c.ans");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(TableNames(tree_.Path("KEEP")),
            (Pairs{{"long name b.ans", "LONGNA~1.ANS"}, {"long name c.ans", "LONGNA~2.ANS"}}));
  tree_.Write("KEEP/long name a.ans");
  EXPECT_EQ(TableNames(tree_.Path("KEEP")),
            (Pairs{{"long name a.ans", "LONGNA~3.ANS"},
                   {"long name b.ans", "LONGNA~1.ANS"},
                   {"long name c.ans", "LONGNA~2.ANS"}}));
  int error = 0;
  EXPECT_EQ(DosHostPath("C:\\KEEP\\LONGNA~2.ANS", &error), tree_.Path("KEEP/long name c.ans"));
  ASSERT_EQ(unlink(tree_.Path("KEEP/long name b.ans").c_str()), 0);
  tree_.Write("KEEP/long name 0.ans");
  EXPECT_EQ(TableNames(tree_.Path("KEEP")),
            (Pairs{{"long name 0.ans", "LONGNA~1.ANS"},
                   {"long name a.ans", "LONGNA~3.ANS"},
                   {"long name c.ans", "LONGNA~2.ANS"}}));
  // A fresh run names them from the listing alone.
  DosForgetDirTables();
  EXPECT_EQ(TableNames(tree_.Path("KEEP")),
            (Pairs{{"long name 0.ans", "LONGNA~1.ANS"},
                   {"long name a.ans", "LONGNA~2.ANS"},
                   {"long name c.ans", "LONGNA~3.ANS"}}));
}

TEST_F(DosListing, ANameLookedUpOnItsOwnIsTheEntryTheTableNames) {
  const auto names = TableNames(tree_.Path("ART"));
  ASSERT_GT(names.size(), 25u);
  for (const auto& [host, dos] : names) {
    SCOPED_TRACE(host + " as " + dos);
    DosForgetDirTables();
    EXPECT_EQ(DosPathFromHost(tree_.Path("ART/" + host)), "C:\\ART\\" + dos);
    DosForgetDirTables();
    int error = 0;
    EXPECT_EQ(DosHostPath("C:\\ART\\" + dos, &error), tree_.Path("ART/" + host));
    DosForgetDirTables();
    const Names found = ListDos("C:\\ART\\" + dos, 63);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].substr(0, found[0].find(' ')), dos);
  }
  for (const char* missing :
       {"C:\\ART\\NOSUCH.ANS", "C:\\ART\\SOMELO~9.ANS", "C:\\ART\\HARD~2.ANS"}) {
    int error = 0;
    EXPECT_EQ(DosHostPath(missing, &error), "") << missing;
    EXPECT_EQ(error, kDosFileNotFound) << missing;
    EXPECT_EQ(ListDos(missing, 63), Names{}) << missing;
  }
  // Mixed spellings of the way there are found as the tables name each step.
  DosForgetDirTables();
  int error = 0;
  EXPECT_EQ(DosHostPath("c:\\art\\subdir2\\inner.ans", &error),
            tree_.Path("ART/subdir2/inner.ans"));
  EXPECT_EQ(DosPathFromHost(tree_.Path("ART/.DOTDIR/X.ANS")), "C:\\ART\\DOTDIR~1\\X.ANS");
}

TEST_F(DosListing, OnlyANameTheDirectorySpellsSoIsFoundOrLacksWithoutReadingIt) {
  const struct {
    const char* dos_path;  // a file in C:\ART
    bool reads_table;
  } kCases[] = {
      {"C:\\ART\\UPPER.ANS", false},
      {"C:\\art\\upper.ans", false},  // DOS upper-cases what it is asked for
      {"C:\\ART\\12345.678", false},
      {"C:\\ART\\SOMELO~1.ANS", false},  // spelled so on the host
      {"C:\\ART\\SUBDIR\\INNER.ANS", false},
      {"C:\\ART\\LOWER.ANS", true},     // lower.ans: no other spelling may claim it first
      {"C:\\ART\\SOMELO~2.ANS", true},  // an alias
      {"C:\\ART\\HARD.ANS", true},      // the entry answers in lower case too
      {"C:\\ART\\NOSUCH.ANS", false},   // no entry's own name in any spelling: one pass tells
      {"C:\\ART\\NOSUCH~1.ANS", true},  // might be an alias
      {"C:\\ART\\MIXED.ANS", true},     // Mixed.Ans: no other spelling may claim it first
      {"C:\\ART\\CAF\x90.ANS", true},   // beyond ASCII
      {"C:\\ART\\SUBDIR2\\INNER.ANS", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dos_path);
    DosForgetDirTables();
    uint64_t before = DosDirTablesRead();
    DosFile file;
    DosOpenRead(c.dos_path, file);
    DosClose(file);
    EXPECT_EQ(DosDirTablesRead() != before, c.reads_table) << "open";
    DosForgetDirTables();
    before = DosDirTablesRead();
    DosSearchRec rec;
    DosFindFirst(c.dos_path, 0, rec);
    EXPECT_EQ(DosDirTablesRead() != before, c.reads_table) << "search";
  }
  const struct {
    const char* host_path;  // below the tree's root
    bool reads_table;
  } kHostCases[] = {
      {"ART/UPPER.ANS", false}, {"ART/SUBDIR/INNER.ANS", false},  {"ART/lower.ans", true},
      {"ART/HARD.ANS", true},   {"ART/Some Long Name.ans", true},
  };
  for (const auto& c : kHostCases) {
    SCOPED_TRACE(c.host_path);
    DosForgetDirTables();
    const uint64_t before = DosDirTablesRead();
    EXPECT_NE(DosPathFromHost(tree_.Path(c.host_path)), "");
    EXPECT_EQ(DosDirTablesRead() != before, c.reads_table);
  }
}

}  // namespace
