#pragma once
// Starting and ending a brelvane-worker process, shared by the conversion slots and the probe.
//
// Any thread.

#include <sys/types.h>

#include <string>
#include <vector>

struct SpawnedWorker {
  pid_t pid = -1;
  int socket = -1;  // the engine's end of the pair, close-on-exec
};

// Starts `executable` with its end of a new SOCK_SEQPACKET pair as descriptor 3 and, when
// `extraFd` is not negative, that descriptor as 4. Its arguments are the engine's process id and
// `args`. With `endWithThread` it is sent SIGTERM when the calling thread ends. `what` names the
// process in an error ("the conversion process").
bool SpawnWorker(const std::string& executable, const std::vector<std::string>& args, int extraFd,
                 bool endWithThread, const std::string& what, SpawnedWorker& spawned, std::string& error);

// Waits a moment for a process that is leaving, then kills and reaps it.
void ReapOrKill(pid_t pid);

// "signal 11 (SIGSEGV)", "exit status 3": how a process with this wait status ended.
std::string EndText(int waitStatus);
// For a coded message: the file, then "signal", "exit" or "wait", the number and a signal's name.
std::vector<std::string> EndArgs(const std::string& file, int waitStatus);
