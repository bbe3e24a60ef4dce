#include "cli/Interrupt.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <cstdlib>
#else
#include <unistd.h>
#endif

namespace {

// A signal handler can reach nothing but a global; a lock-free atomic is safe to touch from it.
std::atomic<int> gInterrupts{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
  if (gInterrupts.fetch_add(1) >= 1) {
#ifdef _WIN32
    std::_Exit(130);
#else
    _exit(130);
#endif
  }
}

}  // namespace

void InstallInterruptHandler() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

int InterruptCount() { return gInterrupts.load(); }
