// The window end to end: the real binary on an X server of its own (Xvfb). The window
// shows the art, keys typed through the X server scroll it, a screenshot equals the PNG
// dump of the same moment, closing the window ends the run with exit code 0, and a signal
// or the X server going away ends it with every output written.
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_util.h"
#include "wav_util.h"
#include "x_server.h"

namespace {

class WindowXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!server_.Start(&reason)) GTEST_SKIP() << "no X server for the window test: " << reason;
    ASSERT_TRUE(OnPath("xdotool")) << "xdotool is needed to type keys (scripts/install-deps.sh)";
    tree_.Write("VekVIEW.EXB", "");
    tree_.Write("VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n");
    tree_.Write("TALL.ANS", TallArt());
  }

  XServer server_;
  TempTree tree_;
  TempTree out_;
};

TEST_F(WindowXvfb, ShowsScrollsMatchesItsDumpAndClosesCleanly) {
  const std::string frames = out_.Path("frames.jsonl");
  const std::string dump = out_.Path("final.png");
  Program program;
  program.Start(
      {"--display=window", "--dump=" + dump, "--frames=" + frames, tree_.Path("TALL.ANS")},
      server_.name(), tree_.root(), "C=" + tree_.root(), out_.root());
  const Window window = server_.WaitForWindow("vekview", 10);
  ASSERT_NE(window, 0u) << "no window appeared; stderr: " << program.Err();

  // After the fade-in (32 steps) and the intro run (35 rows down, 18 frames back) the view
  // rests near the top.
  WaitForStillPicture(frames, 600, 80);
  int width = 0, height = 0;
  const std::vector<uint8_t> resting = server_.Screenshot(window, &width, &height);
  EXPECT_EQ(width, 720);  // 1024 x 768 leaves room for scale 1 only
  EXPECT_EQ(height, 400);
  // Xvfb lets no client draw on a GPU: the window draws in software from the start, and
  // nothing of OpenGL was ever loaded (it stayed mapped, tens of MB, when a GL renderer was
  // opened to find that out).
  const std::string maps = ReadHostFile("/proc/" + std::to_string(program.pid()) + "/maps");
  ASSERT_FALSE(maps.empty());
  for (const char* library : {"libGL", "libEGL", "libLLVM", "_dri.so", "libgallium"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped";

  const std::string log_before = ReadHostFile(frames);
  const size_t lines_before = log_before.size();
  TypeKey(server_.name(), window, "Next");
  WaitForStillPicture(
      frames, 600, static_cast<size_t>(std::count(log_before.begin(), log_before.end(), '\n')) + 1);
  const std::string scrolled_log = ReadHostFile(frames).substr(lines_before);
  EXPECT_NE(scrolled_log.find("\"start_address\": 80"), std::string::npos)
      << "PgDn did not move the view:\n"
      << scrolled_log;
  const std::vector<uint8_t> scrolled = server_.Screenshot(window, &width, &height);
  EXPECT_NE(scrolled, resting);

  server_.AskToClose(window);
  EXPECT_EQ(program.Wait(10), 0) << program.Err();

  // The dump was written as the run ended, from the same still picture.
  int dump_width = 0, dump_height = 0;
  const std::vector<uint8_t> dumped = ReadPngRgb(dump, &dump_width, &dump_height);
  ASSERT_FALSE(dumped.empty()) << "no PNG dump; stderr: " << program.Err();
  EXPECT_EQ(dump_width, width);
  EXPECT_EQ(dump_height, height);
  size_t differing = 0;
  for (size_t i = 0; i < dumped.size() && i < scrolled.size(); ++i)
    differing += dumped[i] != scrolled[i];
  EXPECT_EQ(differing, 0u) << "the screenshot and the PNG dump differ";
  // The last screen's text stays in the terminal the program was started from.
  EXPECT_NE(program.Out().find("row "), std::string::npos) << program.Out();
}

// The start menu in the window: Down typed through the X server moves the highlight, the
// screenshot then equals the PNG dump written as the closed window ends the run, and the
// menu's text stays in the terminal.
TEST_F(WindowXvfb, StartMenuHighlightMovesAndTheDumpMatchesTheScreenshot) {
  const std::string frames = out_.Path("frames.jsonl");
  const std::string dump = out_.Path("menu.png");
  Program program;
  program.Start({"--display=window", "--dump=" + dump, "--frames=" + frames}, server_.name(),
                tree_.root(), "C=" + tree_.root(), out_.root());
  const Window window = server_.WaitForWindow("vekview", 10);
  ASSERT_NE(window, 0u) << "no window appeared; stderr: " << program.Err();
  WaitForStillPicture(frames, 600, 32);  // the menu's fade-in
  int width = 0, height = 0;
  const std::vector<uint8_t> first = server_.Screenshot(window, &width, &height);
  const std::string log_before = ReadHostFile(frames);
  TypeKey(server_.name(), window, "Down");
  WaitForStillPicture(
      frames, 600, static_cast<size_t>(std::count(log_before.begin(), log_before.end(), '\n')) + 1);
  const std::vector<uint8_t> moved = server_.Screenshot(window, &width, &height);
  EXPECT_NE(moved, first) << "Down did not change the picture";

  server_.AskToClose(window);
  EXPECT_EQ(program.Wait(10), 0) << program.Err();
  int dump_width = 0, dump_height = 0;
  const std::vector<uint8_t> dumped = ReadPngRgb(dump, &dump_width, &dump_height);
  ASSERT_FALSE(dumped.empty()) << "no PNG dump; stderr: " << program.Err();
  EXPECT_EQ(dump_width, width);
  EXPECT_EQ(dump_height, height);
  EXPECT_TRUE(dumped == moved) << "the screenshot and the PNG dump differ";
  const std::string text = program.Out();
  EXPECT_NE(text.find("Please choose here and now your directory to start:"), std::string::npos)
      << text;
  // The marker (the glyph EDh) stands at the second entry.
  EXPECT_NE(text.find("(\u03C6) Upload directory"), std::string::npos) << text;
}

// Closing the window ends the run as the program's own end does: the music fades out over
// its 63 steps (about 1.9 s) before the run ends with exit code 0.
TEST_F(WindowXvfb, ClosingTheWindowFadesTheMusicOut) {
  tree_.Write("VekVIEW.INI",
              "[SOUND]\r\nSOUNDCARD=1\r\nGAIN=100\r\nUSEDAT=YES\r\nMODULESELECT=1\r\n");
  tree_.Write("VekVIEW.DAT", ReadHostFile(VEK_MUSIC_DATA));
  const std::string frames = out_.Path("frames.jsonl");
  const std::string wav_path = out_.Path("music.wav");
  Program program;
  program.Start(
      {"--display=window", "--audio-out=" + wav_path, "--frames=" + frames, tree_.Path("TALL.ANS")},
      server_.name(), tree_.root(), "C=" + tree_.root(), out_.root());
  const Window window = server_.WaitForWindow("vekview", 10);
  ASSERT_NE(window, 0u) << "no window appeared; stderr: " << program.Err();
  WaitForStillPicture(frames, 600, 80);
  server_.AskToClose(window);
  EXPECT_EQ(program.Wait(15), 0) << program.Err();
  const Wav wav = ReadWav(wav_path);
  ASSERT_EQ(wav.error, "");
  const size_t end = wav.Frames();
  const size_t window_frames = wav.FrameAtMs(300);
  ASSERT_GT(end, wav.FrameAtMs(3000));
  const double playing = Rms(wav, end - wav.FrameAtMs(2600), window_frames);
  const double faded = Rms(wav, end - window_frames, window_frames);
  EXPECT_GT(playing, 1000.0);
  EXPECT_LT(faded, playing / 3) << "playing " << playing << ", at the end " << faded;
}

// A signal ends a window run as it ends a terminal run: by the signal itself, so a shell
// sees what ended it, and after every output was written (the dump holds the exit code the
// signal gives).
TEST_F(WindowXvfb, SignalsEndTheRunByTheSignalWithTheDumpWritten) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempTree out;
    const std::string frames = out.Path("frames.jsonl");
    const std::string dump = out.Path("final.json");
    Program program;
    program.Start({"--display=window", "--dump=" + dump, "--frames=" + frames}, server_.name(),
                  tree_.root(), "C=" + tree_.root(), out.root());
    ASSERT_NE(server_.WaitForWindow("vekview", 10), 0u) << "stderr: " << program.Err();
    WaitForStillPicture(frames, 300, 32);  // the start menu has faded in
    program.Signal(sig);
    EXPECT_EQ(program.Wait(10), 128 + sig) << program.Err();
    EXPECT_TRUE(program.Signaled());
    const std::string json = ReadHostFile(dump);
    EXPECT_NE(json.find("\"exit_code\": " + std::to_string(128 + sig)), std::string::npos)
        << json.substr(0, 40);
    EXPECT_NE(json.find("Please choose here and now"), std::string::npos);
  }
}

