#pragma once
// The process that converts one task: forked by the worker for each task, it confines itself to
// the task's folders, converts, reports over the socket it shares with the worker and ends.

#include "engine/worker/WorkerMessages.h"

namespace worker {

// Runs in the freshly forked process, which has a single thread and SIGTERM blocked; returns its
// exit status.
int RunTaskProcess(int socketFd, const TaskMessage& task);

}  // namespace worker
