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
// Tells the notes made so far on standard error now and forgets them: for a run that ends
// without a display (an export), after each file.
void ProcessTellNotes();
// The lines the run tells on standard error as it ends, as they are printed: its notes,
// then the outputs that could not be written. A front end that the user may see without
// a terminal (a window started from the desktop) shows them itself before it closes.
std::vector<std::string> ProcessEndMessages();

// Ends the run with the exit code, or with that of an end requested at once (below) that
// came before it: a signal during the closing animation still ends the run by the signal.
// A signal caught while the end hooks run ends the run by it once they are done.
[[noreturn]] void EndProcess(int exit_code);
// Ends the run as EndProcess does, on an error that the screen shows (the error screen, a
// run-time error's report): a front end whose picture goes with the run (the window) keeps
// it until the user has seen it, as a DOS screen stays when the prompt comes back.
[[noreturn]] void EndProcessOnError(int exit_code);
// True while the run ends on such an error, unless an end at once (a signal, the display
// gone) came before it.
bool ProcessEndsOnError();

// ---- Ends asked for from outside the program's own flow ---------------------------------
// The window closed, a signal, the display connection lost: such a request arrives while
// the program is anywhere, even inside an emulated port read or a host event handler, so
// it is only latched there. The keyboard acts on it at its next wait (KeyPressed,
// ReadKey), the moment a DOS program would have been interrupted from the keyboard, so the
// end runs from the program's own flow. The first request counts; later ones change
// nothing.

// The user asked to end the run (closed the window): it ends as the program's own end
// does, the registered handler running first (the music fades out), with the exit code.
using EndRequestHandler = void (*)(int exit_code);
void ProcessOnEndRequest(EndRequestHandler handler);
void ProcessRequestEnd(int exit_code);
// The run cannot go on (the display is gone): it ends at once, without the handler.
void ProcessRequestEndAtOnce(int exit_code);
// From now on SIGINT, SIGTERM and SIGHUP request an end at once (a signal ignored when the
// run started stays ignored). The run then ends by that signal itself, as it would have
// without the handler, once the end hooks have written every output; its exit code is
// 128 + the signal's number.
void ProcessCatchEndSignals();
// What those handlers do, for a front end that keeps signal handlers of its own: the
// signal requests the end. False when a signal has been caught already and its end has
// not come yet: the caller then ends the process by this one at once (a second Ctrl-C
// while the run is busy). Safe in a signal handler.
bool ProcessLatchEndSignal(int sig);

// Ends the process by the signal itself, as its default action would have, so a shell sees
// that the signal ended it (and a loop of runs stops at Ctrl-C, as it would for any
// program). Runs nothing else; safe in a signal handler.
[[noreturn]] void ProcessDieBy(int sig);

// True once SIGINT, SIGTERM or SIGHUP has been caught (ProcessCatchEndSignals), also while
// the run is ending: a front end waiting at the end stops waiting.
bool ProcessEndSignalCaught();

// True when an end has been requested and not yet acted on.
bool ProcessEndRequested();
// Ends the run when an end has been requested; returns at once when none has.
void ProcessActOnEndRequest();
