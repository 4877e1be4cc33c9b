// An X server of its own for the tests that look at windows (Xvfb), and what they share:
// screenshots, PNG files read back, waiting for a frame log to stand still.
// GoogleTest before Xlib: Xlib's macros (None, Bool) would break its templates.
#pragma once

#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

bool OnPath(const char* program);

// An Xvfb server on a free display number, stopped with the test.
class XServer {
 public:
  // False with the reason when no server could be started. screen: WIDTHxHEIGHTxDEPTH.
  bool Start(std::string* reason, const char* screen = "1024x768x24");
  // Starts a window manager (openbox) on the server, as a desktop has one: full screen and
  // the sizes a window asks for take effect only through one. False with the reason.
  bool StartWindowManager(std::string* reason);
  ~XServer();

  const std::string& name() const { return name_; }
  Display* display() const { return display_; }

  // The mapped window of that title (a top-level one, or one a window manager framed), or 0.
  Window FindWindow(const char* title) const;
  Window WaitForWindow(const char* title, int seconds) const;
  // The window's pixels as 8-bit RGB.
  std::vector<uint8_t> Screenshot(Window window, int* width, int* height) const;
  // Where the window stands on the screen and its size; false when it is gone.
  bool Place(Window window, int* x, int* y, int* width, int* height) const;
  // What a window manager sends when the user closes the window.
  void AskToClose(Window window) const;
  // Kills the server at once (after closing the test's own connection to it).
  void Kill();

 private:
  pid_t pid_ = -1;
  pid_t window_manager_pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

// vekview running in the background on the X server (x_display; empty: none), with its
// standard output and error in files of out_dir, and further environment variables.
class Program {
 public:
  void Start(const std::vector<std::string>& args, const std::string& x_display,
             const std::string& cwd, const std::string& drives, const std::string& out_dir,
             const std::map<std::string, std::string>& env = {});
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  // The exit code (128 + n for a death by signal n), or -1 when the program has not ended
  // within the time.
  int Wait(int seconds);
  void Signal(int sig) const;
  // Whether the program that ended died by a signal.
  bool Signaled() const { return signaled_; }
  pid_t pid() const { return pid_; }

  std::string Out() const;
  std::string Err() const;

 private:
  pid_t pid_ = -1;
  bool signaled_ = false;
  std::string out_path_, err_path_;
};

// Types a key (an xdotool key name such as Next, F11 or alt+Return) into the window.
void TypeKey(const std::string& x_display, Window window, const char* key);
// A key that closes the window: the window may be gone before the key's release is sent,
// which xdotool reports as an error.
void TypeKeyThatCloses(const std::string& x_display, Window window, const char* key);

// Waits until the frame log holds at least min_lines lines (the fade-in and whatever
// motion is expected have been shown) and then has had no new line for quiet_ms: the
// picture stands still. A slow start of the program is no quiet time.
void WaitForStillPicture(const std::string& frames, int quiet_ms, size_t min_lines);

// A PNG file as 8-bit RGB; empty when it cannot be read.
std::vector<uint8_t> ReadPngRgb(const std::string& path, int* width, int* height);

// The art the window tests show: 60 numbered rows of coloured blocks, taller than the
// screen, without blinking cells, so two looks at a still picture see the same pixels.
std::string TallArt();
