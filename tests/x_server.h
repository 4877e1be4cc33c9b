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
#include <string>
#include <vector>

bool OnPath(const char* program);

// An Xvfb server on a free display number, stopped with the test.
class XServer {
 public:
  // False with the reason when no server could be started.
  bool Start(std::string* reason);
  ~XServer();

  const std::string& name() const { return name_; }
  Display* display() const { return display_; }

  // The mapped top-level window of that title, or 0.
  Window FindWindow(const char* title) const;
  Window WaitForWindow(const char* title, int seconds) const;
  // The window's pixels as 8-bit RGB.
  std::vector<uint8_t> Screenshot(Window window, int* width, int* height) const;
  // What a window manager sends when the user closes the window.
  void AskToClose(Window window) const;
  // Kills the server at once (after closing the test's own connection to it).
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

// Waits until the frame log holds at least min_lines lines (the fade-in and whatever
// motion is expected have been shown) and then has had no new line for quiet_ms: the
// picture stands still. A slow start of the program is no quiet time.
void WaitForStillPicture(const std::string& frames, int quiet_ms, size_t min_lines);

// A PNG file as 8-bit RGB; empty when it cannot be read.
std::vector<uint8_t> ReadPngRgb(const std::string& path, int* width, int* height);
