// `make run | tee log`: the terminal is there for the keys and the messages, but the screen
// would go into a pipe. The run ends at once with code 13 and says why, and the first lines
// of the help say so before anyone tries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e_util.h"

namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return text;  // EIO from a terminal whose other side has closed
    text.append(buffer, static_cast<size_t>(n));
  }
}

TEST(TerminalPipe, AScreenIntoAPipeEndsWithCode13AndItsReason) {
  TempTree tree;
  tree.Write("VekVIEW.EXB", "");
  tree.Write("VekVIEW.INI", "[SOUND]\r\nSOUNDCARD=8\r\n");
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    close(pipe_fds[0]);
    dup2(slave, 0);
    dup2(pipe_fds[1], 1);
    dup2(slave, 2);
    if (chdir(tree.root().c_str()) != 0) _exit(101);
    setenv("TERM", "xterm", 1);
    setenv("VEKVIEW_DRIVES", ("C=" + tree.root()).c_str(), 1);
    execl(VEK_BINARY, VEK_BINARY, "--display=terminal", static_cast<char*>(nullptr));
    _exit(102);
  }
  close(slave);
  close(pipe_fds[1]);
  const std::string piped = ReadAll(pipe_fds[0]);
  const std::string said = ReadAll(master);
  close(pipe_fds[0]);
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 13);
  EXPECT_NE(said.find("standard output is not a terminal"), std::string::npos) << said;
  EXPECT_EQ(piped, "") << "nothing of the screen goes into the pipe";

  RunSetup help;
  help.automation = false;
  help.args = {"--help"};
  const RunResult r = RunVekview(help);
  ASSERT_EQ(r.exit_code, 0);
  std::istringstream lines(r.out);
  std::string first_lines, line;
  for (int i = 0; i < 6 && std::getline(lines, line); ++i) first_lines += line + "\n";
  EXPECT_NE(first_lines.find("| tee log"), std::string::npos) << first_lines;
  EXPECT_NE(first_lines.find("code 13"), std::string::npos) << first_lines;
}

}  // namespace
