// The settings file syntax as the reader understands it: lines end at a carriage return,
// spaces are dropped everywhere, ";" and "/" start comments, "[NAME]" starts a section,
// and a key is found by a plain substring test on the lines after its section header.
#include "settings/settings.h"

#include <cstdint>

#include "platform/dos/dos.h"
#include "settings/settings_state.h"

namespace {

constexpr size_t kMaxLineChars = 255;
constexpr uint8_t kLineFeed = 0x0A;

// Reads one line: up to the next carriage return (the rest of a line longer than 255
// characters is skipped), then the carriage return and a line feed right behind it. A line
// feed anywhere else is an ordinary character of the line.
std::string ReadLine(DosTextFile& text) {
  std::string line;
  while (!DosTextEoln(text)) {
    const uint8_t ch = DosTextGet(text);
    if (line.size() < kMaxLineChars) line.push_back(static_cast<char>(ch));
  }
  if (!DosTextEof(text)) {
    DosTextGet(text);
    if (DosTextPeek(text) == kLineFeed) DosTextGet(text);
  }
  return line;
}

bool IsComment(const std::string& line) {
  return !line.empty() && (line[0] == ';' || line[0] == '/');
}

}  // namespace

std::string CountryUpperCase(std::string_view text) {
  return DosUpperCase(text);
}

std::string RemoveCharacters(std::string_view text, std::string_view set) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (set.find(ch) == std::string_view::npos) out.push_back(ch);
  }
  return out;
}

int32_t TextToNumber(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  const bool hex = pos < text.size() && text[pos] == '$';
  if (hex) ++pos;
  if (pos == text.size()) return 0;
  uint32_t value = 0;
  for (; pos < text.size(); ++pos) {
    const char ch = text[pos];
    uint32_t digit = 0;
    if (ch >= '0' && ch <= '9') {
      digit = static_cast<uint32_t>(ch - '0');
    } else if (hex && ch >= 'A' && ch <= 'F') {
      digit = static_cast<uint32_t>(ch - 'A' + 10);
    } else if (hex && ch >= 'a' && ch <= 'f') {
      digit = static_cast<uint32_t>(ch - 'a' + 10);
    } else {
      return 0;
    }
    if (hex) {
      // Four bits per digit into 32 bits: "$FFFFFFFF" is -1, a ninth digit overflows.
      if ((value & 0xF0000000u) != 0) return 0;
      value = value << 4 | digit;
    } else {
      if (value > (0x7FFFFFFFu - digit) / 10) return 0;
      value = value * 10 + digit;
    }
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

std::vector<std::string> LookupSettings(std::string_view file, std::string_view section,
                                        const std::vector<std::string_view>& keys, int* error) {
  std::string wanted(1, '[');
  wanted.append(CountryUpperCase(section)).push_back(']');
  std::vector<std::string> values(keys.size());
  DosTextFile text;
  *error = OpenSettingsText(file, text);
  if (*error != kDosOk) return values;

  bool in_section = false;
  while (!in_section && !DosTextEof(text)) {
    std::string line = RemoveCharacters(ReadLine(text), " ");
    if (IsComment(line)) continue;
    line = CountryUpperCase(line);
    if (!line.empty() && line[0] == '[') {
      const size_t close = line.find(']');
      if (close != std::string::npos) line.resize(close + 1);
      in_section = line == wanted;
    }
  }
  // Section headers mean nothing from here on: a key is looked for in every line to the
  // end of the file, so a key standing in a later section is found as well; the first
  // line that holds it gives its value.
  std::vector<std::string> wanted_keys;
  for (std::string_view key : keys) wanted_keys.push_back(CountryUpperCase(key));
  std::vector<bool> found(keys.size(), false);
  size_t left = keys.size();
  while (in_section && left > 0 && !DosTextEof(text)) {
    std::string line = RemoveCharacters(ReadLine(text), " ");
    if (IsComment(line)) continue;
    line = CountryUpperCase(line);
    line = line.substr(0, line.find(';'));
    line = line.substr(0, line.find('/'));
    for (size_t i = 0; i < keys.size(); ++i) {
      if (found[i] || line.find(wanted_keys[i]) == std::string::npos) continue;
      const size_t equals = line.find('=');
      values[i] = equals != std::string::npos ? line.substr(equals + 1) : line;
      found[i] = true;
      --left;
    }
  }
  *error = text.error;
  DosTextClose(text);
  if (*error != kDosOk) values.assign(keys.size(), std::string{});
  return values;
}

std::string LookupSetting(std::string_view file, std::string_view section, std::string_view key,
                          uint8_t max_length, int* error) {
  return LookupSettings(file, section, {key}, error)[0].substr(0, max_length);
}

std::string SettingsErrorReport(std::string_view file, int error) {
  return "Runtime error " + std::to_string(error) + ": cannot read " + std::string(file) + " (" +
         DosErrorText(error) + ")";
}
