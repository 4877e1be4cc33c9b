#include "platform/process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/exit_codes.h"
#include "platform/short_string.h"

namespace {

std::vector<EndHook> end_hooks;
bool ending = false;
std::vector<std::string> failures;
std::vector<std::string> notes;  // told after the display has closed
EndRequestHandler end_request_handler = nullptr;
bool end_requested = false;

}  // namespace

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

const std::vector<std::string>& ProcessNotes() {
  return notes;
}

void EndProcess(int exit_code) {
  // A hook that ends the run itself must not run the hooks again.
  if (!ending) {
    ending = true;
    if (!failures.empty()) exit_code = kExitUsage;
    for (auto hook = end_hooks.rbegin(); hook != end_hooks.rend(); ++hook) (*hook)(exit_code);
  }
  std::fflush(stdout);
  for (const std::string& note : notes)
    std::fprintf(stderr, "vekview: warning: %s\n", PrintableText(note).c_str());
  for (const std::string& reason : failures)
    std::fprintf(stderr, "vekview: %s\n", PrintableText(reason).c_str());
  std::exit(failures.empty() ? exit_code : kExitUsage);
}

void ProcessOnEndRequest(EndRequestHandler handler) {
  end_request_handler = handler;
}

void ProcessRequestEnd(int exit_code) {
  // A second request while the first one's end is under way (the handler waits while the
  // music fades) changes nothing.
  if (!end_requested && !ending && end_request_handler != nullptr) {
    end_requested = true;
    end_request_handler(exit_code);
  }
  EndProcess(exit_code);
}
