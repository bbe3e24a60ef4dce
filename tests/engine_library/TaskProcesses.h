#pragma once
// The processes that convert the engine's tasks, found the way the worker offers to tests: with
// BRELVANE_TEST_WORKER_PIDS naming a folder, it writes each task's process id there.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace enginetest {

// Points BRELVANE_TEST_WORKER_PIDS at an empty folder of this test program; call before the engine
// starts its workers (they read it when started) and before each run whose processes are looked for.
void NoteTaskProcesses();
// Waits for the id of the process converting task `index`; -1 after the timeout.
pid_t TaskProcess(int index, std::chrono::seconds timeout = std::chrono::seconds(30));
// The fields of /proc/<pid>/stat numbered as proc(5) numbers them (the name, field 2, kept whole);
// empty when the process has gone.
std::vector<std::string> ProcessStat(pid_t pid);
// Whether a process with this id exists (a zombie counts as gone).
bool ProcessRuns(pid_t pid);

}  // namespace enginetest
