// The settings file's BEYONDDOS section: each extension's key is found only after the
// section's header and only where no key of the DOS program could find it by mistake, and
// the command line overrides it for one run.
#include "settings/extensions.h"

#include <gtest/gtest.h>

#include <string>

#include "dos_test_tree.h"
#include "e2e_util.h"

namespace {

// Every key the DOS program reads. The reader finds a key inside any line after its
// section's header, so an extension's key holding one of these would answer that lookup
// in a file that lacks the DOS key.
constexpr const char* kDosKeys[] = {"SOUNDCARD",   "BASEADDRESS",  "IRQ",       "DMA",
                                    "RATE",        "GAIN",         "SURROUND",  "VIDEOMODE",
                                    "USEDAT",      "MODULESELECT", "MODULEUSE", "POLLMIXVIEW",
                                    "PATHDEFAULT", "UPLOADPATH",   "TOPSOUND",  "BOTTOMSOUND"};

TEST(Extensions, KeysHoldNoKeyOfTheDosProgramNorOfAnotherExtension) {
  for (int i = 0; i < static_cast<int>(Extension::kCount); ++i) {
    const std::string key = ExtensionAbout(static_cast<Extension>(i)).key;
    SCOPED_TRACE(key);
    for (const char* dos_key : kDosKeys) EXPECT_EQ(key.find(dos_key), std::string::npos) << dos_key;
    for (int j = 0; j < static_cast<int>(Extension::kCount); ++j) {
      const std::string other = ExtensionAbout(static_cast<Extension>(j)).key;
      if (j != i) EXPECT_EQ(key.find(other), std::string::npos) << other;
    }
  }
}

TEST(Extensions, OnOnlyByItsKeyInTheSectionOrByTheCommandLine) {
  constexpr const char* kDosFile = "[SOUND]\r\nSOUNDCARD=1\r\n[STARTUP]\r\nPATHDEFAULT=UPLOAD\r\n";
  struct {
    const char* what;
    std::string settings;      // empty: no settings file
    const char* command_line;  // an --extension assignment, "dos" for --dos, or null
    bool on;
  } kCases[] = {
      {"the DOS program's file", kDosFile, nullptr, false},
      // Without the section nothing reads as the key, even a path that spells it out.
      {"a path holding the key, no section",
       std::string(kDosFile) + "UPLOADPATH=C:\\SILENCEWITHOUTAUDIODEVICE=ON\r\n", nullptr, false},
      {"the key before the section's header",
       "[SOUND]\r\nSILENCEWITHOUTAUDIODEVICE=ON\r\n[BEYONDDOS]\r\n", nullptr, false},
      {"the key as a comment", "[BEYONDDOS]\r\n;SILENCEWITHOUTAUDIODEVICE=ON\r\n", nullptr, false},
      {"on", std::string(kDosFile) + "[BEYONDDOS]\r\nSilenceWithoutAudioDevice = on\r\n", nullptr,
       true},
      {"off", "[BEYONDDOS]\r\nSILENCEWITHOUTAUDIODEVICE=OFF\r\n", nullptr, false},
      {"only ON counts", "[BEYONDDOS]\r\nSILENCEWITHOUTAUDIODEVICE=YES\r\n", nullptr, false},
      {"no settings file", "", nullptr, false},
      {"named on the command line", kDosFile, "silence-without-audio", true},
      {"by its key on the command line", kDosFile, "SILENCEWITHOUTAUDIODEVICE=on", true},
      {"turned off for the run", "[BEYONDDOS]\r\nSILENCEWITHOUTAUDIODEVICE=ON\r\n",
       "silence-without-audio=off", false},
      {"--dos", "[BEYONDDOS]\r\nSILENCEWITHOUTAUDIODEVICE=ON\r\n", "dos", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    tree.Write("VekVIEW.EXB", "");
    if (!c.settings.empty()) tree.Write("VekVIEW.INI", c.settings);
    MountTree(tree);
    ResetExtensions();
    if (c.command_line != nullptr && std::string(c.command_line) == "dos") {
      SetEveryExtensionFromCommandLine(false);
    } else if (c.command_line != nullptr) {
      std::string error;
      ASSERT_TRUE(SetExtensionFromCommandLine(c.command_line, &error)) << error;
    }
    ReadExtensionSettings();
    EXPECT_EQ(ExtensionOn(Extension::kAudioOptional), c.on);
  }
  ResetExtensions();
}

}  // namespace
