// Fuzz target for the command line: any bytes split at NUL into arguments, through the
// option parser, the translation of host paths and the DOS word splitting. A refused
// command line must say why; the words handed to the program hold no blank or control
// character.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "frontend/options.h"
#include "platform/dos/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = {"vekview"};
  std::string arg;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  args.push_back(arg);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  Options options;
  std::string error;
  if (!ParseOptions(static_cast<int>(args.size()), argv.data(), &options, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  DisplayKind kind = DisplayKind::kAuto;
  if (ChooseDisplay(options, HostDisplays{}, &kind, &error) && kind == DisplayKind::kAuto)
    std::abort();

  static bool mounted = false;
  if (!mounted) {
    if (!DosMountDrives("C=/", nullptr, &error)) std::abort();
    mounted = true;
  }
  std::vector<std::string> words;
  for (const std::string& word : options.words) {
    std::string translated;
    std::string why_not;
    if (TranslateWord(word, &translated, &why_not)) {
      SplitWords(translated, &words);
    } else if (why_not.empty()) {
      std::abort();
    }
  }
  for (const std::string& word : words) {
    if (word.empty()) std::abort();
    for (char ch : word)
      if (static_cast<unsigned char>(ch) <= ' ') std::abort();
  }
  return 0;
}
