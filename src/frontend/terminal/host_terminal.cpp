#include "frontend/terminal/host_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/process.h"

namespace {

// Alternate screen, autowrap off, cursor hidden.
constexpr char kEnterSequence[] = "\x1b[?1049h\x1b[?7l\x1b[?25l";
// CAN first ends any sequence a signal may have cut in half; then attributes, scroll
// region, autowrap and cursor as a shell expects them, a cleared screen (a terminal
// without an alternate screen would otherwise keep the art under the shell's prompt), and
// the normal screen back.
constexpr char kLeaveSequence[] = "\x18\x1b[0m\x1b[r\x1b[?7h\x1b[?25h\x1b[H\x1b[2J\x1b[?1049l";

// Every signal whose default action ends the process restores the terminal first and then
// ends the process by that signal. These come from outside (a user, a timer, a resource
// limit, a closed pipe); the real-time signals, which end the process too, join them when
// the handlers are installed.
constexpr int kTerminateSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGUSR1,  SIGUSR2,
                                     SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ,  SIGVTALRM,
                                     SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
// These may be raised by the instruction that runs (a fault, a trap, a refused system
// call), so their handlers run on a stack of their own and let the signal end the process
// as it would have.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGABRT,
                                 SIGILL,  SIGQUIT, SIGTRAP, SIGSYS};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kMaxSignal = 65;

volatile sig_atomic_t active = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;
volatile sig_atomic_t continues = 0;  // SIGCONTs received
termios saved_modes = {};
termios raw_modes = {};
struct sigaction saved_actions[kMaxSignal] = {};
bool exit_hook_installed = false;
// What the renderer asks to be sent before the leave sequence (its images deleted).
std::atomic<const char*> leave_extra{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "read in signal handlers");
// Frames go out through a description of the terminal of our own, opened non-blocking:
// setting O_NONBLOCK on standard output would change it for the shell and every other
// program that shares it. -1: frames are written to standard output, blocking.
int frame_fd = -1;
std::string waiting;  // bytes of queued frames the terminal has not taken yet
// Room for the crash handler when the fault was a stack overflow.
alignas(16) char crash_stack[64 * 1024];

// Only async-signal-safe calls from here to the handlers' end.
void WriteRaw(const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

void WriteLeaveSequence() {
  if (const char* extra = leave_extra.load()) WriteRaw(extra, strlen(extra));
  WriteRaw(kLeaveSequence, sizeof kLeaveSequence - 1);
}

void RestoreNow() {
  WriteLeaveSequence();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
}

void EnterNow() {
  tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
  WriteRaw(kEnterSequence, sizeof kEnterSequence - 1);
}

void OnTerminate(int sig) {
  // Ctrl-C, SIGTERM and a hang-up end the run through its own end, which writes the dump
  // and every other output and then restores the terminal; the program acts on them at
  // its next wait for a key. A second one before that, and every other signal, ends it
  // here and now.
  if ((sig == SIGINT || sig == SIGTERM || sig == SIGHUP) && ProcessLatchEndSignal(sig)) return;
  if (active) RestoreNow();
  active = 0;
  ProcessDieBy(sig);
}

void OnCrash(int sig) {
  int saved_errno = errno;
  if (active) RestoreNow();
  active = 0;
  // The handler was reset to the default on entry (SA_RESETHAND); raising the signal
  // again ends the process the way the crash would have.
  raise(sig);
  errno = saved_errno;
}

void OnSuspend(int) {
  int saved_errno = errno;
  if (active) RestoreNow();
  struct sigaction ours = {};
  sigaction(SIGTSTP, nullptr, &ours);
  signal(SIGTSTP, SIG_DFL);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  const sig_atomic_t continues_before = continues;
  raise(SIGTSTP);  // stops here until SIGCONT, whose handler re-enters the screen
  // Without a shell to stop for (the terminal runs us directly) the kernel drops the stop:
  // take the screen back at once.
  if (continues == continues_before && active) {
    EnterNow();
    resumed = 1;
  }
  sigaction(SIGTSTP, &ours, nullptr);
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  continues = continues + 1;
  if (active) EnterNow();
  resumed = 1;
  errno = saved_errno;
}

void OnResize(int) {
  resized = 1;
}

// The signals of kTerminateSignals and the real-time signals, the ones that end the run
// from outside.
sigset_t TerminateSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kTerminateSignals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX && sig < kMaxSignal; ++sig) sigaddset(&set, sig);
  return set;
}

void Install(int sig, void (*handler)(int), int flags, const sigset_t& blocked) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = blocked;
  sigaction(sig, &action, &saved_actions[sig]);
}

// A signal that was ignored when the run started (nohup, a shell's background job) cannot
// end it, so it stays ignored.
void InstallTerminate(int sig, const sigset_t& terminate_set) {
  if (sigaction(sig, nullptr, &saved_actions[sig]) != 0) return;
  if (saved_actions[sig].sa_handler == SIG_IGN) return;
  // While one of them restores the terminal, the others wait.
  Install(sig, OnTerminate, 0, terminate_set);
}

void LeaveAtExit() {
  HostTerminalLeave();
}

}  // namespace

bool HostTerminalSize(int* columns, int* rows) {
  winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0 ||
      size.ws_col > kMaxTerminalColumns || size.ws_row > kMaxTerminalRows)
    return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return true;
}

bool HostTerminalSizePx(int* width_px, int* height_px) {
  winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_xpixel == 0 || size.ws_ypixel == 0)
    return false;
  *width_px = size.ws_xpixel;
  *height_px = size.ws_ypixel;
  return true;
}

