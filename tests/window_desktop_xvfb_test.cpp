// The window as a desktop window, through the real binary on an X server of its own
// (Xvfb): a run that ends on an error screen keeps the window with that screen until a
// key or the close button; F11 and Alt+Enter make it full screen and back; any size shows
// the picture at the largest whole-number scale, centred; the mouse wheel scrolls as the
// arrow keys do; a scale larger than the screen gives way to one that fits; a host
// without audio output goes on in silence, or keeps the card's error screen when asked.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e_util.h"
#include "x_server.h"

namespace {

// An RGB picture and the pieces the tests compare.
struct Picture {
  std::vector<uint8_t> rgb;
  int width = 0;
  int height = 0;

  // Empty when the rectangle is not all in the picture (or the shot failed).
  Picture Part(int x, int y, int w, int h) const {
    Picture part;
    if (x < 0 || y < 0 || x + w > width || y + h > height ||
        rgb.size() != static_cast<size_t>(width) * height * 3)
      return part;
    part.width = w;
    part.height = h;
    for (int row = y; row < y + h; ++row)
      for (int column = x; column < x + w; ++column)
        for (int c = 0; c < 3; ++c)
          part.rgb.push_back(rgb[(static_cast<size_t>(row) * width + column) * 3 + c]);
    return part;
  }
  // Every dot repeated into a square of scale x scale.
  Picture Scaled(int scale) const {
    Picture big;
    big.width = width * scale;
    big.height = height * scale;
    for (int row = 0; row < big.height; ++row)
      for (int column = 0; column < big.width; ++column)
        for (int c = 0; c < 3; ++c)
          big.rgb.push_back(
              rgb[(static_cast<size_t>(row / scale) * width + column / scale) * 3 + c]);
    return big;
  }
  // Dots that are not black outside the rectangle.
  size_t LitOutside(int x, int y, int w, int h) const {
    size_t lit = 0;
    if (rgb.size() != static_cast<size_t>(width) * height * 3) return lit;
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) {
        if (row >= y && row < y + h && column >= x && column < x + w) continue;
        const size_t at = (static_cast<size_t>(row) * width + column) * 3;
        lit += rgb[at] != 0 || rgb[at + 1] != 0 || rgb[at + 2] != 0;
      }
    return lit;
  }
  bool operator==(const Picture&) const = default;
};

// An X server with a 1024 x 768 screen, or a 1600 x 1000 one (WindowDesktopLarge).
class WindowDesktop : public ::testing::Test {
 protected:
  virtual const char* Screen() const { return "1024x768x24"; }

  void SetUp() override {
    std::string reason;
    if (!server_.Start(&reason, Screen()))
      GTEST_SKIP() << "no X server for the window test: " << reason;
    ASSERT_TRUE(OnPath("xdotool")) << "xdotool is needed to type keys (scripts/install-deps.sh)";
    tree_.Write("VekVIEW.EXB", "");
    tree_.Write("VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n");
    tree_.Write("TALL.ANS", TallArt());
  }

  // Starts vekview on the tall art with these options and waits until the window shows it
  // at rest after the intro run; the window, or 0 when none appeared.
  Window ShowTallArt(Program* program, std::vector<std::string> args,
                     const std::map<std::string, std::string>& env = {}) {
    args.insert(args.begin(), {"--display=window", "--frames=" + Frames()});
    args.push_back(tree_.Path("TALL.ANS"));
    program->Start(args, server_.name(), tree_.root(), "C=" + tree_.root(), out_.root(), env);
    const Window window = server_.WaitForWindow("vekview", 10);
    if (window == 0) {
      ADD_FAILURE() << "no window appeared; stderr: " << program->Err();
      return 0;
    }
    WaitForStillPicture(Frames(), 600, 80);
    return window;
  }

  Picture Shot(Window window) const {
    Picture picture;
    picture.rgb = server_.Screenshot(window, &picture.width, &picture.height);
    return picture;
  }

