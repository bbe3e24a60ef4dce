#pragma once
// How a run is shown: for a person, a progress block redrawn in place on a terminal and the result
// of each file once its batch is over; for a script, one JSON object per line as things happen.
//
// Called on the run's controlling thread only.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/RunCounts.h"
#include "tasks/TaskQueue.h"

struct ConsoleOutput {
  std::ostream& results;   // dry-run records, the result of each file, JSON lines
  std::ostream& messages;  // progress for a person, log lines and errors
  bool terminal = false;   // messages go to a terminal: redraw progress lines in place
};

class RunReport {
 public:
  virtual ~RunReport() = default;
  // The task just added at `row`: waiting for the run, or Failed when it could not be added.
  virtual void Added(const TaskQueue& tasks, int row) = 0;
  // A line of the engine's log; task is null for a line about the whole run.
  virtual void Log(const ListedTask* task, int level, const std::string& line) = 0;
  // A line of the program's own for a person.
  virtual void Note(const std::string& text) = 0;
  // After each turn of the engine's news: the running tasks' progress.
  virtual void Progress(const TaskQueue& tasks) = 0;
  // The end of the task at `row`, as it happens.
  virtual void Ended(const TaskQueue& tasks, int row) = 0;
  // The run of these tasks is over; a task still waiting was never started.
  virtual void BatchEnded(const TaskQueue& tasks) = 0;
  // Nothing more follows.
  virtual void RunEnded(const RunCounts& counts) = 0;
};

std::unique_ptr<RunReport> MakeTextReport(const ConsoleOutput& console);
std::unique_ptr<RunReport> MakeJsonReport(const ConsoleOutput& console);
