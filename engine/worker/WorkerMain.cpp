// brelvane-worker: started by the engine library for each conversion slot, with its end of a
// socket pair as descriptor 3. It has loaded FFmpeg once; for each task it receives it forks a
// process that converts that task alone, waits for it and tells the engine how it ended, so
// that a crash, a kill or a hang of one conversion ends nothing but that conversion.
//
// Arguments: the engine's process id (the worker ends when that process has gone). With
// "--probe" after it, it is the engine's probe process instead (engine/worker/ProbeServer.h),
// with a memory file for pictures as descriptor 4.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/common/LeakCheck.h"
#include "engine/common/PhaseTimes.h"
#include "engine/worker/ProbeMessages.h"
#include "engine/worker/ProbeServer.h"
#include "engine/worker/TaskProcess.h"
#include "engine/worker/WorkerChannel.h"
#include "engine/worker/WorkerMessages.h"

namespace {

// The task's process while one runs; read by the signal handler.
std::atomic<pid_t> gTask{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

// The engine has gone or must end at once: the task's process removes its temporary output
// (its own SIGTERM handler) before this process leaves.
extern "C" void OnEnd(int) {
  if (const pid_t task = gTask.load(); task > 0) {
    ::kill(task, SIGTERM);
    ::kill(task, SIGCONT);  // a stopped process handles nothing
    int status = 0;
    while (::waitpid(task, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::_exit(0);
}

// For tests that end a conversion's process from outside: with BRELVANE_TEST_WORKER_PIDS set to a
// folder, each task's process id is written there as "task-<index>.pid" (written aside, then
// renamed, so that a reader never sees half of it).
void NoteTaskPid(int index, pid_t pid) {
  const char* folder = std::getenv("BRELVANE_TEST_WORKER_PIDS");
  if (!folder || !*folder) return;
  const std::string name = std::string(folder) + "/task-" + std::to_string(index) + ".pid";
  {
    std::ofstream file(name + ".new");
    file << pid << '\n';
  }
  std::rename((name + ".new").c_str(), name.c_str());
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const int fd = worker::kWorkerSocketFd;
  if (argc < 2 || ::fcntl(fd, F_GETFD) < 0) return 2;
  // Set before exec by the engine; the engine may have ended in between.
  if (std::to_string(::getppid()) != argv[1]) return 0;
  const bool probe = argc > 2 && std::string(argv[2]) == worker::kProbeModeArgument;
  if (probe && ::fcntl(worker::kProbePixelsFd, F_GETFD) < 0) return 2;
  // Descriptors the engine's process left open by mistake stay out of the conversions.
  ::close_range(probe ? worker::kProbePixelsFd + 1 : fd + 1, ~0U, 0);
  // The program's standard output may be a script's JSON lines: whatever a codec library prints
  // there goes to standard error instead.
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  ::signal(SIGPIPE, SIG_IGN);
  // SVT-AV1 prints its banner and settings to stderr unless this says otherwise; errors still
  // show. A level the user has set is kept.
  ::setenv("SVT_LOG", "1", 0);
  struct sigaction action = {};
  action.sa_handler = OnEnd;
  sigaction(SIGTERM, &action, nullptr);
  if (probe) return worker::RunProbeServer(fd, worker::kProbePixelsFd, std::atoi(argv[1]));

  std::string message;
  for (;;) {
    const worker::Received got = worker::ReceiveMessage(fd, message, -1);
    if (got == worker::Received::Closed) return 0;
    // A command for a task that has already ended arrives here: nothing to do.
    worker::TaskMessage task;
    if (got != worker::Received::Message || worker::KindOf(message) != worker::Kind::Task ||
        !worker::Decode(message, task))
      continue;
    ff::phases::Start();
    const pid_t workerPid = ::getpid();
    // SIGTERM waits until the task's process id is known (the handler must not miss it).
    sigset_t term, previous;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &previous);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The task's process ends with the worker; its SIGTERM handler (which it installs before it
      // lets SIGTERM in) removes its temporary output.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != workerPid) ::_exit(1);
      const int code = worker::RunTaskProcess(fd, task);
      ff::CheckLeaksBeforeExit();
      ::_exit(code);
    }
    gTask = pid > 0 ? pid : 0;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) {
      worker::SendMessage(fd, worker::Encode(worker::ResultMessage{
                                  false, true, "Cannot start the conversion process: fork failed", {}, {}}));
      worker::SendMessage(fd, worker::EncodeNumber(worker::Kind::Exited, 0));
      continue;
    }
    NoteTaskPid(task.index, pid);
    worker::SendMessage(fd, worker::EncodeNumber(worker::Kind::Started, pid));
    const int status = WaitFor(pid);
    gTask = 0;
    worker::SendMessage(fd, worker::EncodeNumber(worker::Kind::Exited, status));
  }
}