  // Waits until the window has that size and the shot taken then satisfies ready.
  bool WaitForShot(Window window, int width, int height,
                   const std::function<bool(const Picture&)>& ready, Picture* shot) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      *shot = Shot(window);
      if (shot->width == width && shot->height == height &&
          shot->rgb.size() == static_cast<size_t>(width) * height * 3 && ready(*shot))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string Frames() const { return out_.Path("frames.jsonl"); }

  XServer server_;
  TempTree tree_;
  TempTree out_;
};

class WindowDesktopLarge : public WindowDesktop {
 protected:
  const char* Screen() const override { return "1600x1000x24"; }
};

// The scroll position of the last frame line of the log (-1 without one).
int LastScrollPosition(const std::string& frames) {
  const std::string log = ReadHostFile(frames);
  const size_t at = log.rfind("\"start_address\": ");
  if (at == std::string::npos) return -1;
  int start = 0, preset = 0;
  if (std::sscanf(log.c_str() + at, "\"start_address\": %d, \"preset_row_scan\": %d", &start,
                  &preset) != 2)
    return -1;
  return start / 80 * 16 + preset;
}

size_t LineCount(const std::string& path) {
  const std::string text = ReadHostFile(path);
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// No settings file: the run ends on its error screen (exit code 3) with every output
// written, and the window stays with that screen, as a DOS screen stays above the prompt,
// until a key or the close button; a modifier alone or F11 does not close it; a signal
// ends the run by itself.
TEST_F(WindowDesktop, AnErrorEndKeepsTheWindowWithItsScreenUntilAKeyOrTheCloseButton) {
  std::remove(tree_.Path("VekVIEW.INI").c_str());
  enum class End { kKey, kCloseButton, kSignal };
  struct {
    const char* what;
    End end;
    int exit_code;
  } kCases[] = {{"a key", End::kKey, 3},
                {"the close button", End::kCloseButton, 3},
                {"SIGTERM", End::kSignal, 128 + SIGTERM}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempTree out;
    const std::string frames = out.Path("frames.jsonl");
    const std::string dump = out.Path("error.png");
    Program program;
    program.Start({"--display=window", "--dump=" + dump, "--frames=" + frames}, server_.name(),
                  tree_.root(), "C=" + tree_.root(), out.root());
    const Window window = server_.WaitForWindow("vekview", 10);
    ASSERT_NE(window, 0u) << "no window appeared; stderr: " << program.Err();
    WaitForStillPicture(frames, 600, 30);  // the error screen's fade-in

    // The run has ended: the dump is written and the screen's text is in the terminal.
    Picture dumped;
    dumped.rgb = ReadPngRgb(dump, &dumped.width, &dumped.height);
    ASSERT_FALSE(dumped.rgb.empty()) << "no dump while the window stays";
    EXPECT_NE(program.Out().find("ERROR: The file VekVIEW.INI can`t be found."), std::string::npos)
        << program.Out();
    // The window is still there with the error screen (the rows above the blinking cursor).
    EXPECT_EQ(program.Wait(1), -1) << "the window went with the run";
    ASSERT_NE(server_.FindWindow("vekview"), 0u);
    const Picture shown = Shot(window);
    ASSERT_EQ(shown.width, dumped.width);
    EXPECT_TRUE(shown.Part(0, 0, shown.width, 15 * 16) == dumped.Part(0, 0, dumped.width, 15 * 16))
        << "the window does not show the error screen";

    if (c.end == End::kKey) {
      TypeKey(server_.name(), window, "alt");
      TypeKey(server_.name(), window, "F11");
      EXPECT_EQ(program.Wait(1), -1) << "a modifier alone or F11 closed the window";
      TypeKeyThatCloses(server_.name(), window, "space");
    } else if (c.end == End::kCloseButton) {
      server_.AskToClose(window);
    } else {
      program.Signal(SIGTERM);
    }
    EXPECT_EQ(program.Wait(10), c.exit_code) << program.Err();
    EXPECT_EQ(program.Signaled(), c.end == End::kSignal);
  }
}

// Started without a terminal (standard error goes to a file here, as it goes nowhere from
// the desktop), a run with something to tell at its end keeps the window, those lines over
// the bottom of its last screen, until a key; they go to standard error as well, after. A window
// the user closed stays closed.
TEST_F(WindowDesktop, WithoutATerminalTheEndMessagesStayInTheWindowUntilAKey) {
  tree_.Write("VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n[STARTUP]\r\nPATHDEFAULT=CURRENT\r\n");
  for (const bool closed_by_user : {false, true}) {
    SCOPED_TRACE(closed_by_user ? "closed by the user" : "Escape");
    TempTree out;
    const std::string frames = out.Path("frames.jsonl");
    const std::string dump = out.Path("last.png");
    Program program;
    // A name that matches nothing: the picker shows the directory, the note comes at the end.
    program.Start({"--display=window", "--dump=" + dump, "--frames=" + frames, "NOPE.ANS"},
                  server_.name(), tree_.root(), "C=" + tree_.root(), out.root());
    const Window window = server_.WaitForWindow("vekview", 10);
    ASSERT_NE(window, 0u) << "no window appeared; stderr: " << program.Err();
    WaitForStillPicture(frames, 600, 30);  // the picker's fade-in
    if (closed_by_user) {
      server_.AskToClose(window);
      EXPECT_EQ(program.Wait(10), 0) << program.Err();
      EXPECT_NE(program.Err().find("was not found"), std::string::npos) << program.Err();
      continue;
    }
    TypeKey(server_.name(), window, "Escape");
    // The closing animation, then the end: the dump is written.
    Picture dumped;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (dumped.rgb.empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      dumped.rgb = ReadPngRgb(dump, &dumped.width, &dumped.height);
    }
    ASSERT_FALSE(dumped.rgb.empty()) << "the run did not end; stderr: " << program.Err();
    EXPECT_EQ(program.Wait(1), -1) << "the window went with the run";
    // The credits as the dump has them above (row 22 holds the blinking cursor), the note
    // and the hint on blue in the last two rows.
    Picture shown;
    ASSERT_TRUE(WaitForShot(
        window, dumped.width, dumped.height,
        [&](const Picture& p) {
          return p.Part(0, 0, p.width, 21 * 16) == dumped.Part(0, 0, p.width, 21 * 16);
        },
        &shown));
    const Picture bottom = shown.Part(0, 23 * 16, shown.width, 2 * 16);
    EXPECT_FALSE(bottom == dumped.Part(0, 23 * 16, dumped.width, 2 * 16));
    ASSERT_FALSE(bottom.rgb.empty());
    EXPECT_EQ(bottom.rgb[0], 0x00);  // the VGA's blue: 0, 0, 170
    EXPECT_EQ(bottom.rgb[2], 0xAA);
    TypeKeyThatCloses(server_.name(), window, "space");
    EXPECT_EQ(program.Wait(10), 0) << program.Err();
    EXPECT_NE(program.Err().find("vekview: warning: 'NOPE.ANS' was not found"), std::string::npos)
        << program.Err();
  }
}

// Without any audio output, the settings' extension lets a window run go on in silence,
// with one line on standard error; --sound=require keeps the card's error screen in the
// window until a key, with the DOS program's exit code 1.
TEST_F(WindowDesktop, WithoutAudioTheRunGoesOnOrKeepsTheCardErrorWhenTheCardIsRequired) {
  tree_.Write("VekVIEW.INI",
              "[SOUND]\r\nSOUNDCARD=1\r\nUSEDAT=YES\r\n[BEYONDDOS]\r\n"
              "SILENCEWITHOUTAUDIODEVICE=ON\r\n");
  tree_.Write("VekVIEW.DAT", ReadHostFile(VEK_MUSIC_DATA));
  const std::map<std::string, std::string> kNoDevice = {{"SDL_AUDIODRIVER", "vek-no-device"}};
  {
    Program program;
    const Window window = ShowTallArt(&program, {}, kNoDevice);
    ASSERT_NE(window, 0u);
    EXPECT_NE(program.Err().find("going on without music"), std::string::npos) << program.Err();
    EXPECT_NE(Shot(window).LitOutside(0, 0, 0, 0), 0u) << "the art is not shown";
    server_.AskToClose(window);
    EXPECT_EQ(program.Wait(10), 0) << program.Err();
  }
  {
    Program program;
    const std::string frames = out_.Path("required.jsonl");
    program.Start(
        {"--display=window", "--sound=require", "--frames=" + frames, tree_.Path("TALL.ANS")},
        server_.name(), tree_.root(), "C=" + tree_.root(), out_.root(), kNoDevice);
    const Window window = server_.WaitForWindow("vekview", 10);
    ASSERT_NE(window, 0u) << "no window appeared; stderr: " << program.Err();
    WaitForStillPicture(frames, 600, 30);  // the error screen's fade-in
    EXPECT_NE(program.Out().find("ERROR: Soundcard can`t be initiated."), std::string::npos)
        << program.Out();
    EXPECT_EQ(program.Wait(1), -1) << "the window went with the run";
    TypeKeyThatCloses(server_.name(), window, "Escape");
    EXPECT_EQ(program.Wait(10), 1) << program.Err();
  }
}

// F11 and Alt+Enter, under a window manager as on a desktop: the window fills the screen
// with the picture at the largest whole scale that fits, centred on black, and goes back.
TEST_F(WindowDesktop, F11AndAltEnterSwitchFullScreenWithThePictureCentred) {
  std::string reason;
  ASSERT_TRUE(server_.StartWindowManager(&reason)) << reason;
  Program program;
  const Window window = ShowTallArt(&program, {});
  ASSERT_NE(window, 0u);
  const int resting = LastScrollPosition(Frames());
  const Picture windowed = Shot(window);
  ASSERT_EQ(windowed.width, 720);
  ASSERT_EQ(windowed.height, 400);

  for (const char* key : {"F11", "alt+Return"}) {
    SCOPED_TRACE(key);
    TypeKey(server_.name(), window, key);
    // 1024 x 768 holds scale 1 only: 720 x 400 at (152, 184).
    Picture full;
    EXPECT_TRUE(WaitForShot(
        window, 1024, 768, [&](const Picture& p) { return p.Part(152, 184, 720, 400) == windowed; },
        &full))
        << "not full screen with the picture centred: " << full.width << " x " << full.height;
    EXPECT_EQ(full.LitOutside(152, 184, 720, 400), 0u) << "not black around the picture";
    int x = -1, y = -1, width = 0, height = 0;
    ASSERT_TRUE(server_.Place(window, &x, &y, &width, &height));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The same key again: the window as it was.
    TypeKey(server_.name(), window, key);
    Picture back;
    EXPECT_TRUE(WaitForShot(
        window, 720, 400, [&](const Picture& p) { return p == windowed; }, &back))
        << back.width << " x " << back.height;
  }
  // Neither key reached the program: the view did not move.
  EXPECT_EQ(LastScrollPosition(Frames()), resting);
  server_.AskToClose(window);
  EXPECT_EQ(program.Wait(10), 0) << program.Err();
}

// A resized window shows the picture at the largest whole-number scale that fits, centred:
// scale 2 in 1500 x 900, scale 1 in 1000 x 700.
TEST_F(WindowDesktopLarge, AResizedWindowShowsTheLargestWholeScaleCentred) {
  Program program;
  const Window window = ShowTallArt(&program, {"--scale=1"});
  ASSERT_NE(window, 0u);
  const Picture at_scale_1 = Shot(window);
  ASSERT_EQ(at_scale_1.width, 720);
  const Picture at_scale_2 = at_scale_1.Scaled(2);
  struct {
    int width, height;
    const Picture& picture;
    int x, y;
  } kCases[] = {{1500, 900, at_scale_2, 30, 50}, {1000, 700, at_scale_1, 140, 150}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // At the screen's corner, so that all of it can be looked at.
    const std::string command = "DISPLAY=" + server_.name() + " xdotool windowmove " +
                                std::to_string(window) + " 0 0 windowsize " +
                                std::to_string(window) + " " + std::to_string(c.width) + " " +
                                std::to_string(c.height);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Picture shot;
    EXPECT_TRUE(WaitForShot(
        window, c.width, c.height,
        [&](const Picture& p) {
          return p.Part(c.x, c.y, c.picture.width, c.picture.height) == c.picture;
        },
        &shot))
        << "the picture is not where it belongs: " << shot.width << " x " << shot.height;
    EXPECT_EQ(shot.LitOutside(c.x, c.y, c.picture.width, c.picture.height), 0u);
  }
  server_.AskToClose(window);
  EXPECT_EQ(program.Wait(10), 0) << program.Err();
}

// Each notch of the wheel is an arrow key into the keyboard buffer: towards the user the
// view goes down the art, away from the user back up, as Down and Up push it.
TEST_F(WindowDesktop, TheMouseWheelScrollsTheViewerAsTheArrowKeysDo) {
  Program program;
  const Window window = ShowTallArt(&program, {});
  ASSERT_NE(window, 0u);
  const int resting = LastScrollPosition(Frames());
  ASSERT_GE(resting, 0);

  const auto wheel = [&](int button) {
    const size_t lines = LineCount(Frames());
    const std::string command = "DISPLAY=" + server_.name() + " xdotool click --window " +
                                std::to_string(window) + " " + std::to_string(button);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    WaitForStillPicture(Frames(), 600, lines + 1);
  };
  wheel(5);  // towards the user
  const int down = LastScrollPosition(Frames());
  EXPECT_GT(down, resting) << "the wheel did not move the view down";
  wheel(4);  // away from the user
  EXPECT_LT(LastScrollPosition(Frames()), down) << "the wheel did not move the view up";
  server_.AskToClose(window);
  EXPECT_EQ(program.Wait(10), 0) << program.Err();
}

// --aspect --scale=3 is 2160 x 1620, far larger than a 1600 x 1000 screen: the window
// opens at the largest scale that fits (1, 720 x 540), on the screen and centred, and
// says so on standard error.
TEST_F(WindowDesktopLarge, AScaleLargerThanTheScreenGivesWayToOneThatFits) {
  Program program;
  const Window window = ShowTallArt(&program, {"--aspect", "--scale=3"});
  ASSERT_NE(window, 0u);
  int x = -1, y = -1, width = 0, height = 0;
  ASSERT_TRUE(server_.Place(window, &x, &y, &width, &height));
  EXPECT_EQ(width, 720);
  EXPECT_EQ(height, 540);
  EXPECT_EQ(x, (1600 - 720) / 2);
  EXPECT_EQ(y, (1000 - 540) / 2);
  EXPECT_NE(program.Err().find("--scale=3 is larger than the screen (1600 x 1000); scale 1"),
            std::string::npos)
      << program.Err();
  // The whole window is the picture.
  const Picture shot = Shot(window);
  EXPECT_NE(shot.Part(0, 0, 720, 20).LitOutside(0, 0, 0, 0), 0u);
  EXPECT_NE(shot.Part(0, 520, 720, 20).LitOutside(0, 0, 0, 0), 0u);
  server_.AskToClose(window);
  EXPECT_EQ(program.Wait(10), 0) << program.Err();
}

}  // namespace
