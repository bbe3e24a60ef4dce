#pragma once
// Scheduling priority of a conversion worker. Applied by the worker to itself before its first
// task; the encoder threads that FFmpeg starts from it inherit it.

#include "engine/api/Options.h"

// Best effort: a priority the system refuses leaves the thread as it is.
void ApplyWorkerPriority(TThreadPriority priority);
