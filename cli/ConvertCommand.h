#pragma once
// The work of brelvane-convert once its flags are read: each file is probed and turned into a task
// exactly as the window's add-file action does, then either printed (dry run) or converted by the
// engine with a running display.
//
// Runs on the calling thread; the engine's events arrive on its worker threads and are handed
// over through a queue, so everything printed comes from the calling thread.

#include <functional>
#include <ostream>

#include "cli/CommandLine.h"
#include "engine/api/MediaEngine.h"

struct ConsoleOutput {
  std::ostream& results;   // dry-run records and the final result of each file
  std::ostream& messages;  // progress, log lines and errors
  bool terminal = false;   // messages go to a terminal: redraw progress lines in place
};

// Returns the exit status: 0 every file converted (or printed), 1 any failed, 2 a clip that a file
// cannot hold (nothing is converted then).
// interrupts: how many stop requests the user has made so far.
int RunConvertCommand(const CliRequest& request, IMediaEngine& engine, const ConsoleOutput& console,
                      const std::function<int()>& interrupts);
