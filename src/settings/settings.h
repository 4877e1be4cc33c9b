// The settings file reader: one value per lookup, upper case, spaces removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::string ReadSetting(std::string_view file, std::string_view section, std::string_view key,
                        uint8_t max_length);
int32_t ReadSettingNumber(std::string_view file, std::string_view section, std::string_view key,
                          uint8_t max_length);
int32_t TextToNumber(std::string_view text);
std::string CountryUpperCase(std::string_view text);
std::string RemoveCharacters(std::string_view text, std::string_view set);
