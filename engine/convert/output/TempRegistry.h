#pragma once
// The temporary outputs this process has open, kept where a signal handler can reach them: a
// process that must end at once (a second Ctrl-C) removes them first, so it leaves nothing behind
// that only the next run would clean up.
//
// Register and Unregister are thread-safe; RemoveRegisteredTemps is async-signal-safe and may run
// while they do.

#include <string>

namespace ff {

// Returns a slot to unregister with, or -1 when the path is not kept (too long, or every slot taken).
int RegisterTemp(const std::string& path);
void UnregisterTemp(int slot);

// unlink() of every registered path; safe inside a signal handler.
void RemoveRegisteredTemps() noexcept;

}  // namespace ff
