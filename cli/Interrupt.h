#pragma once
// Stop requests from outside. Ctrl-C (SIGINT), SIGTERM and SIGHUP ask the run to stop cleanly; a
// second one of them ends the process at once, after removing the temporary files of the
// conversions under way (nothing half-written is left, nothing looks finished). A broken pipe
// (SIGPIPE: whoever read the output went away) stops cleanly too, but never ends the process at
// once: the messages that follow it would break the pipe again.

// Installs the handlers. removeTemporaryFiles runs inside the handler of the second request: it
// must be async-signal-safe.
void InstallInterruptHandler(void (*removeTemporaryFiles)());
// How many stop requests have arrived so far (a broken pipe counts once).
int InterruptCount();
