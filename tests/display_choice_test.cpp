// The front end a command line asks for, on hosts with and without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/options.h"

namespace {

constexpr DisplayKind kRefused = DisplayKind::kAuto;  // ChooseDisplay never answers auto

DisplayKind Choose(std::vector<std::string> args, HostDisplays host) {
  args.insert(args.begin(), "vekview");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  Options options;
  std::string error;
  EXPECT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &error)) << error;
  DisplayKind kind = kRefused;
  if (!ChooseDisplay(options, host, &kind, &error)) {
    EXPECT_FALSE(error.empty());
    return kRefused;
  }
  return kind;
}

TEST(DisplayChoice, FromOptionsAndHost) {
  const HostDisplays kNoServer = {false};
  const HostDisplays kServer = {true};
  struct {
    std::vector<std::string> args;
    HostDisplays host;
    DisplayKind expected;
  } kCases[] = {
      {{}, kNoServer, DisplayKind::kTerminal},
      {{}, kServer, DisplayKind::kWindow},
      {{"--keys=Esc"}, kServer, DisplayKind::kHeadless},
      {{"--dump=x.json"}, kNoServer, DisplayKind::kHeadless},
      {{"--video-mode=7"}, kNoServer, DisplayKind::kHeadless},
      {{"--display=terminal"}, kServer, DisplayKind::kTerminal},
      {{"--display=headless"}, kServer, DisplayKind::kHeadless},
      {{"--display=window"}, kNoServer, DisplayKind::kWindow},
      {{"--display=terminal", "--keys=Esc"}, kNoServer, kRefused},
      {{"--display=terminal", "--clock=virtual"}, kNoServer, kRefused},
      {{"--display=terminal", "--clock=real"}, kNoServer, DisplayKind::kTerminal},
      {{"--clock=virtual"}, kNoServer, kRefused},
      {{"--display=headless", "--clock=real"}, kNoServer, DisplayKind::kHeadless},
      // The dump is written by every front end; alone it still means headless.
      {{"--dump=x.png"}, kServer, DisplayKind::kHeadless},
      {{"--display=window", "--dump=x.png"}, kNoServer, DisplayKind::kWindow},
      {{"--display=terminal", "--dump=x.json"}, kNoServer, DisplayKind::kTerminal},
      {{"--display=window", "--keys=Esc"}, kServer, kRefused},
      // Scale and aspect belong to the window.
      {{"--scale=2", "--aspect"}, kServer, DisplayKind::kWindow},
      {{"--scale=2"}, kNoServer, kRefused},
      {{"--display=terminal", "--aspect"}, kServer, kRefused},
      {{"--display=window", "--cell-width=8"}, kServer, DisplayKind::kWindow},
      {{"--display=window", "--clock=virtual"}, kServer, kRefused},
      // The graphics belong to the terminal, which they choose when no display is named.
      {{"--graphics=kitty"}, kServer, DisplayKind::kTerminal},
      {{"--display=terminal", "--graphics=cells"}, kServer, DisplayKind::kTerminal},
      {{"--display=window", "--graphics=sixel"}, kServer, kRefused},
      {{"--display=headless", "--graphics=auto"}, kNoServer, kRefused},
      {{"--keys=Esc", "--graphics=kitty"}, kNoServer, kRefused},
      // The export's own options mean nothing to a screen.
      {{"--thumbnail=128"}, kServer, kRefused},
      {{"--display=headless", "--jobs=2"}, kNoServer, kRefused},
      {{"--export-format=png"}, kNoServer, kRefused},
  };
  for (const auto& c : kCases) {
    std::string what;
    for (const std::string& arg : c.args) what += arg + " ";
    EXPECT_EQ(Choose(c.args, c.host), c.expected)
        << what << "server " << c.host.display_server;
  }
}

TEST(DisplayChoice, WindowAndPictureOptionsAreParsed) {
  std::vector<std::string> args = {"vekview",        "--scale=3",      "--aspect",
                                   "--cell-width=8", "--dump=end.png", "art.ans"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  Options options;
  std::string error;
  ASSERT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &error)) << error;
  EXPECT_EQ(options.scale, 3);
  EXPECT_TRUE(options.aspect_4_3);
  EXPECT_EQ(options.cell_width_px, 8);
  EXPECT_EQ(options.dump, "end.png");
  EXPECT_EQ(options.words, std::vector<std::string>{"art.ans"});
}

