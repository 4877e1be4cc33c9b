#include "settings/extensions.h"

#include <cstddef>

#include "platform/dos/dos.h"
#include "settings/settings.h"
#include "settings/settings_state.h"

namespace {

constexpr char kSection[] = "BEYONDDOS";

constexpr ExtensionInfo kExtensions[] = {
    {"SAUCEICECOLOURS", "ice-colours", "bright backgrounds where SAUCE sets the iCE flag"},
    {"SAUCELETTERSPACING", "letter-spacing", "8- or 9-dot cells as SAUCE asks"},
    {"SAUCEASPECTRATIO", "aspect-ratio", "the 4:3 stretch of legacy art as SAUCE asks"},
    {"SAUCEFONTNAMES", "font-names", "the font SAUCE names, told in the panel"},
    {"UNIXLINEENDINGS", "unix-line-ends", "LF-only files read as if each LF were CR LF"},
    {"SAUCERECORDNOTDRAWN", "sauce-not-drawn", "a SAUCE record is never drawn as art"},
    {"SAUCEDETAILSPANEL", "sauce-panel", "the picker's panel with the whole SAUCE record"},
    {"LONGHOSTFILENAMES", "long-names", "host file names in the picker, not 8.3 aliases"},
    {"SILENCEWITHOUTAUDIODEVICE", "silence-without-audio",
     "no audio output on the host: silence and one line, not the card's error"},
    {"WIDEPAGEFROMSAUCE", "wide-pages", "art as wide as its SAUCE record says, scrolled sideways"},
    {"WHOLELENGTHOFTALLART", "tall-art", "art as tall as it is, not cut at 200 rows"},
    {"EVERYDIRECTORYENTRY", "whole-directories", "every entry of a directory, not 225"},
    {"MOREARTFORMATS", "more-formats",
     "XBin, BIN, Artworx, iCE Draw, TundraDraw, PCBoard and Avatar files"},
    {"ARCHIVEPACKSASFOLDERS", "packs",
     "archives (ZIP, LHA, RAR, 7-Zip, tar) browsed and viewed as directories"},
};
static_assert(std::size(kExtensions) == static_cast<size_t>(Extension::kCount));

constexpr size_t kCount = static_cast<size_t>(Extension::kCount);

// Per extension: on, and whether the command line decided it.
bool on[kCount] = {};
bool from_command_line[kCount] = {};

bool ParseSwitch(const std::string& value, bool* result) {
  const std::string v = CountryUpperCase(value);
  if (v == "ON" || v == "YES" || v == "1") {
    *result = true;
    return true;
  }
  if (v == "OFF" || v == "NO" || v == "0") {
    *result = false;
    return true;
  }
  return false;
}

}  // namespace

const ExtensionInfo& ExtensionAbout(Extension extension) {
  return kExtensions[static_cast<size_t>(extension)];
}

// The modem speeds: from the settings, unless the command line gave one for every file.
int32_t speed_all_bps = 0;
int32_t speed_animations_bps = 0;
bool speed_from_command_line = false;

bool ListedSpeed(int32_t bps) {
  for (int32_t listed : kModemSpeeds_bps)
    if (bps == listed) return true;
  return false;
}

int32_t SpeedOf(const std::string& value) {
  const int32_t bps = TextToNumber(value.substr(0, 6));
  return ListedSpeed(bps) ? bps : 0;
}

void ReadExtensionSettings() {
  // The section is read once for all its keys: the modem speeds, then every switch.
  std::vector<std::string_view> keys = {"MODEMSPEEDFORALLFILES", "MODEMSPEEDFORANIMATIONS"};
  for (size_t i = 0; i < kCount; ++i) keys.push_back(kExtensions[i].key);
  int error = kDosOk;
  std::vector<std::string> values(keys.size());
  if (LocateProgramDir()) values = LookupSettings(SettingsFile(), kSection, keys, &error);
  if (error != kDosOk) values.assign(keys.size(), std::string{});
  if (!speed_from_command_line) {
    speed_all_bps = SpeedOf(values[0]);
    speed_animations_bps = SpeedOf(values[1]);
  }
  for (size_t i = 0; i < kCount; ++i) {
    if (from_command_line[i]) continue;
    on[i] = values[i + 2].substr(0, 3) == "ON";
  }
}

int32_t ModemSpeed_bps(bool animation) {
  if (animation && speed_animations_bps != 0 && !speed_from_command_line) return speed_animations_bps;
  return speed_all_bps;
}

std::string ModemSpeedList() {
  std::string list;
  for (int32_t bps : kModemSpeeds_bps) list += (list.empty() ? "" : ", ") + std::to_string(bps);
  return list;
}

bool SetModemSpeedFromCommandLine(const std::string& value, std::string* error) {
  speed_from_command_line = true;
  if (CountryUpperCase(value) == "OFF") {
    speed_all_bps = speed_animations_bps = 0;
    return true;
  }
  const int32_t bps = TextToNumber(value);
  if (value.empty() || !ListedSpeed(bps)) {
    *error = "baud rate '" + value + "' is none of " + ModemSpeedList() + " (or off)";
    return false;
  }
  speed_all_bps = speed_animations_bps = bps;
  return true;
}

bool ExtensionOn(Extension extension) {
  return on[static_cast<size_t>(extension)];
}

bool ExtensionsWantExtendedAdapter() {
  return ExtensionOn(Extension::kWidePages) || ExtensionOn(Extension::kTallArt) ||
         ExtensionOn(Extension::kMoreFormats);
}

bool SetExtensionFromCommandLine(const std::string& assignment, std::string* error) {
  const size_t equals = assignment.find('=');
  const std::string name = assignment.substr(0, equals);
  bool value = true;
  if (equals != std::string::npos && !ParseSwitch(assignment.substr(equals + 1), &value)) {
    *error = "extension '" + assignment + "' must be NAME=on or NAME=off";
    return false;
  }
  for (size_t i = 0; i < kCount; ++i) {
    if (name == kExtensions[i].option || CountryUpperCase(name) == kExtensions[i].key) {
      on[i] = value;
      from_command_line[i] = true;
      return true;
    }
  }
  std::string names;
  for (const ExtensionInfo& info : kExtensions)
    names += std::string(names.empty() ? "" : ", ") + info.option;
  *error = "unknown extension '" + name + "' (" + names + ")";
  return false;
}

void SetEveryExtensionFromCommandLine(bool value) {
  for (size_t i = 0; i < kCount; ++i) {
    on[i] = value;
    from_command_line[i] = true;
  }
  // The DOS program shows every file at once.
  if (!value) {
    speed_all_bps = speed_animations_bps = 0;
    speed_from_command_line = true;
  }
}

void ResetExtensions() {
  for (size_t i = 0; i < kCount; ++i) on[i] = from_command_line[i] = false;
  speed_all_bps = speed_animations_bps = 0;
  speed_from_command_line = false;
}
