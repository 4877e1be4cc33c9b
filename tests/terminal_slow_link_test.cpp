// A terminal that takes nothing for a while (a stalled ssh link): the program goes on at
// the adapter's pace, skipping the frames the terminal cannot take, instead of waiting
// for the terminal and falling behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e_util.h"

namespace {

TEST(TerminalSlowLink, FramesAreSkippedWhileTheTerminalTakesNothing) {
  TempTree tree;
  tree.Write("VekVIEW.EXB", "");
  tree.Write("VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n");
  // 60 rows of glyphs and colours that follow no pattern: the picture of its display memory
  // (sent as the view starts to move) is far larger than what a pseudo-terminal holds. (A
  // fade no longer fills it: its steps cost an overlay each.)
  std::string art;
  uint32_t noise = 12345;
  for (int line = 1; line <= 60; ++line) {
    for (int i = 0; i < 79; ++i) {
      noise = noise * 1103515245u + 12345u;
      art += "\x1b[" + std::to_string(30 + (noise >> 16) % 8) + ";" +
             std::to_string(40 + (noise >> 20) % 8) + "m";
      art += static_cast<char>(0x80 + (noise >> 24) % 0x7F);
    }
    art += "\x1b[0m\r\n";
  }
  tree.Write("TALL.ANS", art);
  const std::string frames = tree.Path("frames.jsonl");

  winsize size = {25, 80, 720, 400};
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(tree.root().c_str()) != 0) _exit(101);
    setenv("TERM", "xterm-256color", 1);
    setenv("VEKVIEW_DRIVES", ("C=" + tree.root()).c_str(), 1);
    // The log is watched while the run goes: a descriptor, which is written line by line.
    const int log_fd = open(frames.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log_fd < 0 || dup2(log_fd, 3) != 3) _exit(103);
    execl(VEK_BINARY, VEK_BINARY, "--display=terminal", "--graphics=kitty", "--no-sound",
          "--frames=/dev/fd/3", "TALL.ANS", static_cast<char*>(nullptr));
    _exit(102);
  }
  // Nothing is read from the terminal: after the first few kilobytes it takes no more.
  // The intro run still goes down the art (36 rows; the frame log may miss a frame or two
  // on a busy machine) and back to the top.
  auto went_down_and_back = [](const std::string& log) {
    const std::string top = "0, \"preset_row_scan\": 1,";
    size_t at = 0;
    bool deep = false;
    while ((at = log.find("\"start_address\": ", at)) != std::string::npos) {
      at += 17;
      const int start = std::atoi(log.c_str() + at);
      if (start >= 30 * 80) deep = true;
      if (deep && log.compare(at, top.size(), top) == 0) return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool back_at_top = false;
  while (!back_at_top && std::chrono::steady_clock::now() < deadline) {
    back_at_top = went_down_and_back(ReadHostFile(frames));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::string log = ReadHostFile(frames);
  EXPECT_TRUE(back_at_top) << "the program waited for the terminal:\n" << log;
  EXPECT_NE(log.find("\"tty_bytes\": 0}"), std::string::npos) << "no frame was skipped:\n" << log;

  // The terminal takes its bytes again; the program ends as usual.
  kill(pid, SIGTERM);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 400 && !ended; ++i) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    char buf[65536];
    pollfd in = {master, POLLIN, 0};
    if (!ended && poll(&in, 1, 25) > 0 && read(master, buf, sizeof buf) <= 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));  // closed: it is ending
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "the program did not end";
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  close(master);
}

}  // namespace
