// The layers of src/layers.txt, checked from the sources: every quoted include names a
// header of the file's own layer or of a layer it may use, and the host facilities that
// belong to one place (termios, SDL video, SDL audio, loading SDL) appear nowhere else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

namespace fs = std::filesystem;

// folder -> the folders it may include (its own among them)
using LayerTable = std::map<std::string, std::set<std::string>>;

LayerTable ReadLayerTable(const std::string& text) {
  LayerTable table;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string folder, library, used;
    if (!(fields >> folder >> library)) continue;
    std::set<std::string>& allowed = table[folder];
    allowed.insert(folder);
    while (fields >> used) allowed.insert(used);
  }
  return table;
}

// A host facility and the one place that may use it.
struct Facility {
  const char* what;
  const char* pattern;         // found anywhere in a source
  const char* allowed_prefix;  // path below src/ that may use it
  const char* allowed_also;    // a second such path, or ""
};

const Facility kFacilities[] = {
    {"termios", R"(<termios\.h>|\btc[gs]etattr\b|\bcfmakeraw\b)", "frontend/terminal/", ""},
    {"SDL video",
     R"(SDL_video\.h|SDL_render\.h|\bSDL_CreateWindow\b|\bSDL_CreateRenderer\b|\bSDL_INIT_VIDEO\b)",
     "frontend/window/", ""},
    {"SDL audio", R"(SDL_audio\.h|\bSDL_OpenAudioDevice\b|\bSDL_OpenAudio\b|\bSDL_INIT_AUDIO\b)",
     "platform/audio/", ""},
    {"SDL", R"(#\s*include\s*[<"](SDL2/)?SDL)", "frontend/window/", "platform/audio/"},
    // The adapter's registers and its display memory live in the platform; above it the
    // program reaches them through the ports and the stores of the text page, and every
    // picture reads them through the one cell view.
    {"the adapter's registers (Vga.)", R"(\bVga\.)", "platform/", "frontend/cell_view.cpp"},
    {"display memory reads (TextPage[...])", R"(\bTextPage\s*(\[|\+))", "platform/",
     "frontend/cell_view.cpp"},
    // One loader for SDL, which the window and the sound device share.
    {"loading SDL", R"("libSDL2)", "platform/sdl_library.cpp", ""},
};

bool StartsWith(const std::string& s, const std::string& prefix) {
  return !prefix.empty() && s.compare(0, prefix.size(), prefix) == 0;
}

// What is wrong with one source, given by its path below src/ and its text.
std::vector<std::string> LayerViolations(const LayerTable& table, const std::string& path,
                                         const std::string& text) {
  std::vector<std::string> found;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  auto layer = table.find(folder);
  if (layer == table.end()) {
    found.push_back(path + ": its folder " + folder + " is not in src/layers.txt");
    return found;
  }
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (!std::regex_search(line, match, kInclude)) continue;
    const std::string header = match[1];
    const size_t header_slash = header.rfind('/');
    if (header_slash == std::string::npos) continue;  // beside the file itself
    const std::string header_folder = header.substr(0, header_slash);
    if (layer->second.count(header_folder) == 0)
      found.push_back(path + ": includes " + header + ", but " + folder + " may not use " +
                      header_folder);
  }
  static const std::vector<std::regex> kPatterns = [] {
    std::vector<std::regex> patterns;
    for (const Facility& facility : kFacilities) patterns.emplace_back(facility.pattern);
    return patterns;
  }();
  for (size_t i = 0; i < std::size(kFacilities); ++i) {
    const Facility& facility = kFacilities[i];
    if (StartsWith(path, facility.allowed_prefix) || StartsWith(path, facility.allowed_also))
      continue;
    if (std::regex_search(text, kPatterns[i]))
      found.push_back(path + ": uses " + facility.what + ", which belongs to " +
                      facility.allowed_prefix);
  }
  return found;
}

TEST(Layering, EverySourceKeepsToTheLayerTable) {
  const fs::path src = fs::path(VEK_SOURCE_DIR) / "src";
  const LayerTable table = ReadLayerTable(ReadHostFile((src / "layers.txt").string()));
  ASSERT_GE(table.size(), 9u);
  int sources = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    ++sources;
    const std::string path = fs::relative(entry.path(), src).generic_string();
    for (const std::string& violation :
         LayerViolations(table, path, ReadHostFile(entry.path().string())))
      ADD_FAILURE() << violation;
  }
  EXPECT_GT(sources, 50);
}

TEST(Layering, TheCheckFindsWhatIsForbidden) {
  const LayerTable table = ReadLayerTable(
      "platform vek_platform platform/audio\n"
      "platform/dos vek_platform platform\n"
      "platform/audio vek_platform platform\n"
      "screen vek_screen platform\n"
      "browser vek_browser screen platform\n"
      "frontend vek_frontend platform\n"
      "frontend/window vek_window frontend platform\n"
      "export vek_export frontend platform\n"
      "frontend/terminal vek_terminal platform\n");
  struct {
    const char* path;
    const char* text;
    size_t violations;
  } kCases[] = {
      {"browser/viewer.cpp", "#include \"screen/ansi.h\"\n#include \"platform/vga.h\"\n", 0},
      {"browser/viewer.cpp", "#include \"browser/scroll.h\"\n#include \"local.h\"\n", 0},
      {"screen/ansi.cpp", "#include \"browser/viewer.h\"\n", 1},
      {"platform/clock.cpp", "  #  include \"screen/ansi.h\"\n", 1},
      {"shell/main.cpp", "", 1},  // a folder the table does not know
      {"frontend/terminal/host.cpp", "#include <termios.h>\n", 0},
      {"platform/keyboard.cpp", "#include <termios.h>\n", 1},
      {"platform/audio/device.cpp", "#include <SDL2/SDL.h>\nSDL_OpenAudioDevice(0);\n", 0},
      {"platform/audio.cpp", "#include <SDL2/SDL.h>\n", 1},  // beside the folder, not in it
      {"platform/speaker.cpp", "#include \"platform/audio/audio.h\"\n", 0},
      {"platform/dos/files.cpp", "#include \"platform/text_page.h\"\n", 0},
      {"platform/dos/files.cpp", "#include \"platform/audio/audio.h\"\n", 1},
      {"platform/console.cpp", "#include \"platform/dos/dos.h\"\n", 1},
      {"screen/ansi.cpp", "#include \"platform/dos/dos.h\"\n", 1},
      {"browser/viewer.cpp", "#include \"platform/audio/audio.h\"\n", 1},
      {"platform/keyboard.cpp", "#include <SDL2/SDL.h>\nSDL_OpenAudioDevice(0);\n", 2},
      {"browser/viewer.cpp", "#include <SDL.h>\n", 1},
      {"frontend/terminal/host.cpp", "SDL_CreateWindow(\"x\");\n", 1},
      {"frontend/window/window.cpp", "int w = Vga.crtc[1];\n", 1},
      {"frontend/cell_view.cpp", "v.columns = Vga.crtc[1] + 1;\n", 0},
      {"browser/scroll.cpp", "PortOut(kPortCrtcIndex, kCrtcOffset);\n", 0},
      {"export/page_picture.cpp", "const uint8_t* row = TextPage + offset;\n", 1},
      {"frontend/window/sdl.cpp", "dlopen(\"libSDL2-2.0.so.0\", RTLD_NOW);\n", 1},
      {"platform/sdl_library.cpp", "dlopen(\"libSDL2-2.0.so.0\", RTLD_NOW);\n", 0},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(LayerViolations(table, c.path, c.text).size(), c.violations) << c.path << "\n"
                                                                           << c.text;
}

}  // namespace
