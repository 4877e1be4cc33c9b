// One tmux server of our own on a private socket, with a pane that runs an interactive
// shell: what the tests type reaches a real terminal, and what it shows is read back.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

inline bool HaveTmux() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// One tmux server of our own (a private socket), one pane with an interactive shell.
class Tmux {
 public:
  // A socket per session: a server still shutting down never takes the next session.
  Tmux(int columns, int rows)
      : socket_("vektest-" + std::to_string(getpid()) + "-" + std::to_string(++sessions_)) {
    std::string shell = access("/bin/bash", X_OK) == 0 ? "bash --norc --noprofile -i" : "sh -i";
    Command("-f /dev/null new-session -d -s vek -x " + std::to_string(columns) + " -y " +
            std::to_string(rows) + " \"env PS1='$ ' " + shell + "\"");
  }
  ~Tmux() { Command("kill-server"); }

  std::string Command(const std::string& args) {
    std::string line = "tmux -L " + socket_ + " " + args + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(line.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    return out;
  }

  // Types a line into the shell.
  void Type(const std::string& text) {
    Command("send-keys -t vek -l '" + text + "'");
    Command("send-keys -t vek Enter");
  }
  void Keys(const std::string& names) { Command("send-keys -t vek " + names); }
  std::string Screen() { return Command("capture-pane -t vek -p"); }
  // The screen with its colours and attributes as escape sequences (capture-pane -e).
  std::string ScreenWithColours() { return Command("capture-pane -t vek -p -e"); }
  std::string Flag(const char* name) {
    std::string v = Command(std::string("display -p -t vek '#{") + name + "}'");
    while (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
  }
  void Resize(int columns, int rows) {
    Command("resize-window -t vek -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }

  bool WaitFor(const std::function<bool(const std::string&)>& ready, int timeout_ms = 15000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
      if (ready(Screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool WaitForText(const std::string& text, int timeout_ms = 15000) {
    return WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; },
                   timeout_ms);
  }

 private:
  static inline int sessions_ = 0;
  std::string socket_;
};
