#pragma once
// One batch of brelvane-convert: its files probed and added as the window's add-file action adds
// them, then converted by the engine while the news is shown. A list of files is one batch; a
// watched folder makes one batch of the files that have arrived each time the last batch is over.
//
// Runs on the calling thread; the engine's events arrive on its worker threads and are handed
// over through a queue, so the report is only ever called from the calling thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builder/OptionBuilder.h"
#include "cli/CommandLine.h"
#include "cli/RunReport.h"
#include "engine/api/MediaEngine.h"
#include "tasks/TaskQueue.h"

// Every source under the names it may be given by: an output must never be one of them.
std::set<std::string> SourceNames(const std::vector<std::string>& files);

struct AddSettings {
  std::ostream* records = nullptr;  // a dry run prints each task's records here
  // A clip that a file cannot hold fails that file (a watched folder) instead of ending the
  // adding as bad usage (a list given by hand).
  bool clipFailsTheFile = false;
};

// Adds each file of this run's shard. Every file of `files`, in its order, takes its output name
// in `naming` (one that cannot be read or belongs to another shard included), so that every shard
// names its files as a run over the whole list does. A clip that a file cannot hold stops the
// adding with `usageError` set, unless it fails the file. A file that cannot be added is in the
// queue as Failed, with why.
TaskQueue AddTasks(const CliRequest& request, const std::vector<std::string>& files, NamingContext& naming,
                   IMediaEngine& engine, RunReport& report, const AddSettings& settings,
                   std::string& usageError);

// Takes the engine's events for as long as it lives.
class EngineNews;

class BatchRunner {
 public:
  BatchRunner(IMediaEngine& engine, const CliRequest& request, RunReport& report);
  ~BatchRunner();

  // Converts the waiting tasks; returns once the run has ended. A stop request (interrupts() above
  // zero) breaks the run off cleanly. eachTurn, when given, runs on every turn of the wait (a few
  // times a second).
  void Convert(TaskQueue& tasks, const std::function<int()>& interrupts,
               const std::function<void()>& eachTurn = {});

 private:
  IMediaEngine& engine_;
  const CliRequest& request_;
  RunReport& report_;
  std::shared_ptr<EngineNews> news_;
  bool stopRequested_ = false;
};
