#pragma once

// The run from the file checks to the last exit code. Never returns.
[[noreturn]] void RunMainSequence();