bool HostTerminalEnter() {
  if (active) return true;
  if (tcgetattr(STDIN_FILENO, &saved_modes) != 0) return false;
  raw_modes = saved_modes;
  // IXON off, so Ctrl-S and Ctrl-Q are keys; ICRNL off, so Enter arrives as CR.
  raw_modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                              ICRNL | IXON | IXOFF);
  raw_modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // ISIG stays: Ctrl-C, Ctrl-Z and Ctrl-\ keep raising their signals.
  raw_modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw_modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw_modes.c_cflag |= CS8;
  raw_modes.c_cc[VMIN] = 0;  // reads return at once with what has arrived
  raw_modes.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw_modes) != 0) return false;
  active = 1;

  stack_t stack = {};
  stack.ss_sp = crash_stack;
  stack.ss_size = sizeof crash_stack;
  sigaltstack(&stack, nullptr);
  const sigset_t terminate_set = TerminateSet();
  sigset_t none;
  sigemptyset(&none);
  for (int sig = 1; sig < kMaxSignal; ++sig)
    if (sigismember(&terminate_set, sig) == 1) InstallTerminate(sig, terminate_set);
  for (int sig : kCrashSignals)
    Install(sig, OnCrash, static_cast<int>(SA_RESETHAND | SA_ONSTACK), none);
  Install(SIGTSTP, OnSuspend, SA_RESTART, none);
  Install(SIGCONT, OnContinue, SA_RESTART, none);
  Install(SIGWINCH, OnResize, SA_RESTART, none);
  if (!exit_hook_installed) exit_hook_installed = atexit(LeaveAtExit) == 0;
  if (frame_fd < 0) {
    const char* name = ttyname(STDOUT_FILENO);
    if (name != nullptr) frame_fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }

  WriteRaw(kEnterSequence, sizeof kEnterSequence - 1);
  return true;
}

void HostTerminalLeave() {
  if (!active) return;
  // Signals wait until the terminal is back and the handlers are the old ones.
  const sigset_t terminate_set = TerminateSet();
  sigset_t mask = terminate_set;
  sigset_t old_mask;
  for (int sig : kOtherSignals) sigaddset(&mask, sig);
  sigprocmask(SIG_BLOCK, &mask, &old_mask);
  WriteLeaveSequence();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_modes);
  active = 0;
  waiting.clear();
  if (frame_fd >= 0) close(frame_fd);
  frame_fd = -1;
  for (int sig = 1; sig < kMaxSignal; ++sig)
    if (sigismember(&terminate_set, sig) == 1) sigaction(sig, &saved_actions[sig], nullptr);
  for (int sig : kCrashSignals) sigaction(sig, &saved_actions[sig], nullptr);
  for (int sig : kOtherSignals) sigaction(sig, &saved_actions[sig], nullptr);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

void HostTerminalWrite(const std::string& bytes) {
  const char* data = bytes.data();
  size_t size = bytes.size();
  while (size > 0) {
    ssize_t n = write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {  // a terminal someone set non-blocking
      pollfd out = {STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, 100);
      continue;
    }
    if (n <= 0) return;  // the terminal is gone; SIGHUP ends the run
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void HostTerminalSend(const std::string& bytes) {
  if (frame_fd < 0) {
    HostTerminalWrite(bytes);
    return;
  }
  waiting += bytes;
  HostTerminalFlush();
}

bool HostTerminalFlush() {
  size_t done = 0;
  while (done < waiting.size()) {
    // A suspend in between wrote the leave sequence; the rest belongs to the old screen.
    if (resumed) {
      waiting.clear();
      return true;
    }
    ssize_t n = write(frame_fd, waiting.data() + done, waiting.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the terminal takes no more now (EAGAIN), or it is gone (SIGHUP)
    done += static_cast<size_t>(n);
  }
  waiting.erase(0, done);
  return waiting.empty();
}

void HostTerminalSetLeaveExtra(const char* sequence) {
  leave_extra.store(sequence);
}

bool HostTerminalRead(std::string* bytes) {
  char buf[4096];
  bool read_some = false;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      bytes->append(buf, static_cast<size_t>(n));
      read_some = true;
      // A read that did not fill the buffer took all that had arrived.
      if (static_cast<size_t>(n) < sizeof buf) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    if (read_some) return true;
    // Nothing has arrived; at a hang-up poll says so.
    pollfd in = {STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) > 0 && (in.revents & (POLLHUP | POLLERR | POLLNVAL)) &&
        !(in.revents & POLLIN))
      return false;
    return true;
  }
}

bool HostTerminalWaitInput(int64_t wait_us, bool* readable) {
  if (wait_us < 0) wait_us = 0;
  timespec timeout = {static_cast<time_t>(wait_us / 1000000),
                      static_cast<long>(wait_us % 1000000 * 1000)};
  pollfd in = {STDIN_FILENO, POLLIN, 0};
  int n = ppoll(&in, 1, &timeout, nullptr);
  if (readable != nullptr) *readable = n > 0 && (in.revents & POLLIN) != 0;
  if (n > 0 && (in.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(in.revents & POLLIN))
    return false;
  return true;
}

int64_t HostTerminalNowUs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

bool HostTerminalTakeResized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool HostTerminalTakeResumed() {
  if (!resumed) return false;
  resumed = 0;
  waiting.clear();
  return true;
}
