// The environment as DOS programs see it (names in upper case, PATH in DOS paths), the
// program's own name and the words of its command line.
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/short_string.h"

namespace {

struct EnvVariable {
  std::string name;  // upper case
  std::string value;
};

struct ProcessInfo {
  std::vector<EnvVariable> environment;
  std::string program_name;
  std::string program_path;
  std::vector<std::string> command_words;
};

ProcessInfo Process;

// The host search path in DOS form: each directory that lies on a drive, in order.
// Relative and empty elements (the host's working directory) and directories outside
// every drive have no DOS form and are left out.
std::string TranslateHostPath(const std::string& host_path) {
  std::string dos_path;
  for (std::string_view part : SplitList(host_path, ':')) {
    const std::string element(part);
    if (element.empty() || element[0] != '/') continue;
    const std::string dos_dir = DosPathFromHost(element);
    uint8_t attr = 0;
    if (dos_dir.empty() || DosGetAttr(dos_dir, &attr) != kDosOk || !(attr & kAttrDirectory)) {
      continue;
    }
    if (!dos_path.empty()) dos_path += ';';
    dos_path += dos_dir;
  }
  return dos_path;
}

}  // namespace

std::string DosGetEnv(std::string_view name) {
  const std::string wanted = DosUpperCase(name);
  for (const EnvVariable& variable : Process.environment) {
    if (variable.name == wanted) {
      return wanted == "PATH" ? TranslateHostPath(variable.value) : variable.value;
    }
  }
  return {};
}

void DosSetEnv(const std::string& name, const std::string& value) {
  const std::string upper = DosUpperCase(name);
  for (EnvVariable& variable : Process.environment) {
    if (variable.name == upper) {
      variable.value = value;
      return;
    }
  }
  Process.environment.push_back({upper, value});
}

void DosSetEnvFromHost(const char* const* host_environment) {
  if (host_environment == nullptr) return;
  for (int pass = 0; pass < 2; ++pass) {
    for (const char* const* item = host_environment; *item != nullptr; ++item) {
      const std::string_view text = *item;
      const size_t equals = text.find('=');
      if (equals == 0 || equals == std::string_view::npos) continue;
      const std::string name(text.substr(0, equals));
      if ((DosUpperCase(name) == name) == (pass == 1))
        DosSetEnv(name, std::string(text.substr(equals + 1)));
    }
  }
}

void DosSetProgramName(const std::string& dos_name) {
  Process.program_name = dos_name;
}
std::string DosProgramName() {
  return Process.program_name;
}

void DosSetProgramPath(const std::string& dos_path) {
  Process.program_path = dos_path;
}
std::string DosProgramPath() {
  return Process.program_path;
}

void DosSetCommandLine(const std::vector<std::string>& words) {
  Process.command_words = words;
}
const std::vector<std::string>& DosCommandWords() {
  return Process.command_words;
}

void DosResetEnvironment() {
  Process = ProcessInfo{};
}
