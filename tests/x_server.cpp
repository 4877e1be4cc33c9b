#include "x_server.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Windows come and go while the test looks at them (the program probes its renderer in a
// hidden window it then destroys): a request about a window that has gone is no failure.
// Xlib's own handler would end the test process on the spot.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

bool XServer::Start(std::string* reason, const char* screen) {
  if (!OnPath("Xvfb")) {
    *reason = "Xvfb is not installed";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    *reason = "no pipe";
    return false;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // The server goes with the test, also when the test dies before its destructors run.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(fds[0]);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd waiting = {fds[0], POLLIN, 0};
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
    if (poll(&waiting, 1, 200) <= 0) continue;
    char buf[16];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    *reason = "Xvfb did not start";
    return false;
  }
  name_ = ":" + number.substr(0, number.find('\n'));
  XSetErrorHandler(IgnoreXError);
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) {
    *reason = "cannot connect to Xvfb at " + name_;
    return false;
  }
  return true;
}

bool XServer::StartWindowManager(std::string* reason) {
  if (!OnPath("openbox")) {
    *reason = "openbox is not installed (scripts/install-deps.sh test)";
    return false;
  }
  window_manager_pid_ = fork();
  if (window_manager_pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    setenv("DISPLAY", name_.c_str(), 1);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The manager has taken over once it names itself on the root window.
  const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found =
        XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
        items > 0;
    if (data != nullptr) XFree(data);
    if (found) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  *reason = "openbox did not start";
  return false;
}

XServer::~XServer() {
  if (window_manager_pid_ > 0) {
    kill(window_manager_pid_, SIGTERM);
    waitpid(window_manager_pid_, nullptr, 0);
  }
  if (display_ != nullptr) XCloseDisplay(display_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

void XServer::Kill() {
  // Xlib's own handler would end the test process when its connection broke.
  if (display_ != nullptr) XCloseDisplay(display_);
  display_ = nullptr;
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

namespace {

// The mapped window of that title at or below window, or 0.
Window FindBelow(Display* display, Window window, const char* title) {
  char* name = nullptr;
  XWindowAttributes attributes;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    const bool named = std::strcmp(name, title) == 0;
    XFree(name);
    if (named && XGetWindowAttributes(display, window, &attributes) != 0 &&
        attributes.map_state == IsViewable)
      return window;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) found = FindBelow(display, children[i], title);
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

Window XServer::FindWindow(const char* title) const {
  return FindBelow(display_, DefaultRootWindow(display_), title);
}

bool XServer::Place(Window window, int* x, int* y, int* width, int* height) const {
  XWindowAttributes attributes = {};
  Window child = 0;
  if (XGetWindowAttributes(display_, window, &attributes) == 0 ||
      XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, x, y, &child) == 0)
    return false;
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

Window XServer::WaitForWindow(const char* title, int seconds) const {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    if (Window window = FindWindow(title)) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

std::vector<uint8_t> XServer::Screenshot(Window window, int* width, int* height) const {
  XWindowAttributes attributes = {};
  *width = 0;
  *height = 0;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return {};
  *width = attributes.width;
  *height = attributes.height;
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  std::vector<uint8_t> rgb;
  if (image == nullptr) return rgb;
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      rgb.push_back(static_cast<uint8_t>((pixel & image->red_mask) >> 16));
      rgb.push_back(static_cast<uint8_t>((pixel & image->green_mask) >> 8));
      rgb.push_back(static_cast<uint8_t>(pixel & image->blue_mask));
    }
  }
  XDestroyImage(image);
  return rgb;
}

void XServer::AskToClose(Window window) const {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

// Waits until the frame log holds at least min_lines lines (the fade-in and whatever
// motion is expected have been shown) and then has had no new line for quiet_ms: the
// picture stands still. A slow start of the program is no quiet time.
void WaitForStillPicture(const std::string& frames, int quiet_ms, size_t min_lines) {
  size_t size = 0;
  auto last_change = Clock::now();
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    const std::string log = ReadWholeFile(frames);
    const auto lines = static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
    if (log.size() != size || lines < min_lines) {
      size = log.size();
      last_change = Clock::now();
    } else if (Clock::now() - last_change > std::chrono::milliseconds(quiet_ms)) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::vector<uint8_t> ReadPngRgb(const std::string& path, int* width, int* height) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> rgb;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return rgb;
  png.format = PNG_FORMAT_RGB;
  *width = static_cast<int>(png.width);
  *height = static_cast<int>(png.height);
  rgb.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) rgb.clear();
  return rgb;
}

void Program::Start(const std::vector<std::string>& args, const std::string& x_display,
                    const std::string& cwd, const std::string& drives, const std::string& out_dir,
                    const std::map<std::string, std::string>& env) {
  out_path_ = out_dir + "/stdout";
  err_path_ = out_dir + "/stderr";
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int out_fd = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err_fd = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    if (chdir(cwd.c_str()) != 0) _exit(101);
    if (x_display.empty()) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", x_display.c_str(), 1);
    }
    unsetenv("WAYLAND_DISPLAY");
    // Sanitizer builds: the session bus and GL libraries SDL loads keep allocations to the
    // end of the process, which the leak check would count against the program.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    setenv("VEKVIEW_DRIVES", drives.c_str(), 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<std::string> argv_s = {VEK_BINARY};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    // The tests watch the frame log while the run goes: it reaches the program as a
    // descriptor, written line by line (a file it named itself would take its name only
    // once complete).
    for (std::string& arg : argv_s) {
      if (arg.rfind("--frames=", 0) != 0) continue;
      const int log_fd = open(arg.c_str() + 9, O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (log_fd < 0 || dup2(log_fd, 3) != 3) _exit(103);
      arg = "--frames=/dev/fd/3";
    }
    std::vector<char*> argv;
    for (std::string& arg : argv_s) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(102);
  }
}

int Program::Wait(int seconds) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      signaled_ = WIFSIGNALED(status);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

Program::~Program() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Program::Signal(int sig) const {
  ASSERT_EQ(kill(pid_, sig), 0);
}

std::string Program::Out() const {
  return ReadWholeFile(out_path_);
}

std::string Program::Err() const {
  return ReadWholeFile(err_path_);
}

void TypeKey(const std::string& x_display, Window window, const char* key) {
  const std::string command =
      "DISPLAY=" + x_display + " xdotool key --window " + std::to_string(window) + " " + key;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void TypeKeyThatCloses(const std::string& x_display, Window window, const char* key) {
  const std::string command = "DISPLAY=" + x_display + " xdotool key --window " +
                              std::to_string(window) + " " + key + " 2>/dev/null";
  const int status = std::system(command.c_str());
  (void)status;
}

std::string TallArt() {
  std::string art;
  for (int line = 1; line <= 60; ++line) {
    art += "\x1b[0;" + std::to_string(31 + line % 7) + ";" + std::to_string(40 + line % 8) + "m";
    art += "row " + std::to_string(line) + " ";
    for (int i = 0; i < 30; ++i) art += static_cast<char>(0xB0 + (line + i) % 4);
    art += "\x1b[1;37;44m\xC4\xC4\xC4\xC5\xC4\xC4\xC4\r\n";
  }
  return art;
}
