// What the program does beyond the DOS program it was: each extension is a key of the
// settings file's last section, [BEYONDDOS], and is off when its key is absent, so a
// settings file of the DOS program gives the DOS program's behaviour exactly. The keys are
// long and distinctive because the settings reader finds a key inside any line after its
// section's header: none holds a key of the DOS program or another of these keys.
// A command-line option overrides each for one run.
#pragma once

#include <cstdint>
#include <string>

enum class Extension {
  kIceColours,        // SAUCE iCE flag: bright backgrounds instead of blink
  kLetterSpacing,     // SAUCE letter spacing: 8 or 9 dots a cell
  kAspectRatio,       // SAUCE aspect: the window's 4:3 stretch for legacy art
  kFontNames,         // SAUCE font name shown; IBM VGA used for every name
  kUnixLineEnds,      // a file with LF line ends and no CR reads each LF as CR LF
  kSauceNotDrawn,     // the record, its comments and the Ctrl-Z before them are not art
  kSaucePanel,        // the picker's panel with the whole record
  kLongNames,         // host names in the picker instead of their 8.3 aliases
  kAudioOptional,     // no audio output on the host: silence, not the card's error
  kWidePages,         // art as wide as its SAUCE width, scrolled sideways
  kTallArt,           // art as tall as it is, not cut at 200 rows
  kWholeDirectories,  // every entry of a directory, not the first 225
  kMoreFormats,       // XBin, BIN, Artworx, iCE Draw, TundraDraw, PCBoard and Avatar
  kPacks,             // archives (ZIP, LHA, RAR, 7-Zip, tar) browsed as directories
  kCount,
};

struct ExtensionInfo {
  const char* key;     // in section BEYONDDOS
  const char* option;  // the name --extension takes
  const char* what;    // for the usage text and the settings file's comments
};

const ExtensionInfo& ExtensionAbout(Extension extension);

// Reads every extension's key from the settings file (empty, or OFF: off; ON: on) unless
// the command line set it. Without a settings file, every extension is off.
void ReadExtensionSettings();
// Whether the extension is on for this run.
bool ExtensionOn(Extension extension);
// Whether the run needs the extended adapter (more display memory than the VGA's 32 KB,
// rows of any width): for wide or tall art, or the other formats.
bool ExtensionsWantExtendedAdapter();

// Art played as it arrived over a modem: the speed in bits per second (ten bits a byte, as
// 8N1 lines sent them) for a file, 0 for at once. An ANSImation (SAUCE file type 2) plays
// at MODEMSPEEDFORANIMATIONS, every other file at MODEMSPEEDFORALLFILES; either key left out
// or OFF is at once. --baud sets the speed of every file for one run.
inline constexpr int32_t kModemSpeeds_bps[] = {300,   1200,  2400,  4800,  9600,  14400,
                                                19200, 28800, 33600, 38400, 57600, 115200};
int32_t ModemSpeed_bps(bool animation);
// --baud=N or --baud=off: false with the list for a speed not on it.
bool SetModemSpeedFromCommandLine(const std::string& value, std::string* error);
// The list of speeds, for messages: "300, 1200, ..., 115200".
std::string ModemSpeedList();

// --extension NAME=on|off, and --dos (every extension off): the command line's choice for
// one run, before the settings are read. False with the reason for an unknown name or
// value.
bool SetExtensionFromCommandLine(const std::string& assignment, std::string* error);
void SetEveryExtensionFromCommandLine(bool on);
// Every extension back to off and no command-line choice (tests).
void ResetExtensions();
