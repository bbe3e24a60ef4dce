#pragma once
// The worker processes of this engine, kept where a signal handler can reach them: a process that
// must end at once (a second Ctrl-C) has them remove their conversions' temporary outputs first.
//
// Register and Unregister are thread-safe; EndRegisteredWorkers is async-signal-safe.

#include <sys/types.h>

// Returns a slot to unregister with, or -1 when every slot is taken.
int RegisterWorker(pid_t pid);
void UnregisterWorker(int slot);

// Asks every registered worker to end (SIGTERM: the worker ends its task's process, which
// removes its temporary output) and waits a moment for each to go.
void EndRegisteredWorkers() noexcept;
