// The lookups the program makes. A settings file that is there but cannot be read leaves
// the program no sound way on: it reports the error on the console and ends with the DOS
// error number as exit code, as a run-time error would.
#include "platform/console.h"
#include "platform/dos/dos.h"
#include "platform/process.h"
#include "settings/settings.h"

std::string ReadSetting(std::string_view file, std::string_view section, std::string_view key,
                        uint8_t max_length) {
  int error = kDosOk;
  std::string value = LookupSetting(file, section, key, max_length, &error);
  if (error != kDosOk) {
    ConWriteLn(SettingsErrorReport(file, error));
    EndProcessOnError(error);
  }
  return value;
}

int32_t ReadSettingNumber(std::string_view file, std::string_view section, std::string_view key,
                          uint8_t max_length) {
  return TextToNumber(ReadSetting(file, section, key, max_length));
}
