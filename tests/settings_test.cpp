#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dos_test_tree.h"
#include "e2e_util.h"  // ReadHostFile
#include "platform/dos/dos.h"
#include "settings/settings_state.h"

namespace {

std::string Lookup(const TempTree& tree, const std::string& content, const char* section,
                   const char* key, uint8_t max_length) {
  tree.Write("VEKVIEW.INI", content);
  int error = -1;
  std::string value = LookupSetting("C:\\VEKVIEW.INI", section, key, max_length, &error);
  EXPECT_EQ(error, kDosOk);
  return value;
}

TEST(Settings, LookupsFollowTheReadersRules) {
  const std::string long_line(300, 'X');
  const struct {
    const char* what;
    std::string content;
    const char* section;
    const char* key;
    uint8_t max_length;
    std::string expected;
  } kCases[] = {
      {"blanks in header and line", "[ sound ]\r\nSoundCard = 3\r\n", "SOUND", "SOUNDCARD", 1, "3"},
      {"section asked in lower case", "[SOUND]\r\nIRQ=7\r\n", "sound", "irq", 2, "7"},
      {"comment after a header", "[SOUND] ;music\r\nRATE=22050\r\n", "SOUND", "RATE", 5, "22050"},
      {"text after the bracket", "[SOUND]xyz\r\nDMA=1\r\n", "SOUND", "DMA", 2, "1"},
      {"header without bracket", "[SOUND\r\nDMA=1\r\n", "SOUND", "DMA", 2, ""},
      {"spaces inside a value", "[SOUND]\r\nMODULEUSE = MY SONG.MOD\r\n", "SOUND", "MODULEUSE", 13,
       "MYSONG.MOD"},
      {"value cut to the length", "[SOUND]\r\nBASEADDRESS=2200\r\n", "SOUND", "BASEADDRESS", 3,
       "220"},
      {"key found inside another line", "[SOUND]\r\nMODULEUSE=PIRATES.MOD\r\nRATE=22050\r\n",
       "SOUND", "RATE", 10, "PIRATES.MO"},
      {"key in a later section", "[SOUND]\r\nIRQ=7\r\n[STARTUP]\r\nPATHDEFAULT=Current\r\n",
       "SOUND", "PATHDEFAULT", 20, "CURRENT"},
      {"key before its section", "RATE=1\r\n[SOUND]\r\nRATE=2\r\n", "SOUND", "RATE", 5, "2"},
      {"trailing ; comment", "[SOUND]\r\nRATE=22050 ;best\r\n", "SOUND", "RATE", 5, "22050"},
      {"a / cuts the value", "[STARTUP]\r\nUPLOADPATH=C:/UP\r\n", "STARTUP", "UPLOADPATH", 255,
       "C:"},
      {"comment lines skipped", "[SOUND]\r\n ; RATE=1\r\n/RATE=2\r\nRATE=3\r\n", "SOUND", "RATE", 5,
       "3"},
      {"commented header skipped", ";[SOUND]\r\nRATE=1\r\n[SOUND]\r\nRATE=2\r\n", "SOUND", "RATE",
       5, "2"},
      {"line without =", "[SOUND]\r\nSOUNDCARD\r\nSOUNDCARD=3\r\n", "SOUND", "SOUNDCARD", 1, "S"},
      {"missing section", "[SOUND]\r\nRATE=1\r\n", "STARTUP", "RATE", 5, ""},
      {"missing key", "[SOUND]\r\nRATE=1\r\n", "SOUND", "GAIN", 3, ""},
      {"empty file", "", "SOUND", "RATE", 5, ""},
      {"tabs are kept", "[SOUND]\r\nRATE=\t8\r\n", "SOUND", "RATE", 5, "\t8"},
      {"national letters upper-cased", "[SOUND]\r\nMODULEUSE=ch\x87on.mod\r\n", "SOUND",
       "MODULEUSE", 13, "CH\x80ON.MOD"},
      {"300-character line, then a key", "[SOUND]\r\n" + long_line + "\r\nRATE=1\r\n", "SOUND",
       "RATE", 5, "1"},
      {"key beyond character 255", "[SOUND]\r\n" + std::string(260, 'A') + "RATE=9\r\n", "SOUND",
       "RATE", 5, ""},
      {"line read as 255 characters", "[SOUND]\r\nRATE=" + long_line + "\r\n", "SOUND", "RATE", 255,
       std::string(250, 'X')},
      {"LF-only file is one line", "[SOUND]\nRATE=22050\n", "SOUND", "RATE", 5, ""},
      {"header of an LF-only line is found", "[SOUND]\nRATE=1\n\r\nRATE=2\r\n", "SOUND", "RATE", 5,
       "2"},
      {"no line end at all", "[SOUND]\r\nRATE=11025", "SOUND", "RATE", 5, "11025"},
      {"CR without LF", "[SOUND]\rRATE=8000\r", "SOUND", "RATE", 5, "8000"},
      {"CR CR LF is an empty line", "[SOUND]\r\r\nGAIN=5\r\n", "SOUND", "GAIN", 3, "5"},
      {"LF starting a line", "[SOUND]\r\n\nGAIN=6\r\n", "SOUND", "GAIN", 3, "6"},
      {"Ctrl-Z ends the file", "[SOUND]\r\n\x1ARATE=1\r\n", "SOUND", "RATE", 5, ""},
      {"Ctrl-Z inside a line", "[SOUND]\r\nRATE=44100\x1AJUNK\r\n", "SOUND", "RATE", 5, "44100"},
  };
  TempTree tree;
  MountTree(tree);
  for (const auto& c : kCases) {
    EXPECT_EQ(Lookup(tree, c.content, c.section, c.key, c.max_length), c.expected) << c.what;
    // Many keys read at once find each what a lookup of that key alone finds.
    const std::vector<std::string_view> keys = {c.key, "RATE", "GAIN", "SOUNDCARD", "DMA"};
    int error = -1;
    const std::vector<std::string> many = LookupSettings("C:\\VEKVIEW.INI", c.section, keys, &error);
    EXPECT_EQ(error, kDosOk);
    ASSERT_EQ(many.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string key(keys[i]);
      EXPECT_EQ(many[i].substr(0, c.max_length),
                Lookup(tree, c.content, c.section, key.c_str(), c.max_length))
          << c.what << ", " << key << " among others";
    }
  }
}

TEST(Settings, AFileThatCannotBeReadGivesItsErrorNumber) {
  TempTree tree;
  tree.MakeDir("DIR.INI");
  tree.Write("SHUT.INI", "[SOUND]\r\nRATE=1\r\n");
  chmod(tree.Path("SHUT.INI").c_str(), 0);
  MountTree(tree);
  AsOrdinaryUser user;
  const struct {
    const char* file;
    int error;
  } kCases[] = {{"C:\\MISSING.INI", kDosFileNotFound},
                {"C:\\NODIR\\VEKVIEW.INI", kDosPathNotFound},
                {"C:\\DIR.INI", kDosAccessDenied},
                {"C:\\SHUT.INI", kDosAccessDenied},
                {"Q:\\VEKVIEW.INI", kDosInvalidDrive}};
  for (const auto& c : kCases) {
    int error = kDosOk;
    EXPECT_EQ(LookupSetting(c.file, "SOUND", "RATE", 5, &error), "") << c.file;
    EXPECT_EQ(error, c.error) << c.file;
  }
  EXPECT_EQ(SettingsErrorReport("C:\\VEKVIEW\\VEKVIEW.INI", kDosAccessDenied),
            "Runtime error 5: cannot read C:\\VEKVIEW\\VEKVIEW.INI (access denied)");
  EXPECT_EQ(SettingsErrorReport("C:\\VEKVIEW.INI", kDosFileNotFound),
            "Runtime error 2: cannot read C:\\VEKVIEW.INI (file not found)");
}

TEST(Settings, TextToNumber) {
  const struct {
    const char* text;
    int32_t value;
  } kCases[] = {
      {"22050", 22050},
      {"0", 0},
      {"00012", 12},
      {"$FF", 255},
      {"$ff", 255},
      {"-5", -5},
      {"+7", 7},
      {"-$10", -16},
      {"  42", 42},
      {"42 ", 0},
      {"12A", 0},
      {"S", 0},
      {"", 0},
      {"   ", 0},
      {"$", 0},
      {"-", 0},
      {"+", 0},
      {"--5", 0},
      {"1.5", 0},
      {"0x10", 0},
      {"$G", 0},
      {"\t5", 0},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483647", -2147483647},
      {"-2147483648", 0},
      {"99999999999", 0},
      {"$7FFFFFFF", 2147483647},
      {"$FFFFFFFF", -1},
      {"$100000000", 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(TextToNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(Settings, RemoveCharactersAndCountryUpperCase) {
  EXPECT_EQ(RemoveCharacters(" a b\tc ", " "), "ab\tc");
  EXPECT_EQ(RemoveCharacters("a;b/c", ";/"), "abc");
  EXPECT_EQ(RemoveCharacters("abc", ""), "abc");
  EXPECT_EQ(CountryUpperCase("on\x81\xA4x"), "ON\x9A\xA5X");
  EXPECT_EQ(CountryUpperCase("caf\x82"), "CAF\x90");
}

}  // namespace

namespace {

// The settings file that ships in data/ is read as a DOS editor would have saved it.
TEST(Settings, TheShippedFileReadsItsKeys) {
  DosReset();
  std::string error;
  const std::string map = std::string("C=") + VEK_SOURCE_DIR + "/data";
  ASSERT_TRUE(DosMountDrives(map.c_str(), nullptr, &error)) << error;
  const struct {
    const char* section;
    const char* key;
    uint8_t max_length;
    const char* expected;
  } kCases[] = {
      // Every key at the length the program reads it with: a key's name in a comment
      // must not be taken for the key.
      {"SOUND", "SOUNDCARD", 1, "1"},
      {"SOUND", "BASEADDRESS", 3, "220"},
      {"SOUND", "IRQ", 2, "7"},
      {"SOUND", "DMA", 2, "1"},
      {"SOUND", "RATE", 5, "44100"},
      {"SOUND", "GAIN", 3, "100"},
      {"SOUND", "SURROUND", 3, "ON"},
      {"SOUND", "VIDEOMODE", 4, "PAL"},
      {"SOUND", "USEDAT", 3, "YES"},
      {"SOUND", "MODULESELECT", 6, "RANDOM"},
      {"SOUND", "MODULESELECT", 7, "RANDOM"},
      {"SOUND", "MODULEUSE", 13, ""},
      {"SOUND", "POLLMIXVIEW", 3, "NO"},
      {"SOUND", "POLLMIXVIEW", 4, "NO"},
      {"STARTUP", "PATHDEFAULT", 20, ""},
      {"STARTUP", "UPLOADPATH", 255, "UPLOAD"},
      {"SCROLLVIEW", "TOPSOUND", 4, "OFF"},
      {"SCROLLVIEW", "BOTTOMSOUND", 4, "OFF"},
      {"BEYONDDOS", "SILENCEWITHOUTAUDIODEVICE", 3, "ON"},
  };
  for (const auto& c : kCases) {
    int read_error = -1;
    EXPECT_EQ(LookupSetting("C:\\VEKVIEW.INI", c.section, c.key, c.max_length, &read_error),
              c.expected)
        << c.section << " " << c.key;
    EXPECT_EQ(read_error, kDosOk);
  }
  EXPECT_FALSE(SettingsFileLacksCr("C:\\VEKVIEW.INI"));
  // Every line ends in CR LF, as a DOS editor saves them.
  const std::string text = ReadHostFile(std::string(VEK_SOURCE_DIR) + "/data/VekVIEW.INI");
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << "a line without CR at byte " << at;
}

TEST(Settings, AFileWithoutAnyCrIsTheOneThatReadsAsOneLine) {
  TempTree tree;
  MountTree(tree);
  const struct {
    const char* content;
    bool lacks_cr;
  } kCases[] = {
      {"[SOUND]\nSOUNDCARD=8\n", true},
      {"[SOUND]\r\nSOUNDCARD=8\r\n", false},
      {"[SOUND]\nSOUNDCARD=8\r\n", false},  // one CR is enough to end the first line
      {"", false},                          // nothing to read at all
  };
  for (const auto& c : kCases) {
    tree.Write("VEKVIEW.INI", c.content);
    EXPECT_EQ(SettingsFileLacksCr("C:\\VEKVIEW.INI"), c.lacks_cr) << c.content;
    if (c.lacks_cr) {
      int error = -1;
      EXPECT_EQ(LookupSetting("C:\\VEKVIEW.INI", "SOUND", "SOUNDCARD", 1, &error), "");
    }
  }
  EXPECT_FALSE(SettingsFileLacksCr("C:\\NOPE.INI"));
}

}  // namespace
