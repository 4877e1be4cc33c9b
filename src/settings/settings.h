// The settings file reader: one value per lookup from "VekVIEW.INI", read afresh from its
// first line each time. Values come upper-cased and without spaces, cut to the length the
// caller asks for; missing sections and keys read as empty (and as 0 for numbers).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The value of key in section of the settings file (a full DOS path), at most max_length
// characters. A file that cannot be opened or read ends the program with a one-line
// run-time error report and the DOS error number as exit code.
std::string ReadSetting(std::string_view file, std::string_view section, std::string_view key,
                        uint8_t max_length);
// TextToNumber of what ReadSetting gives for the same arguments.
int32_t ReadSettingNumber(std::string_view file, std::string_view section, std::string_view key,
                          uint8_t max_length);

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits.
// Anything else, an empty text or a value out of range gives 0.
int32_t TextToNumber(std::string_view text);
// Upper case by the country rules of code page 437; the length stays the same.
std::string CountryUpperCase(std::string_view text);
// The text without any of the characters in set.
std::string RemoveCharacters(std::string_view text, std::string_view set);

// The lookup itself, without ending the program: *error gets kDosOk, or the DOS error
// number when the file cannot be opened or a read fails (the value is empty then).
std::string LookupSetting(std::string_view file, std::string_view section, std::string_view key,
                          uint8_t max_length, int* error);
// The same for many keys of one section, the file read once: each key's value as
// LookupSetting finds it (uncut), in the order of keys.
std::vector<std::string> LookupSettings(std::string_view file, std::string_view section,
                                        const std::vector<std::string_view>& keys, int* error);
// The one-line report for a settings file that cannot be read, for example
// "Runtime error 5: cannot read C:\VEKVIEW\VEKVIEW.INI (access denied)".
std::string SettingsErrorReport(std::string_view file, int error);
