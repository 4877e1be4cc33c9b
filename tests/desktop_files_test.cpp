// The files that fit vekview into a Linux desktop and shell: the desktop entry, the MIME
// types and the thumbnailer agree with each other and with the shared MIME database, and
// the bash completion offers what the program takes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

const std::string kLinux = std::string(VEK_SOURCE_DIR) + "/data/linux/";
const std::string kFreedesktop = "/usr/share/mime/packages/freedesktop.org.xml";

// The value of a key of a desktop-entry style file.
std::string EntryValue(const std::string& file, const std::string& key) {
  std::istringstream in(ReadHostFile(file));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return {};
}

std::set<std::string> Split(const std::string& list, char separator) {
  std::set<std::string> items;
  std::istringstream in(list);
  std::string item;
  while (std::getline(in, item, separator))
    if (!item.empty()) items.insert(item);
  return items;
}

// Standard output of a shell command, and its exit code.
std::string Shell(const std::string& command, int* exit_code) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST(DesktopFiles, TheEntryAndTheThumbnailerKnowTheSameArtTypesAsTheMimeDatabase) {
  const std::set<std::string> opened = Split(EntryValue(kLinux + "vekview.desktop", "MimeType"), ';');
  const std::set<std::string> thumbnailed =
      Split(EntryValue(kLinux + "vekview.thumbnailer", "MimeType"), ';');
  EXPECT_EQ(opened, thumbnailed);
  EXPECT_EQ(opened.size(), 4u);
  // Built the way the shared-mime-info package builds it, from its own types and ours.
  ASSERT_TRUE(std::filesystem::exists(kFreedesktop)) << "shared-mime-info is installed for the tests";
  TempTree mime;
  mime.MakeDir("packages");
  std::filesystem::copy(kFreedesktop, mime.Path("packages/"));
  std::filesystem::copy(kLinux + "vekview-mime.xml", mime.Path("packages/vekview.xml"));
  int exit_code = -1;
  Shell("update-mime-database " + mime.root() + " 2>&1", &exit_code);
  ASSERT_EQ(exit_code, 0);
  const std::set<std::string> types = Split(ReadHostFile(mime.Path("types")), '\n');
  for (const std::string& type : opened) EXPECT_EQ(types.count(type), 1u) << type;
  const std::string globs = ReadHostFile(mime.Path("globs2"));
  for (const char* glob : {":text/x-ansi:*.ans\n", ":text/x-nfo:*.nfo\n", ":text/x-diz:*.diz\n",
                           ":text/x-vek:*.vek\n"})
    EXPECT_NE(globs.find(glob), std::string::npos) << glob;
  // Ours add only what the database does not name.
  const std::string freedesktop = ReadHostFile(kFreedesktop);
  for (const std::string& type : Split(ReadHostFile(kLinux + "vekview-mime.xml"), '"'))
    if (type.rfind("text/x-", 0) == 0 && type != "text/plain")
      EXPECT_EQ(freedesktop.find("type=\"" + type + "\""), std::string::npos) << type;
}

TEST(DesktopFiles, TheEntryOpensTheFileInTheWindowAndIsValid) {
  const std::string exec = EntryValue(kLinux + "vekview.desktop", "Exec");
  EXPECT_EQ(exec, "vekview --display=window %f");
  int exit_code = -1;
  const std::string said =
      Shell("desktop-file-validate " + kLinux + "vekview.desktop 2>&1", &exit_code);
  EXPECT_EQ(exit_code, 0) << said;
  EXPECT_EQ(said, "");
}

// What the completion offers for the words typed so far (the last one being completed).
std::vector<std::string> Complete(const std::vector<std::string>& words) {
  std::string script = "source '" + kLinux + "vekview.bash'; COMP_WORDS=('" VEK_BINARY "'";
  for (const std::string& word : words) script += " '" + word + "'";
  script += "); COMP_CWORD=" + std::to_string(words.size()) +
            "; _vekview; printf '%s\\n' \"${COMPREPLY[@]}\"";
  TempTree dir;
  dir.Write("script.sh", script);
  int exit_code = -1;
  const std::string out = Shell("bash " + dir.Path("script.sh") + " 2>/dev/null", &exit_code);
  std::vector<std::string> offered;
  for (const std::string& line : Split(out, '\n')) offered.push_back(line);
  return offered;
}

TEST(ShellCompletion, OffersTheOptionsTheirValuesAndFiles) {
  using Words = std::vector<std::string>;
  // One option: it comes with its "=" when it takes a value.
  EXPECT_EQ(Complete({"--disp"}), Words{"--display="});
  EXPECT_EQ(Complete({"--init"}), Words{"--init-settings"});
  EXPECT_EQ(Complete({"--thumb"}), Words{"--thumbnail="});
  // bash splits --name=value into --name, = and the value.
  EXPECT_EQ(Complete({"--display", "="}), (Words{"auto", "headless", "terminal", "window"}));
  EXPECT_EQ(Complete({"--display", "=", "w"}), Words{"window"});
  EXPECT_EQ(Complete({"--graphics", "k"}), Words{"kitty"});
  EXPECT_EQ(Complete({"--export-format", "="}), (Words{"ans", "html", "png", "txt", "utf8"}));
  EXPECT_EQ(Complete({"--ca"}), Words{"--cat"});
  TempTree art;
  art.Write("TOWER.ANS", "x");
  art.Write("TALL.NFO", "x");
  EXPECT_EQ(Complete({art.Path("TO")}), Words{art.Path("TOWER.ANS")});
  EXPECT_EQ(Complete({"--export", "=", art.Path("TA")}), Words{art.Path("TALL.NFO")});

  // Every option the help lists, and every value offered is one the program takes.
  const Words all = Complete({"--"});
  for (const char* option : {"--display", "--export", "--export-format", "--thumbnail", "--jobs",
                             "--scale", "--init-settings", "--cat", "--help"})
    EXPECT_NE(std::find(all.begin(), all.end(), option), all.end()) << option;
  for (const char* option : {"--display", "--colors", "--graphics", "--clock", "--cell-width",
                             "--export-format", "--sound", "--thumbnail", "--scale", "--jobs"}) {
    const Words values = Complete({option, "="});
    EXPECT_FALSE(values.empty()) << option;
    for (const std::string& value : values) {
      RunSetup setup;
      setup.automation = false;
      setup.args = {std::string(option) + "=" + value, "--help"};
      EXPECT_EQ(RunVekview(setup).exit_code, 0) << option << "=" << value;
    }
  }
}

}  // namespace
