#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/exit_codes.h"
#include "platform/short_string.h"

namespace {

std::vector<EndHook> end_hooks;
bool ending = false;
int end_exit_code = 0;
int end_signal = 0;  // the run ends by this signal once its hooks have run
bool on_error_asked = false;
bool ends_on_error = false;
std::vector<std::string> failures;
std::vector<std::string> notes;  // told after the display has closed

enum class Request { kNone, kAsTheProgramEnds, kAtOnce };
EndRequestHandler end_request_handler = nullptr;
Request request = Request::kNone;
int request_exit_code = 0;
int request_signal = 0;
bool handler_running = false;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t caught_signal = 0;

void OnEndSignal(int sig) {
  if (caught_signal == 0) caught_signal = sig;
}

// A caught signal becomes an end at once, unless such an end was requested before it.
void TakeCaughtSignal() {
  const int sig = caught_signal;
  if (sig == 0 || request == Request::kAtOnce) return;
  request = Request::kAtOnce;
  request_exit_code = 128 + sig;
  request_signal = sig;
}

}  // namespace

void ProcessDieBy(int sig) {
  signal(sig, SIG_DFL);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, sig);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void ProcessOnEnd(EndHook hook) {
  end_hooks.push_back(hook);
}

void ProcessOutputFailed(const std::string& reason) {
  failures.push_back(reason);
  if (!ending) EndProcess(kExitUsage);
}

void ProcessNoteAtEnd(const std::string& note) {
  if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
}

void ProcessTellNotes() {
  for (const std::string& note : notes)
    std::fprintf(stderr, "vekview: warning: %s\n", PrintableText(note).c_str());
  notes.clear();
}

const std::vector<std::string>& ProcessNotes() {
  return notes;
}

std::vector<std::string> ProcessEndMessages() {
  std::vector<std::string> lines;
  for (const std::string& note : notes) lines.push_back("vekview: warning: " + PrintableText(note));
  for (const std::string& reason : failures) lines.push_back("vekview: " + PrintableText(reason));
  return lines;
}

void EndProcess(int exit_code) {
  // A hook that ends the run itself must not run the hooks again.
  if (!ending) {
    ending = true;
    TakeCaughtSignal();
    if (request == Request::kAtOnce) {
      exit_code = request_exit_code;
      end_signal = request_signal;
    }
    ends_on_error = on_error_asked && request != Request::kAtOnce;
    if (!failures.empty()) exit_code = kExitUsage;
    end_exit_code = exit_code;
    for (auto hook = end_hooks.rbegin(); hook != end_hooks.rend(); ++hook) (*hook)(exit_code);
    // The outputs were written with the exit code already decided; a signal that came
    // while a hook ran (the window keeping an error screen) still ends the run by itself,
    // so a shell loop stops at Ctrl-C.
    TakeCaughtSignal();
    if (end_signal == 0 && request == Request::kAtOnce) end_signal = request_signal;
  }
  std::fflush(stdout);
  for (const std::string& line : ProcessEndMessages()) std::fprintf(stderr, "%s\n", line.c_str());
  if (!failures.empty()) std::exit(kExitUsage);
  if (end_signal != 0) ProcessDieBy(end_signal);
  std::exit(end_exit_code);
}

void EndProcessOnError(int exit_code) {
  if (!ending) on_error_asked = true;
  EndProcess(exit_code);
}

bool ProcessEndsOnError() {
  return ends_on_error;
}

bool ProcessEndSignalCaught() {
  return caught_signal != 0;
}

void ProcessOnEndRequest(EndRequestHandler handler) {
  end_request_handler = handler;
}

void ProcessRequestEnd(int exit_code) {
  if (request != Request::kNone) return;
  request = Request::kAsTheProgramEnds;
  request_exit_code = exit_code;
}

void ProcessRequestEndAtOnce(int exit_code) {
  TakeCaughtSignal();
  if (request == Request::kAtOnce) return;
  // Also while the program's own end that a closed window asked for is under way.
  request = Request::kAtOnce;
  request_exit_code = exit_code;
  request_signal = 0;
}

void ProcessCatchEndSignals() {
  for (int sig : kEndSignals) {
    struct sigaction action = {};
    if (sigaction(sig, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = OnEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
  }
}

bool ProcessLatchEndSignal(int sig) {
  if (caught_signal != 0) return false;
  caught_signal = sig;
  return true;
}

bool ProcessEndRequested() {
  TakeCaughtSignal();
  return !ending && request != Request::kNone;
}

void ProcessActOnEndRequest() {
  if (!ProcessEndRequested()) return;
  if (request == Request::kAtOnce) EndProcess(request_exit_code);
  // The handler waits while the music fades, and the keyboard may be asked meanwhile.
  if (handler_running) return;
  handler_running = true;
  if (end_request_handler != nullptr) end_request_handler(request_exit_code);
  EndProcess(request_exit_code);
}
