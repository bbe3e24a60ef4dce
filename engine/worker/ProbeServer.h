#pragma once
// brelvane-worker as the probe process: it keeps one media probe open between requests (so that
// the preview's seeks reuse the open source) and answers the engine's requests one at a time,
// the checks made when a task is added among them. A decoder that crashes or hangs on a damaged
// file ends only this process; the engine starts another.

namespace worker {

// Serves the requests arriving on socketFd until the engine closes it (or goes); pictures go to
// the memory file pixelsFd. Returns the process's exit status.
int RunProbeServer(int socketFd, int pixelsFd, int enginePid);

}  // namespace worker
