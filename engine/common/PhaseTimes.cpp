/*
 * Keeps one process-wide list of named instants and turns it into one log line. Start clears the
 * list, fixes the origin and switches counting on only when BRELVANE_PHASE_TIMES is non-empty.
 * Mark appends a name and the current time. Line reports each phase's length since the mark before
 * it.
 */
#include "engine/common/PhaseTimes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace ff::phases {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxMarks = 16;

struct Marks {
  bool counting = false;
  Clock::time_point origin;
  int count = 0;
  const char* names[kMaxMarks] = {};
  Clock::time_point times[kMaxMarks];
};

// One task at a time per process, marked from its conversion's thread.
Marks gMarks;

}  // namespace

void Start() {
  const char* wanted = std::getenv("BRELVANE_PHASE_TIMES");
  gMarks = Marks{};
  gMarks.counting = wanted && *wanted;
  gMarks.origin = Clock::now();
}

void Mark(const char* name) {
  // Marks past the sixteenth are dropped.
  if (!gMarks.counting || gMarks.count == kMaxMarks) return;
  gMarks.names[gMarks.count] = name;
  gMarks.times[gMarks.count++] = Clock::now();
}

std::string Line() {
  if (!gMarks.counting) return {};
  std::string line = "Phase times (ms):";
  Clock::time_point previous = gMarks.origin;
  // Each figure is measured from the previous mark, the first from the origin. Example: marks at
  // 0.4 ms and 0.6 ms give "Phase times (ms): forked 0.40, confined 0.20".
  for (int i = 0; i < gMarks.count; ++i) {
    char figure[32];
    std::snprintf(figure, sizeof figure, " %.2f",
                  std::chrono::duration<double, std::milli>(gMarks.times[i] - previous).count());
    line += std::string(i ? "," : "") + " " + gMarks.names[i] + figure;
    previous = gMarks.times[i];
  }
  return line;
}

}  // namespace ff::phases
