#pragma once
// Where a task's time goes, for bench/task_phases.sh: with BRELVANE_PHASE_TIMES set, a task's
// process notes when each phase of its work ends and logs them in one line before its result.
// Unset, Mark costs one test of a flag.

#include <string>

namespace ff::phases {

// The moment the times count from (the task's arrival, before its process is forked); does
// nothing unless BRELVANE_PHASE_TIMES is set.
void Start();
// The phase called `name` (a literal) ends now.
void Mark(const char* name);
// "Phase times (ms): forked 0.4, confined 0.2, …"; empty when not counting.
std::string Line();

}  // namespace ff::phases
