// Ending the run. Every way out goes through here, so the front end can restore the
// host terminal and write its dumps.
#pragma once

[[noreturn]] void EndProcess(int exit_code);
