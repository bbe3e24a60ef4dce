#pragma once
// How the tasks of a run of brelvane-convert ended.

#include "tasks/TaskState.h"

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
