// Ending the run. Every way out goes through here, so the front end can restore the
// host terminal and write its dumps, and the outputs opened for the run are closed.
#pragma once

#include <string>
#include <vector>

// Runs once, newest first, when the run ends, with the exit code the run ends with.
using EndHook = void (*)(int exit_code);
void ProcessOnEnd(EndHook hook);

// An output the run was asked for (a dump, a frame log) could not be written: the run ends
// with exit code 2 (at once, unless it is ending already), and the reason is printed on
// standard error as the last thing, once the terminal is restored.
void ProcessOutputFailed(const std::string& reason);

// Something the user should hear of that did not stop the run (an art file that could not
// be read, a name on the command line that matched nothing): told on standard error as one
// line "vekview: warning: NOTE" once the run has ended and the display has closed, so the
// terminal shows it. Each note once, in the order they came.
void ProcessNoteAtEnd(const std::string& note);
// The notes made so far, in order; for tests.
const std::vector<std::string>& ProcessNotes();

[[noreturn]] void EndProcess(int exit_code);

// The user asked from outside the program to end the run (closed the window). The program
// registers how its own end goes (the music fades out first); without a handler, or when
// the handler returns, the run ends at once with the exit code.
using EndRequestHandler = void (*)(int exit_code);
void ProcessOnEndRequest(EndRequestHandler handler);
[[noreturn]] void ProcessRequestEnd(int exit_code);
