// Running the real vekview binary headless on a temporary drive tree.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "temp_tree.h"

struct RunSetup {
  std::string cwd;                         // host working directory of the run
  std::vector<std::string> args;           // after the automation options
  std::string drives;                      // VEKVIEW_DRIVES as given (empty: the default map)
  std::string keys;                        // --keys; empty: no script
  std::map<std::string, std::string> env;  // further variables (PATH, HOME, XDG_CONFIG_HOME)
  std::string binary;                      // empty: the vekview just built
  unsigned time_limit_s = 0;               // a run still going then ends by SIGALRM; 0: none
  bool automation = true;                  // false: no --display, --dump and --frames added
};

struct RunResult {
  int exit_code = -1;
  std::string out;                  // standard output
  std::string err;                  // standard error
  std::vector<std::string> screen;  // the 25 rows of the final screen
  std::string json;                 // the .json dump
  std::vector<std::string> frames;  // frame log lines
};

// Runs vekview --display=headless with dumps and a frame log written outside the tree.
RunResult RunVekview(const RunSetup& setup);

// A copy of the vekview binary just built, in dir and open to everyone, for a test that
// acts as an ordinary user: that user may not reach the build tree (a checkout in root's
// home). Its path.
std::string BinaryOpenToAll(const TempTree& dir);

// The whole content of a host file; empty when it cannot be read.
std::string ReadHostFile(const std::string& path);

// The rows of a screen dump with trailing blanks removed.
std::string Trimmed(const std::string& row);

// count columns of a row of the final screen, from column (both from 1), as UTF-8.
std::string ScreenColumns(const RunResult& r, int row, int column, int count);
// The names in the picker's window (screen rows 3 to 9, columns 4 to 18), blanks removed.
std::vector<std::string> PickerNames(const RunResult& r);
// The attribute of a cell of the final screen (column and row from 1), from the .json dump;
// -1 when the dump has no such cell.
int CellAttr(const RunResult& r, int column, int row);