TEST(DisplayChoice, ExportTakesOneFileAndNoScreenOptions) {
  struct {
    std::vector<std::string> args;
    bool accepted;
  } kCases[] = {
      {{"--export=a.png", "art.ans"}, true},
      {{"--export=a.png", "--cell-width=8", "art.ans"}, true},
      {{"--export=a.png"}, false},
      {{"--export=a.png", "one.ans", "two.ans"}, false},
      {{"--export=a.png", "--display=headless", "art.ans"}, false},
      {{"--export=a.png", "--keys=Esc", "art.ans"}, false},
      {{"--export=a.png", "--dump=b.png", "art.ans"}, false},
      {{"--export=a.png", "--frames=f.jsonl", "art.ans"}, false},
      // Exports are enlarged by whole numbers; the 4:3 stretch is the window's.
      {{"--export=a.png", "--scale=2", "art.ans"}, true},
      {{"--export=a.png", "--aspect", "art.ans"}, false},
      {{"--export=a.png", "--graphics=cells", "art.ans"}, false},
      {{"--export=a.png", "--init-settings", "art.ans"}, false},
      {{"--export=a.bmp", "art.ans"}, false},
      {{"--export-format=png", "--export=a.png", "art.ans"}, true},
      // The page as text: the format by the end of the name (in any case), which an
      // --export-format must agree with; colours by option for the UTF-8 form alone, and
      // no pixels to scale.
      {{"--export=a.utf8.ans", "art.ans"}, true},
      {{"--export=A.ANS", "art.ans"}, true},
      {{"--export=a.txt", "art.ans"}, true},
      {{"--export=a.html", "--cell-width=8", "art.ans"}, true},
      {{"--export=a.utf8.ans", "--colors=256", "art.ans"}, true},
      {{"--export=a.html", "--colors=256", "art.ans"}, false},
      {{"--export=a.txt", "--export-format=html", "art.ans"}, false},
      {{"--export=a.txt", "--export-format=txt", "art.ans"}, true},
      {{"--export=a.txt", "--scale=2", "art.ans"}, false},
      {{"--export=out/", "--export-format=utf8", "--colors=16", "one.ans"}, true},
      {{"--export=out/", "--export-format=txt", "--thumbnail=128", "one.ans"}, false},
      // --cat: art files and their colours, nothing of a screen or a file.
      {{"--cat", "one.ans", "two.ans"}, true},
      {{"--cat", "--colors=16", "one.ans"}, true},
      {{"--cat", "--extension=ice-colours=off", "one.ans"}, true},
      {{"--cat"}, false},
      {{"--cat", "--export=a.txt", "one.ans"}, false},
      {{"--cat", "--display=terminal", "one.ans"}, false},
      {{"--cat", "--scale=2", "one.ans"}, false},
      {{"--cat", "--jobs=2", "one.ans"}, false},
      // A directory (a name ending in /) takes any number of files, on worker processes.
      {{"--export=out/", "one.ans", "two.ans", "three.asc"}, true},
      {{"--export=out/", "--jobs=4", "--thumbnail=128", "one.ans"}, true},
      {{"--export=out/"}, false},
      {{"--export=out", "one.ans"}, false},
      {{"--export=a.png", "--jobs=4", "art.ans"}, false},
      // A thumbnail has the size it is asked for.
      {{"--export=a.png", "--thumbnail=256", "art.ans"}, true},
      {{"--export=a.png", "--thumbnail=256", "--scale=2", "art.ans"}, false},
  };
  for (auto& c : kCases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "vekview");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &error));
    std::string what;
    for (const std::string& arg : c.args) what += arg + " ";
    EXPECT_EQ(CheckExportOptions(options, &error), c.accepted) << what;
    if (!c.accepted) EXPECT_FALSE(error.empty());
  }
}

TEST(DisplayChoice, ExportValuesAreParsedOrRefused) {
  struct {
    const char* arg;
    bool accepted;
  } kCases[] = {
      {"--thumbnail=128", true}, {"--thumbnail=4096", true}, {"--thumbnail=0", false},
      {"--thumbnail=12x", false}, {"--jobs=1", true},        {"--jobs=0", false},
      {"--jobs=-3", false},      {"--export-format=png", true}, {"--export-format=gif", false},
      {"--export=", false},
  };
  for (const auto& c : kCases) {
    std::string arg = c.arg;
    char program[] = "vekview";
    char* argv[] = {program, arg.data()};
    Options options;
    std::string error;
    EXPECT_EQ(ParseOptions(2, argv, &options, &error), c.accepted) << c.arg;
    if (!c.accepted) EXPECT_FALSE(error.empty()) << c.arg;
  }
  char program[] = "vekview";
  char thumbnail[] = "--thumbnail=256";
  char jobs[] = "-j";
  char three[] = "3";
  char dir[] = "--export=pictures/";
  char* argv[] = {program, thumbnail, jobs, three, dir};
  Options options;
  std::string error;
  ASSERT_TRUE(ParseOptions(5, argv, &options, &error)) << error;
  EXPECT_EQ(options.thumbnail_px, 256);
  EXPECT_EQ(options.jobs, 3);
  EXPECT_TRUE(options.export_to_dir);
  EXPECT_EQ(options.export_path, "pictures/");
}

TEST(DisplayChoice, GraphicsChoiceIsParsed) {
  struct {
    const char* arg;
    bool accepted;
    GraphicsChoice expected;
  } kCases[] = {
      {"--graphics=auto", true, GraphicsChoice::kAuto},
      {"--graphics=kitty", true, GraphicsChoice::kKitty},
      {"--graphics=sixel", true, GraphicsChoice::kSixel},
      {"--graphics=cells", true, GraphicsChoice::kCells},
      {"--graphics=KITTY", false, GraphicsChoice::kAuto},
      {"--graphics=", false, GraphicsChoice::kAuto},
      {"--graphics", false, GraphicsChoice::kAuto},  // no value follows
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = {"vekview", c.arg};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    Options options;
    std::string error;
    EXPECT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &error),
              c.accepted)
        << c.arg;
    if (c.accepted) {
      EXPECT_EQ(options.graphics, c.expected) << c.arg;
      EXPECT_TRUE(options.graphics_given) << c.arg;
    } else {
      EXPECT_NE(error.find("graphics"), std::string::npos) << c.arg << ": " << error;
    }
  }
}

TEST(DisplayChoice, ClockFollowsTheFrontEndUnlessTold) {
  Options options;
  EXPECT_TRUE(UsesVirtualClock(options, DisplayKind::kHeadless));
  EXPECT_FALSE(UsesVirtualClock(options, DisplayKind::kTerminal));
  options.clock = ClockChoice::kReal;
  EXPECT_FALSE(UsesVirtualClock(options, DisplayKind::kHeadless));
  options.clock = ClockChoice::kVirtual;
  EXPECT_TRUE(UsesVirtualClock(options, DisplayKind::kHeadless));
}

}  // namespace
