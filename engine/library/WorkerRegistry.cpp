#include "engine/library/WorkerRegistry.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <atomic>

namespace {

constexpr int kSlots = 64;  // far more than conversions run at once

std::atomic<pid_t> gWorkers[kSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free);

}  // namespace

int RegisterWorker(pid_t pid) {
  for (int i = 0; i < kSlots; ++i) {
    pid_t expected = 0;
    if (gWorkers[i].compare_exchange_strong(expected, pid)) return i;
  }
  return -1;
}

void UnregisterWorker(int slot) {
  if (slot >= 0 && slot < kSlots) gWorkers[slot].store(0);
}

void EndRegisteredWorkers() noexcept {
  for (std::atomic<pid_t>& worker : gWorkers)
    if (const pid_t pid = worker.load(); pid > 0) ::kill(pid, SIGTERM);
  // Up to two seconds in all: a conversion's process removes its file at once.
  const timespec step{0, 10 * 1000 * 1000};
  int waitedSteps = 0;
  for (std::atomic<pid_t>& worker : gWorkers) {
    const pid_t pid = worker.load();
    if (pid <= 0) continue;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0 && waitedSteps < 200) {
      ::nanosleep(&step, nullptr);
      ++waitedSteps;
    }
  }
}
