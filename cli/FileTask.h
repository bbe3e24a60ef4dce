#pragma once
// One source file of a run, as brelvane-convert follows it from adding to its end.

#include <chrono>
#include <cstddef>
#include <string>

#include "cli/ProgressText.h"
#include "tasks/TaskState.h"

struct FileTask {
  std::string source;
  std::string output;                      // the name given; at the end, the file kept (empty: nothing kept)
  size_t place = 0;                        // in its batch, from 0
  int index = -1;                          // the engine's task index
  TTaskState state = TTaskState::Waiting;  // until added, with no engine index
  std::string message;
  TaskProgress progress;
  std::chrono::steady_clock::time_point started;
};

// How the tasks of a run ended; a task that never started counts as skipped.
struct RunCounts {
  int converted = 0;
  int failed = 0;
  int stopped = 0;
  int skipped = 0;

  void Count(TTaskState state) {
    switch (state) {
      case TTaskState::Done:
        ++converted;
        break;
      case TTaskState::Failed:
        ++failed;
        break;
      case TTaskState::Stopped:
        ++stopped;
        break;
      default:
        ++skipped;
        break;
    }
  }
};
