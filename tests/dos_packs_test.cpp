// Packs in the DOS view: listed as directories with their mark, entered and searched by
// the rules of host directories, their members read into memory (store, deflate, the old
// Shrink through unzip, LHA, tar, 7-Zip), nested packs, what a pack carries, host paths
// into packs; and hostile packs, each refused or cut down with one line, nothing outside
// the pack read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dos_test_tree.h"
#include "pack_fixtures.h"
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/pack.h"
#include "platform/process.h"

namespace {

// The tree mounted as C:, packs on.
struct Packs {
  // Members are destroyed after the destructor's body has run, so the directory tree outlives the
  // DosReset call that ends the DOS view of it.
  TempTree tree;
  explicit Packs(bool on = true) {
    MountTree(tree);
    DosEnablePacks(on);
    // Relative paths in the tests start from here; those that change directory rely on each new
    // fixture beginning at the root.
    DosChangeDir("C:\\");
  }
  ~Packs() { DosReset(); }
  void Zip(const std::string& path, const std::vector<ZipMember>& members,
           const std::string& comment = "") const {
    WriteBytes(tree.Path(path), ZipBytes(members, comment));
  }
};

// The whole content of a DOS file, or "error N".
std::string ReadDos(const std::string& path) {
  // Failure to open comes back as text, so one string comparison covers both content and error: a
  // missing file reads as "error 2", a refused one as "error 5". A file that really held such
  // words would look the same.
  DosFile file;
  const int error = DosOpenRead(path, file);
  if (error != kDosOk) return "error " + std::to_string(error);
  // A negative size counts as empty, since converting it to size_t would ask for an enormous
  // buffer.
  std::string bytes(static_cast<size_t>(std::max<int64_t>(DosFileSize(file), 0)), '\0');
  size_t got = 0;
  DosRead(file, bytes.data(), bytes.size(), &got);
  DosClose(file);
  // A read that delivers less than the file's size shortens the result, so no zero padding reaches
  // the comparison.
  bytes.resize(got);
  return bytes;
}

// The notes made since count notes were there, joined.
std::string NotesSince(size_t count) {
  // The notes only have to grow in between: a test takes ProcessNotes().size() before the call it
  // examines and passes that number here.
  std::string text;
  for (size_t i = count; i < ProcessNotes().size(); ++i) text += ProcessNotes()[i] + "\n";
  return text;
}

// Builds coloured lines whose foreground code runs from 31 to 37 and starts over at every seventh
// line. The word repeats on each line, which gives the compressing methods something to shorten,
// while the line number keeps the lines distinct.
std::string Art(int lines, const std::string& word) {
  std::string art;
  for (int i = 0; i < lines; ++i)
    art += "\x1b[1;" + std::to_string(31 + i % 7) + "m" + word + " " + std::to_string(i) + "\r\n";
  return art;
}

// The same file is looked at with packs off and then on: its attribute goes from 20, a plain file,
// to 10, a directory. Switching takes effect at once, without mounting the tree again.
TEST(DosPacks, APackIsADirectoryWithItsMarkOnlyWhilePacksAreOn) {
  Packs p(false);
  p.Zip("ART/PACK.ZIP", {{"TOWER.ANS", "art"}});
  p.tree.Write("ART/NOTES.TXT", "x");
  EXPECT_EQ(ListDos("C:\\ART\\*.*", kAttrDirectory),
            (std::vector<std::string>{". 10", ".. 10", "NOTES.TXT 20", "PACK.ZIP 20"}));
  EXPECT_EQ(DosChangeDir("C:\\ART\\PACK.ZIP"), kDosPathNotFound);

  DosEnablePacks(true);
  EXPECT_EQ(ListDos("C:\\ART\\*.*", kAttrDirectory),
            (std::vector<std::string>{". 10", ".. 10", "NOTES.TXT 20", "PACK.ZIP 10"}));
  // A search for files passes it by, as it passes by directories.
  EXPECT_EQ(ListDos("C:\\ART\\*.*", kAttrReadOnly), (std::vector<std::string>{"NOTES.TXT 20"}));
  DosSearchRec rec;
  // A search for kinds alone still has to tell a pack from an ordinary directory, which the
  // attribute by itself does not do.
  ASSERT_EQ(DosFindFirst("C:\\ART\\PACK.ZIP", kAttrDirectory, rec, kDosFindKinds), kDosOk);
  EXPECT_TRUE(rec.Pack);
  EXPECT_EQ(rec.HostName, "PACK.ZIP");
  uint8_t attr = 0;
  ASSERT_EQ(DosGetAttr("C:\\ART\\PACK.ZIP", &attr), kDosOk);
  EXPECT_EQ(attr & kAttrDirectory, kAttrDirectory);
  // A directory is not opened as a file.
  EXPECT_EQ(ReadDos("C:\\ART\\PACK.ZIP"), "error 5");
}

// Members come in byte order of their stored names, not of their DOS names or their order in the
// ZIP: .hidden.ans, ALPHA.ANS, EMPTY, Long Name Art.ans, SUB, zeta.ans. Everything in a pack is
// read-only, which adds 1 to each attribute: 21 for a file, 11 for a directory, and 23 for a file
// that is hidden too. SUB appears although the ZIP has no entry of its own for it.
TEST(DosPacks, MembersAreListedByTheRulesAndOrderOfAHostDirectory) {
  Packs p;
  p.Zip("PACK.ZIP", {{"zeta.ans", "z", 0, 0, 0x0314},
                     {"Long Name Art.ans", "l", 8, 0, 0x0314},
                     {"SUB/INNER.ANS", "i"},
                     {"ALPHA.ANS", "a"},
                     {".hidden.ans", "h", 8, 0, 0x0314},
                     {"EMPTY/", ""}});
  ASSERT_EQ(DosChangeDir("C:\\PACK.ZIP"), kDosOk);
  EXPECT_EQ(DosCurrentDir(), "C:\\PACK.ZIP");
  EXPECT_EQ(ListDos("*.*", kAttrDirectory | kAttrHidden),
            (std::vector<std::string>{". 11", ".. 11", "HIDDEN~1.ANS 23", "ALPHA.ANS 21",
                                      "EMPTY 11", "LONGNA~1.ANS 21", "SUB 11", "ZETA.ANS 21"}));
  // Neither hidden entries nor directories were asked for, so HIDDEN~1.ANS is left out although
  // its extension matches the mask.
  EXPECT_EQ(ListDos("*.ANS", kAttrReadOnly),
            (std::vector<std::string>{"ALPHA.ANS 21", "LONGNA~1.ANS 21", "ZETA.ANS 21"}));
  DosSearchRec rec;
  ASSERT_EQ(DosFindFirst("LONGNA~1.ANS", 0, rec), kDosOk);
  EXPECT_EQ(rec.HostName, "Long Name Art.ans");
  EXPECT_EQ(rec.Size, 1u);
  EXPECT_EQ(rec.Time, 0x1A4F1A2Bu);  // the member's own date and time
  EXPECT_EQ(ReadDos("LONGNA~1.ANS"), "l");
  EXPECT_EQ(ReadDos("C:\\PACK.ZIP\\SUB\\INNER.ANS"), "i");
  ASSERT_EQ(DosChangeDir("SUB"), kDosOk);
  EXPECT_EQ(DosCurrentDir(), "C:\\PACK.ZIP\\SUB");
  // The first step up leaves SUB for the pack's own root, the second leaves the pack for the
  // directory that holds it.
  ASSERT_EQ(DosChangeDir(".."), kDosOk);
  ASSERT_EQ(DosChangeDir(".."), kDosOk);
  EXPECT_EQ(DosCurrentDir(), "C:\\");
  // Nothing but the listing was read: no member's bytes.
  EXPECT_EQ(DosChangeDir("C:\\PACK.ZIP\\NOSUCH"), kDosPathNotFound);
  EXPECT_EQ(ReadDos("C:\\PACK.ZIP\\NOSUCH.ANS"), "error 2");
}

// The third field of a member is its ZIP method: 0 stores, 8 deflates, 1 shrinks. The same art
// goes in by all three, so a difference in what is read back points at the method.
TEST(DosPacks, StoredDeflatedAndShrunkMembersReadAsTheFilesTheyHold) {
  Packs p;
  const std::string art = Art(400, "shrunk line");
  p.Zip("OLD.ZIP", {{"STORED.ANS", art, 0}, {"DEFLATED.ANS", art, 8}, {"SHRUNK.ANS", art, 1},
                    {"A[1]*?.ANS", "brackets", 1}, {"-X.ANS", "dash", 1}});
  EXPECT_EQ(ReadDos("C:\\OLD.ZIP\\STORED.ANS"), art);
  EXPECT_EQ(ReadDos("C:\\OLD.ZIP\\DEFLATED.ANS"), art);
  // Shrink goes through unzip -p; the wildcards in a name match only that name.
  EXPECT_EQ(ReadDos("C:\\OLD.ZIP\\SHRUNK.ANS"), art);
  // The four characters DOS does not allow each become an underscore, turning A[1]*? into the six
  // characters A_1___, and ~1 fills the name up to eight.
  EXPECT_EQ(ReadDos("C:\\OLD.ZIP\\A_1___~1.ANS"), "brackets");
  EXPECT_EQ(ReadDos("C:\\OLD.ZIP\\-X.ANS"), "dash");
  // Seeking to the tail, as the SAUCE lookup does, and reading it again is served from
  // memory.
  DosFile file;
  ASSERT_EQ(DosOpenRead("C:\\OLD.ZIP\\DEFLATED.ANS", file), kDosOk);
  // Counted after the open, and the member had already been read above, so the seek, the read and
  // the second full reading must all leave the counter where it is.
  const uint64_t read_before = DosPackMembersRead();
  ASSERT_EQ(DosSeek(file, DosFileSize(file) - 4), kDosOk);
  char tail[8] = {};
  size_t got = 0;
  // Eight bytes are asked for with four left before the end: the read succeeds and reports four in
  // got.
  ASSERT_EQ(DosRead(file, tail, sizeof tail, &got), kDosOk);
  EXPECT_EQ(std::string(tail, got), art.substr(art.size() - 4));
  DosClose(file);
  EXPECT_EQ(ReadDos("C:\\OLD.ZIP\\DEFLATED.ANS"), art);
  EXPECT_EQ(DosPackMembersRead(), read_before);
}

// Brackets, star, question mark and backslash are escaped wherever they stand. A dash is escaped
// only at the front, where it would look like an option; a-b stays as it is.
TEST(DosPacks, PatternsForUnzipEscapeItsWildcards) {
  const struct {
    const char* name;
    const char* pattern;
  } kCases[] = {
      {"PLAIN.ANS", "PLAIN.ANS"},
      {"A[1].ANS", "A\\[1\\].ANS"},
      {"*?.ANS", "\\*\\?.ANS"},
      {"DIR\\X.ANS", "DIR\\\\X.ANS"},
      {"-x", "\\-x"},
      {"a-b", "a-b"},
  };
  for (const auto& c : kCases) EXPECT_EQ(DosUnzipPattern(c.name), c.pattern) << c.name;
}

TEST(DosPacks, WithoutUnzipAShrunkMemberSaysWhatItNeeds) {
  Packs p;
  p.Zip("OLD.ZIP", {{"SHRUNK.ANS", "old art", 1}});
  // Copied into a string because setenv may invalidate the pointer getenv returned, and the value
  // is needed again to restore PATH.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // PATH names a directory that does not exist, so no unzip can be found. It is put back before
  // the note is checked, so that a failure there does not leave later tests without their tools.
  setenv("PATH", p.tree.Path("nothing-here").c_str(), 1);
  const size_t notes = ProcessNotes().size();
  EXPECT_EQ(ReadDos("C:\\OLD.ZIP\\SHRUNK.ANS"), "error " + std::to_string(kDosNotSupported));
  setenv("PATH", path.c_str(), 1);
  EXPECT_NE(NotesSince(notes).find("OLD.ZIP/SHRUNK.ANS uses the old method Shrink, which needs "
                                   "Info-ZIP's unzip: it is not installed"),
            std::string::npos)
      << NotesSince(notes);
}

// Covers the formats other than ZIP. The LHA member stored as DIR\IN.ANS shows that a backslash in
// a stored name separates directories as a slash does.
TEST(DosPacks, LhaTarAnd7ZipPacksAreReadThroughLibarchive) {
  Packs p;
  WriteBytes(p.tree.Path("OLD.LZH"),
             LhaBytes({{"LHA.ANS", "lha art"}, {"DIR\\IN.ANS", "in a directory"}}));
  EXPECT_EQ(ListDos("C:\\OLD.LZH\\*.*", kAttrDirectory),
            (std::vector<std::string>{". 11", ".. 11", "DIR 11", "LHA.ANS 21"}));
  EXPECT_EQ(ReadDos("C:\\OLD.LZH\\DIR\\IN.ANS"), "in a directory");
  // Names in the PC's code page, from LHA and from a ZIP made on DOS: shown as themselves,
  // with their 8.3 names upper-cased by the country rules.
  WriteBytes(p.tree.Path("CP437.LZH"), LhaBytes({{"K\x84SE.ANS", "cheese"}}));
  p.Zip("CP437.ZIP", {{"K\x84SE.ANS", "cheese"}});
  for (const char* pack : {"C:\\CP437.LZH\\*.ANS", "C:\\CP437.ZIP\\*.ANS"}) {
    DosSearchRec rec;
    ASSERT_EQ(DosFindFirst(pack, 0, rec), kDosOk) << pack;
    // The stored byte 84 is ä in code page 437. HostName gives it as Unicode text, while Name
    // stays in the code page and is upper-cased, which turns 84 into 8E.
    EXPECT_EQ(rec.HostName, "K\u00e4SE.ANS") << pack;
    EXPECT_EQ(rec.Name, "K\x8eSE.ANS") << pack;
  }
  DosPackAbout about;
  EXPECT_EQ(DosPackInfo("C:\\OLD.LZH", &about), kDosOk);
  EXPECT_EQ(about.format, "LHA");

  p.tree.Write("src/TAR.ANS", "tar art");
  p.tree.Write("src/SUB/DEEP.ANS", "deep");
  // Archiving "." stores names with a leading ./ in front. The listings below expect that prefix
  // to vanish, with TAR.ANS and SUB directly in the pack's root.
  ASSERT_TRUE(RunQuiet("tar -cf " + p.tree.Path("P.TAR") + " -C " + p.tree.Path("src") + " ."));
  ASSERT_TRUE(RunQuiet("tar -czf " + p.tree.Path("P.TGZ") + " -C " + p.tree.Path("src") + " ."));
  ASSERT_TRUE(RunQuiet("bsdtar --format 7zip -cf " + p.tree.Path("P.7Z") + " -C " +
                       p.tree.Path("src") + " ."));
  for (const char* pack : {"P.TAR", "P.TGZ", "P.7Z"}) {
    SCOPED_TRACE(pack);
    const std::string root = std::string("C:\\") + pack;
    EXPECT_EQ(ListDos(root + "\\*.*", kAttrDirectory),
              (std::vector<std::string>{". 11", ".. 11", "SUB 11", "TAR.ANS 21"}));
    EXPECT_EQ(ReadDos(root + "\\TAR.ANS"), "tar art");
    EXPECT_EQ(ReadDos(root + "\\SUB\\DEEP.ANS"), "deep");
  }
  // A solid pack is read through once, when it is listed: its members come from then.
  DosForgetPacks();
  const uint64_t read_before = DosPackMembersRead();
  EXPECT_EQ(ReadDos("C:\\P.TGZ\\TAR.ANS"), "tar art");
  EXPECT_EQ(ReadDos("C:\\P.TGZ\\SUB\\DEEP.ANS"), "deep");
  EXPECT_EQ(DosPackMembersRead(), read_before);
  ASSERT_EQ(DosPackInfo("C:\\P.TGZ", &about), kDosOk);
  EXPECT_EQ(about.format, "tar (gzip)");
}

// The limit counts packs on the path, not directories: L1 to L4 are four and can be entered, and
// L5 would be the fifth.
TEST(DosPacks, APackInAPackIsEnteredTheSameWayUpToFourDeep) {
  Packs p;
  std::string pack = ZipBytes({{"CORE.ANS", "the core"}});
  // Builds from the inside out. The ZIP holding CORE.ANS becomes L5.ZIP, each round wraps the
  // result once more, and what is left after level 2 is written as L1.ZIP. Even levels are stored
  // and odd ones deflated, so nested packs are opened both ways.
  for (int level = 5; level >= 2; --level)
    pack = ZipBytes({{"L" + std::to_string(level) + ".ZIP", pack, uint16_t(level % 2 == 0 ? 0 : 8)}});
  WriteBytes(p.tree.Path("L1.ZIP"), pack);
  EXPECT_EQ(ListDos("C:\\L1.ZIP\\L2.ZIP\\*.*", kAttrDirectory),
            (std::vector<std::string>{". 11", ".. 11", "L3.ZIP 11"}));
  ASSERT_EQ(DosChangeDir("C:\\L1.ZIP\\L2.ZIP\\L3.ZIP"), kDosOk);
  ASSERT_EQ(DosChangeDir("L4.ZIP"), kDosOk);
  const size_t notes = ProcessNotes().size();
  EXPECT_EQ(DosChangeDir("L5.ZIP"), kDosPathNotFound);
  EXPECT_NE(NotesSince(notes).find("L4.ZIP/L5.ZIP lies inside 4 packs: packs are entered 4 deep"),
            std::string::npos)
      << NotesSince(notes);
  // The refused change left the current directory in L4.ZIP, so one step up arrives in L3.ZIP.
  ASSERT_EQ(DosChangeDir(".."), kDosOk);
  EXPECT_EQ(DosCurrentDir(), "C:\\L1.ZIP\\L2.ZIP\\L3.ZIP");
}

// Description and comment come back byte for byte, with escape sequences and code page characters
// left in, so the caller gets the art as it was stored.
TEST(DosPacks, ThePackCarriesItsDescriptionAndComment) {
  Packs p;
  p.Zip("GROUP.ZIP", {{"FILE_ID.DIZ", "\x1b[1;33mGROUP\x1b[0m pack 1993"}, {"ART.ANS", "a"}},
        "\x1b[1;36mcomment art\xdb");
  DosPackAbout about;
  ASSERT_EQ(DosPackInfo("C:\\GROUP.ZIP", &about), kDosOk);
  EXPECT_EQ(about.format, "ZIP");
  EXPECT_EQ(std::string(about.file_id_diz.begin(), about.file_id_diz.end()),
            "\x1b[1;33mGROUP\x1b[0m pack 1993");
  EXPECT_EQ(std::string(about.comment.begin(), about.comment.end()), "\x1b[1;36mcomment art\xdb");
  EXPECT_EQ(about.problem, "");
  // A missing file and an existing file that is no pack give the same error, so this code alone
  // does not tell whether the file exists.
  EXPECT_EQ(DosPackInfo("C:\\NOSUCH.ZIP", &about), kDosFileNotFound);
  p.tree.Write("PLAIN.ANS", "x");
  EXPECT_EQ(DosPackInfo("C:\\PLAIN.ANS", &about), kDosFileNotFound);
}

// A host path may go on past the pack file into its members. It reaches them by stored name, and
// in another case too: sub/inner.ans leads to SUB/INNER.ANS.
TEST(DosPacks, HostPathsRunIntoPacksByStoredOrDosNames) {
  Packs p;
  p.Zip("art/Pack.zip", {{"Long Name Art.ans", "l", 8, 0, 0x0314}, {"SUB/INNER.ANS", "i"}});
  bool directory = false;
  EXPECT_TRUE(DosPackHostPath(p.tree.Path("art/Pack.zip"), &directory));
  EXPECT_TRUE(directory);
  EXPECT_TRUE(DosPackHostPath(p.tree.Path("art/Pack.zip/SUB"), &directory));
  EXPECT_TRUE(directory);
  EXPECT_TRUE(DosPackHostPath(p.tree.Path("art/Pack.zip/Long Name Art.ans"), &directory));
  EXPECT_FALSE(directory);
  // A missing member and an ordinary host directory both answer false: only a pack, or something
  // found in one, counts as a pack path.
  EXPECT_FALSE(DosPackHostPath(p.tree.Path("art/Pack.zip/nosuch.ans"), &directory));
  EXPECT_FALSE(DosPackHostPath(p.tree.Path("art"), &directory));
  EXPECT_EQ(DosPathFromHost(p.tree.Path("art/Pack.zip/Long Name Art.ans")),
            "C:\\ART\\PACK.ZIP\\LONGNA~1.ANS");
  EXPECT_EQ(DosPathFromHost(p.tree.Path("art/Pack.zip/sub/inner.ans")),
            "C:\\ART\\PACK.ZIP\\SUB\\INNER.ANS");
  DosFile file;
  ASSERT_EQ(DosOpenHostFile(p.tree.Path("art/Pack.zip/SUB/INNER.ANS"), file), kDosOk);
  EXPECT_EQ(DosFileSize(file), 1);
  DosClose(file);
  DosEnablePacks(false);
  EXPECT_FALSE(DosPackHostPath(p.tree.Path("art/Pack.zip"), &directory));
  // With packs off, Pack.zip is a plain file in the middle of the path, so the error is a path not
  // found rather than a file not found.
  EXPECT_EQ(DosOpenHostFile(p.tree.Path("art/Pack.zip/SUB/INNER.ANS"), file), kDosPathNotFound);
}

// ---- Hostile packs ---------------------------------------------------------------------

TEST(DosPacks, HostileMembersAreRefusedOneLineEach) {
  Packs p;
  // One megabyte more than the 16 MB that are read of a member, so the cut is certain to happen.
  const std::string zeros(17u * 1024u * 1024u, '\0');
  // The last field of LIAR.ANS declares 100 bytes for data that inflates to 1,048,576, and CRC.ANS
  // carries a checksum that does not fit its data. SHUT.ANS is both encrypted and shrunk:
  // encryption decides, so the answer is access denied and not a word about unzip.
  p.Zip("BAD.ZIP",
        {{"BOMB.ANS", zeros},                                         // past the read cap
         {"LIAR.ANS", std::string(1 << 20, 'x'), 8, 0, 0x0014, {}, 100},  // inflates past
         {"CRC.ANS", "damaged", 8, 0, 0x0014, 0x12345678u},
         {"SECRET.ANS", "hidden", 8, 0x0001},
         {"SHUT.ANS", "encrypted and old", 1, 0x0001},
         {"REDUCED.ANS", "reduce", 2},
         {"OK.ANS", "fine"}});
  const struct {
    const char* member;
    int error;
    const char* note;
  } kCases[] = {
      {"BOMB.ANS", kDosOk, "BOMB.ANS is larger than 16 MB: only its first 16 MB were read"},
      {"LIAR.ANS", kDosInvalidData, "LIAR.ANS is damaged: it inflates past the size it declares"},
      {"CRC.ANS", kDosCrcError, "CRC.ANS fails its CRC check"},
      {"SECRET.ANS", kDosAccessDenied, "SECRET.ANS is encrypted: it is not read"},
      {"SHUT.ANS", kDosAccessDenied, "SHUT.ANS is encrypted: it is not read"},
      {"REDUCED.ANS", kDosNotSupported,
       "REDUCED.ANS uses the method Reduce, which neither this program nor Info-ZIP's unzip"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.member);
    const size_t notes = ProcessNotes().size();
    DosFile file;
    EXPECT_EQ(DosOpenRead(std::string("C:\\BAD.ZIP\\") + c.member, file), c.error);
    // Going past the cap is no error: the member opens with exactly the first 16 MB as its size.
    if (c.error == kDosOk) EXPECT_EQ(DosFileSize(file), int64_t{16} * 1024 * 1024);
    DosClose(file);
    // Exactly one more note, so a refusal is neither silent nor reported twice.
    EXPECT_EQ(ProcessNotes().size(), notes + 1);
    EXPECT_NE(NotesSince(notes).find(c.note), std::string::npos) << NotesSince(notes);
  }
  // Bad neighbours do not spoil a pack: the sound member still reads after all the refusals.
  EXPECT_EQ(ReadDos("C:\\BAD.ZIP\\OK.ANS"), "fine");
}

TEST(DosPacks, NamesThatClimbOutOrHoldControlsAreLeftOutAndSaidOnce) {
  Packs p;
  p.tree.Write("SECRET.ANS", "outside the pack");
  // Seven names to leave out and one to keep. The explicit length of 8 carries the zero byte into
  // the string, which a plain literal would end at. A/./B/../C.ANS would stay inside the pack if
  // resolved, yet it is left out for its .. step, and no directory A appears for it.
  p.Zip("CLIMB.ZIP", {{"../SECRET.ANS", "in the pack 1"},
                      {"../../etc/passwd", "x"},
                      {"/ABS.ANS", "x"},
                      {"C:\\DRIVE.ANS", "x"},
                      {std::string("NUL\0.ANS", 8), "x"},
                      {"BELL\a.ANS", "x"},
                      {"A/./B/../C.ANS", "x"},
                      {"GOOD.ANS", "good"}});
  const size_t notes = ProcessNotes().size();
  EXPECT_EQ(ListDos("C:\\CLIMB.ZIP\\*.*", kAttrDirectory),
            (std::vector<std::string>{". 11", ".. 11", "GOOD.ANS 21"}));
  EXPECT_EQ(ProcessNotes().size(), notes + 1);
  EXPECT_NE(NotesSince(notes).find("CLIMB.ZIP: 7 members are not shown"), std::string::npos)
      << NotesSince(notes);
  // The .. is a step in the DOS path, not a stored name: it leaves the pack's root for C:\, where
  // the tree's own SECRET.ANS lies. The pack's member of that name never stands in for it.
  EXPECT_EQ(ReadDos("C:\\CLIMB.ZIP\\..\\SECRET.ANS"), "outside the pack");  // the host's own
  DosPackAbout about;
  EXPECT_EQ(DosPackInfo("C:\\CLIMB.ZIP", &about), kDosOk);
  EXPECT_EQ(about.problem, "7 members are not shown (names that climb out of the pack, or links)");
}

TEST(DosPacks, DamagedPacksCannotBeEnteredAndSaySo) {
  Packs p;
  const std::string good = ZipBytes({{"A.ANS", "a"}, {"B.ANS", "b"}, {"C.ANS", "c"}});
  // The end record claims one member more than the central directory holds.
  std::string claims = good;
  // A ZIP without a comment ends in a record of 22 bytes. Offsets 8 and 10 hold the number of
  // entries, on this disk and in total, low byte first; both are raised from 3 to 4 so that they
  // agree with each other but not with the directory.
  const size_t end = claims.size() - 22;
  claims[end + 8] = 4;
  claims[end + 10] = 4;
  WriteBytes(p.tree.Path("CLAIMS.ZIP"), claims);
  // Forty bytes take away the whole end record and the last 18 bytes of the directory before it.
  WriteBytes(p.tree.Path("CUT.ZIP"), good.substr(0, good.size() - 40));
  p.tree.Write("TEXT.ZIP", "only words, no archive\r\n");
  p.tree.Write("EMPTY.ZIP", "");
  const struct {
    const char* pack;
    int error;
    const char* note;
  } kCases[] = {
      {"CLAIMS.ZIP", kDosInvalidData, "CLAIMS.ZIP is damaged: its central directory is cut short"},
      {"CUT.ZIP", kDosInvalidData, "CUT.ZIP is damaged: its central directory is missing"},
      {"TEXT.ZIP", kDosInvalidFormat, "TEXT.ZIP is no archive this program reads"},
      {"EMPTY.ZIP", kDosInvalidFormat, "EMPTY.ZIP is no archive this program reads"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pack);
    const size_t notes = ProcessNotes().size();
    // Entering gives the plain DOS answer and leaves the current directory alone; the exact cause
    // comes from DosPackInfo. The pack is asked for twice here, yet only one note may be added.
    EXPECT_EQ(DosChangeDir(std::string("C:\\") + c.pack), kDosPathNotFound);
    EXPECT_EQ(DosCurrentDir(), "C:\\");
    DosPackAbout about;
    EXPECT_EQ(DosPackInfo(std::string("C:\\") + c.pack, &about), c.error);
    EXPECT_NE(about.problem, "");
    EXPECT_EQ(ProcessNotes().size(), notes + 1);
    EXPECT_NE(NotesSince(notes).find(c.note), std::string::npos) << NotesSince(notes);
  }
}

TEST(DosPacks, APackOfAnotherFormatThanItsNameIsReadAsWhatItIs) {
  Packs p;
  p.tree.Write("src/T.ANS", "tar art");
  ASSERT_TRUE(RunQuiet("tar -cf " + p.tree.Path("REALLY.ZIP") + " -C " + p.tree.Path("src") + " ."));
  p.Zip("REALLY.RAR", {{"Z.ANS", "zip art"}});
  const size_t notes = ProcessNotes().size();
  EXPECT_EQ(ReadDos("C:\\REALLY.ZIP\\T.ANS"), "tar art");
  EXPECT_EQ(ReadDos("C:\\REALLY.RAR\\Z.ANS"), "zip art");
  EXPECT_EQ(ProcessNotes().size(), notes + 2);
  EXPECT_NE(NotesSince(notes).find("REALLY.ZIP is tar, not the ZIP its name says"),
            std::string::npos)
      << NotesSince(notes);
}

TEST(DosPacks, TenThousandMembersAreListedWithoutReadingOne) {
  Packs p;
  std::vector<ZipMember> members;
  for (int i = 0; i < 10'000; ++i) members.push_back({"M" + std::to_string(i) + ".ANS", "m", 0});
  p.Zip("MANY.ZIP", members);
  // Taken before the first look at the pack, so the counter covers its opening as well as the
  // search through all its names.
  const uint64_t read_before = DosPackMembersRead();
  EXPECT_EQ(ListDos("C:\\MANY.ZIP\\*.ANS", 0).size(), 10'000u);
  EXPECT_EQ(DosPackMembersRead(), read_before);
  EXPECT_EQ(ReadDos("C:\\MANY.ZIP\\M9999.ANS"), "m");
}

// A link that points to itself has no file behind it, so its .ZIP name makes no pack of it, and a
// search for directories does not show it.
TEST(DosPacks, ALinkThatLoopsAndLinksInsideAPackLeadNowhere) {
  Packs p;
  p.tree.Link("LOOP.ZIP", "LOOP.ZIP");
  EXPECT_EQ(DosChangeDir("C:\\LOOP.ZIP"), kDosPathNotFound);
  EXPECT_EQ(ListDos("C:\\*.*", kAttrDirectory), (std::vector<std::string>{}));
  // A tar whose members link to themselves and out of the pack.
  p.tree.MakeDir("src");
  p.tree.Write("src/REAL.ANS", "real");
  p.tree.Link("SELF.ANS", "src/SELF.ANS");
  p.tree.Link("/etc/passwd", "src/PASSWD.ANS");
  // Followed, this link would put the directory inside itself without end. Together with SELF.ANS
  // and PASSWD.ANS it makes the three members the note counts.
  p.tree.Link(".", "src/HERE");
  ASSERT_TRUE(RunQuiet("tar -cf " + p.tree.Path("LINKS.TAR") + " -C " + p.tree.Path("src") + " ."));
  const size_t notes = ProcessNotes().size();
  EXPECT_EQ(ListDos("C:\\LINKS.TAR\\*.*", kAttrDirectory),
            (std::vector<std::string>{". 11", ".. 11", "REAL.ANS 21"}));
  EXPECT_NE(NotesSince(notes).find("LINKS.TAR: 3 members are not shown"), std::string::npos)
      << NotesSince(notes);
  // A link that is not shown cannot be reached by name either: the answer is file not found, not
  // the content of the link's target.
  EXPECT_EQ(ReadDos("C:\\LINKS.TAR\\PASSWD.ANS"), "error 2");
}

}  // namespace
