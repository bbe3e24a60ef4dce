#pragma once
// Texts of the running display: one line per running file and the final result lines.

#include <cstdint>
#include <string>

#include "tasks/TaskProgress.h"

// "12:03:04", hours not wrapped.
std::string FormatClock(int64_t ms);
// "812 B", "1.5 KiB", "12.0 MiB", "1.2 GiB".
std::string FormatSize(int64_t bytes);
// "name  42%  25 fps  00:01:02  1.2 MiB  ETA 00:00:40"; the percentage and ETA read "N/A" while
// the total or the elapsed time does not allow them.
std::string FormatProgressLine(const std::string& name, const TaskProgress& progress, int64_t elapsedMs);
