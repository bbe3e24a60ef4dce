#pragma once
// The work of brelvane-convert once its flags are read: each file is probed and turned into a task
// exactly as the window's add-file action does, then either printed (dry run) or converted by the
// engine with a running display (text for a person, JSON lines with --json).
//
// Runs on the calling thread (see cli/Batch.h).

#include <functional>

#include "cli/CommandLine.h"
#include "cli/RunReport.h"
#include "engine/api/MediaEngine.h"

// Returns the exit status: 0 every file converted (or printed), 1 any failed, 2 a clip that a file
// cannot hold (nothing is converted then).
// interrupts: how many stop requests the user has made so far.
int RunConvertCommand(const CliRequest& request, IMediaEngine& engine, const ConsoleOutput& console,
                      const std::function<int()>& interrupts);
