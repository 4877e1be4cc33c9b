#pragma once

// The run from the file checks to the last exit code. Never returns.
[[noreturn]] void RunMainSequence();

// The whole program once the PC is on and its display set: the modules that prepare
// themselves (the display check, the ANSI interpreter, the module-player kit), then the
// main sequence. A request from outside to end the run (the window closed) ends it as the
// program's own end does: the music fades out and stops first. Never returns.
[[noreturn]] void RunProgram();

// A settings file saved with LF line ends reads as one line, so every setting comes back
// empty: said on standard error (before a screen opens, so it stays readable).
void WarnOfLfSettingsFile();