// The X server going away ends the run as a hang-up does (exit code 129), through the
// program's own end: the dump is written, the WAV file's header declares all of its data,
// and the frame log ends with a whole line.
TEST_F(WindowXvfb, LosingTheXServerEndsLikeAHangUpWithEveryOutputComplete) {
  const std::string frames = out_.Path("frames.jsonl");
  const std::string dump = out_.Path("final.json");
  const std::string wav_path = out_.Path("run.wav");
  Program program;
  program.Start({"--display=window", "--dump=" + dump, "--audio-out=" + wav_path,
                 "--frames=" + frames, tree_.Path("TALL.ANS")},
                server_.name(), tree_.root(), "C=" + tree_.root(), out_.root());
  ASSERT_NE(server_.WaitForWindow("vekview", 10), 0u) << "stderr: " << program.Err();
  WaitForStillPicture(frames, 600, 80);
  server_.Kill();
  EXPECT_EQ(program.Wait(10), 129) << program.Err();
  const std::string json = ReadHostFile(dump);
  EXPECT_NE(json.find("\"exit_code\": 129"), std::string::npos) << json.substr(0, 40);
  EXPECT_NE(json.find("row 1 "), std::string::npos);
  const Wav wav = ReadWav(wav_path);
  EXPECT_EQ(wav.error, "");
  EXPECT_GT(wav.Frames(), wav.FrameAtMs(1000));
  const std::string log = ReadHostFile(frames);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  EXPECT_NE(program.Err().find("lost"), std::string::npos) << program.Err();
}

TEST_F(WindowXvfb, AutoOpensTheWindowWhenADisplayServerIsReachable) {
  Program program;
  program.Start({tree_.Path("TALL.ANS")}, server_.name(), tree_.root(), "C=" + tree_.root(),
                out_.root());
  const Window window = server_.WaitForWindow("vekview", 10);
  ASSERT_NE(window, 0u) << "no window appeared; stderr: " << program.Err();
  server_.AskToClose(window);
  EXPECT_EQ(program.Wait(10), 0) << program.Err();
}

// Asked for by name, the window says why it cannot open instead of falling back to a
// driver that shows nothing and waits for keys nobody can type.
TEST(WindowWithoutServer, ExplicitWindowFailsWithAReason) {
  TempTree tree;
  TempTree out;
  tree.Write("VekVIEW.EXB", "");
  tree.Write("VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n");
  tree.Write("TALL.ANS", TallArt());
  Program program;
  program.Start({"--display=window", tree.Path("TALL.ANS")}, "", tree.root(), "C=" + tree.root(),
                out.root());
  EXPECT_EQ(program.Wait(10), 2);
  EXPECT_NE(program.Err().find("no display server is reachable"), std::string::npos)
      << program.Err();
}

}  // namespace
