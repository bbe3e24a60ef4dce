#pragma once
// A task's progress as the engine reports it while it converts.

#include <cstdint>

struct TaskProgress {
  int64_t positionMs = 0;
  int64_t totalMs = 0;  // 0 or less when unknown
  int frameRate = 0;
  int64_t outputBytes = 0;
};
