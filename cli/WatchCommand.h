#pragma once
// brelvane-convert --watch: converts each file that appears in a folder, once it has stopped
// changing, with the settings of the command line, until a stop request. Files arriving during a
// conversion wait for it to end and then go together. What has been converted, or has failed, is
// remembered (cli/WatchState.h), so neither a restart nor a file that cannot be converted makes
// the same work twice; the watch's own files (outputs, temporary files, "_(partial)" files of a
// stopped conversion) are never taken as sources.
//
// Runs on the calling thread (see cli/Batch.h).

#include <functional>

#include "cli/CommandLine.h"
#include "cli/RunReport.h"
#include "engine/api/MediaEngine.h"

// Returns the exit status: 0 after a stop request, 1 when the folder cannot be watched (or is
// gone) or the state file cannot be written.
int RunWatchCommand(const CliRequest& request, IMediaEngine& engine, const ConsoleOutput& console,
                    const std::function<int()>& interrupts);

// A "_(partial)" or "_(partial_N)" file: what a stopped conversion keeps.
bool IsPartialOutputName(const std::string& path);
