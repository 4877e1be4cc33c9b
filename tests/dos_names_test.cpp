#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"

namespace {

std::map<std::string, std::string> Assign(const std::vector<std::string>& host_names) {
  DosDirTable table;
  DosAssignNames(host_names, &table);
  std::map<std::string, std::string> names;
  for (const DosDirEntry& entry : table.entries)
    names[std::string(entry.host_name)] = entry.dos_name;
  return names;
}

TEST(DosNames, UpperCaseFollowsTheCountryTableOfCodePage437) {
  const struct {
    uint8_t ch;
    uint8_t upper;
  } kCases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'{', '{'},   {'1', '1'},   {0x87, 0x80},  // ç -> Ç
      {0x81, 0x9A},  // ü -> Ü
      {0x82, 0x90},  // é -> É
      {0x84, 0x8E},  // ä -> Ä
      {0x86, 0x8F},  // å -> Å
      {0x91, 0x92},  // æ -> Æ
      {0x94, 0x99},  // ö -> Ö
      {0xA4, 0xA5},  // ñ -> Ñ
      {0x83, 'A'},   // â
      {0x85, 'A'},   // à
      {0x8A, 'E'},   // è
      {0x8B, 'I'},   // ï
      {0x95, 'O'},   // ò
      {0x97, 'U'},   // ù
      {0x98, 'Y'},   // ÿ
      {0xA0, 'A'},   // á
      {0xA3, 'U'},   // ú
      {0x80, 0x80}, {0x9B, 0x9B}, {0xE0, 0xE0}, {0xE1, 0xE1}, {0xFF, 0xFF},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DosUpperChar(c.ch), c.upper) << "character " << int{c.ch};
  }
  EXPECT_EQ(DosUpperCase("abc\x87xyz"), "ABC\x80XYZ");
}

TEST(DosNames, HostNamesGetTheirOwnNameOrAnAlias) {
  const struct {
    const char* host;
    const char* dos;
  } kCases[] = {
      {"readme.txt", "README.TXT"},
      {"UPPER.ANS", "UPPER.ANS"},
      {"Some Long Name.ans", "SOMELO~1.ANS"},
      {"caf\xC3\xA9.ans", "CAF\x90.ANS"},            // é converts, then É
      {"na\xC3\xAFve.txt", "NAIVE.TXT"},             // ï becomes the plain capital
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__~1.TXT"},  // no code page 437 form
      {"bad\xFF\xFEname.nfo", "BAD__N~1.NFO"},       // not UTF-8
      {".bashrc", "BASHRC~1"},
      {"a.b.c", "AB~1.C"},
      {"archive.tar.gz", "ARCHIV~1.GZ"},
      {"a+b,c.txt", "A_B_C~1.TXT"},
      {"trailing.", "TRAILI~1"},
      {"...", "_~1"},
      {"x.html", "X~1.HTM"},
      {"tab\tname", "TAB_NA~1"},
      {"del\x7Fname", "DEL_NA~1"},
      {"nine_chars", "NINE_C~1"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Assign({c.host})[c.host], c.dos) << "host name " << c.host;
  }
}

TEST(DosNames, CollisionsAreResolvedTheSameWayWhateverTheOrder) {
  std::vector<std::string> hosts = {"abc.txt",      "ABC.TXT",           "longfilename1.ans",
                                    "longfi~1.ans", "longfilename2.ans", "Abc.Txt"};
  const std::map<std::string, std::string> expected = {
      {"ABC.TXT", "ABC.TXT"},  // the first valid claimant in byte order
      {"Abc.Txt", "ABC~1.TXT"},
      {"abc.txt", "ABC~2.TXT"},
      {"longfi~1.ans", "LONGFI~1.ANS"},  // a valid name claims before any alias
      {"longfilename1.ans", "LONGFI~2.ANS"},
      {"longfilename2.ans", "LONGFI~3.ANS"},
  };
  std::sort(hosts.begin(), hosts.end());
  do {
    EXPECT_EQ(Assign(hosts), expected);
  } while (std::next_permutation(hosts.begin(), hosts.end()));
}

TEST(DosNames, TenOrMoreAliasesOnOneBasisShortenTheName) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 120; ++i)
    hosts.push_back("long picture name " + std::to_string(1000 + i) + ".ans");
  const auto names = Assign(hosts);
  EXPECT_EQ(names.at("long picture name 1000.ans"), "LONGPI~1.ANS");
  EXPECT_EQ(names.at("long picture name 1008.ans"), "LONGPI~9.ANS");
  EXPECT_EQ(names.at("long picture name 1009.ans"), "LONGP~10.ANS");
  EXPECT_EQ(names.at("long picture name 1098.ans"), "LONGP~99.ANS");
  EXPECT_EQ(names.at("long picture name 1099.ans"), "LONG~100.ANS");
}

TEST(DosNames, WildcardsMatchFieldByField) {
  const struct {
    const char* mask;
    const char* name;
    bool match;
  } kCases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "NOEXT", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "NOEXT", true},
      {"*", "README.TXT", false},
      {"*", ".", true},
      {"*.", "NOEXT", true},
      {"*.", "A.TXT", false},
      {"*.ANS", "A.ANS", true},
      {"*.ANS", "A.AN", false},
      {"*.ANS", "A.ASC", false},
      {"?.ANS", "A.ANS", true},
      {"?.ANS", "AB.ANS", false},
      {"A?.ANS", "A.ANS", true},
      {"A?.ANS", "AB.ANS", true},
      {"*.AN?", "X.AN", true},
      {"*.AN?", "X.ANS", true},
      {"A*B.TXT", "AXX.TXT", true},
      {"README", "README", true},
      {"README", "README.TXT", false},
      {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true},
      {".", ".", true},
      {".", "..", false},
      {"????????.???", "A.B", true},
      {"B*.*", "A.TXT", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(DosFcbMatch(DosFcbFromMask(c.mask), DosFcbFromName(c.name)), c.match)
        << c.mask << " against " << c.name;
  }
}

}  // namespace
