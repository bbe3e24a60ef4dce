#include "engine/library/WorkerSpawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/worker/WorkerChannel.h"

namespace {

// Puts `fd` under the number `target` in the new process, without close-on-exec.
bool Place(int fd, int target) {
  if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;
  return ::dup2(fd, target) >= 0;
}

}  // namespace

bool SpawnWorker(const std::string& executable, const std::vector<std::string>& args, int extraFd,
                 bool endWithThread, const std::string& what, SpawnedWorker& spawned, std::string& error) {
  if (::access(executable.c_str(), X_OK) != 0) {
    error = "Cannot start " + what + " \"" + executable + "\": " + std::strerror(errno);
    return false;
  }
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    error = "Cannot start " + what + ": " + std::strerror(errno);
    return false;
  }
  // Everything the new process needs is made before fork: after it, only async-signal-safe calls.
  const std::string parentPid = std::to_string(::getpid());
  std::vector<char*> argv{const_cast<char*>(executable.c_str()), const_cast<char*>(parentPid.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // The extra descriptor must not sit where the socket goes.
  const int extra = extraFd == worker::kWorkerSocketFd ? ::fcntl(extraFd, F_DUPFD_CLOEXEC, 10) : extraFd;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A group of its own keeps the terminal's Ctrl-C for the program, which stops the
    // conversions properly.
    if (endWithThread) ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::setpgid(0, 0);
    if (!Place(pair[1], worker::kWorkerSocketFd)) ::_exit(127);
    if (extra >= 0 && !Place(extra, worker::kWorkerSocketFd + 1)) ::_exit(127);
    ::execv(argv[0], argv.data());  // the environment as it is (sanitizer and heap-check settings)
    ::_exit(127);
  }
  if (extra != extraFd) ::close(extra);
  ::close(pair[1]);
  if (pid < 0) {
    ::close(pair[0]);
    error = "Cannot start " + what + ": " + std::strerror(errno);
    return false;
  }
  spawned = {pid, pair[0]};
  return true;
}

void ReapOrKill(pid_t pid) {
  using namespace std::chrono_literals;
  int status = 0;
  for (int i = 0; i < 20; ++i) {
    if (::waitpid(pid, &status, WNOHANG) != 0) return;
    std::this_thread::sleep_for(10ms);
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

std::string EndText(int waitStatus) {
  if (WIFSIGNALED(waitStatus)) {
    const int number = WTERMSIG(waitStatus);
    const char* name = sigabbrev_np(number);
    return "signal " + std::to_string(number) + (name ? std::string(" (SIG") + name + ")" : std::string());
  }
  if (WIFEXITED(waitStatus)) return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
  return "wait status " + std::to_string(waitStatus);
}

std::vector<std::string> EndArgs(const std::string& file, int waitStatus) {
  if (WIFSIGNALED(waitStatus)) {
    const char* name = sigabbrev_np(WTERMSIG(waitStatus));
    return {file, "signal", std::to_string(WTERMSIG(waitStatus)),
            name ? std::string("SIG") + name : std::string()};
  }
  if (WIFEXITED(waitStatus)) return {file, "exit", std::to_string(WEXITSTATUS(waitStatus)), {}};
  return {file, "wait", std::to_string(waitStatus), {}};
}
