// Many art files exported in one run: worker processes, each a machine of its own, take
// the files one after another until none is left, while the first process gathers what
// they report and shows the progress.
#pragma once

#include <string>
#include <vector>

#include "export/export.h"

struct BatchRequest {
  std::vector<std::string> art_host_paths;  // as the user named them
  std::string out_dir;                      // where the exports go (made when missing)
  ExportLook look;                          // its format names the files
  int jobs = 0;  // worker processes; 0: one for each core the run may use
};

// Exports every file, each failure named on a line of its own on standard error, with a
// progress bar there while it is a terminal. kExitNormal when every file was exported,
// else kExitUsage.
int ExportBatch(const BatchRequest& request);
