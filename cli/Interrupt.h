#pragma once
// Ctrl-C: the first one asks the run to stop cleanly, a second one ends the process at once (the
// engine's temporary files keep their temporary names, so nothing looks finished).

// Installs the handler for SIGINT and SIGTERM.
void InstallInterruptHandler();
// How many interrupts have arrived so far.
int InterruptCount();
