/*
 * Counts stop signals in lock-free atomics that the handlers may touch, and lets the program read
 * them through InterruptCount. The first SIGINT, SIGTERM or SIGHUP only counts; the second runs
 * the registered removal and exits with status 130. SIGPIPE only sets a flag, which reads as one
 * request while no other has come.
 */
#include "cli/Interrupt.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <cstdlib>
#else
#include <unistd.h>
#endif

namespace {

// A signal handler can reach nothing but globals; lock-free atomics are safe to touch from it.
std::atomic<int> gInterrupts{0};
std::atomic<bool> gBrokenPipe{false};
std::atomic<void (*)()> gRemoveTemporaryFiles{nullptr};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<void (*)()>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
  // fetch_add returns the earlier count: 0 on the first request, so only the second and later end
  // the process.
  if (gInterrupts.fetch_add(1) >= 1) {
    if (auto remove = gRemoveTemporaryFiles.load()) remove();
#ifdef _WIN32
    std::_Exit(130);
#else
    // _exit skips atexit handlers and stream flushing, which may not run inside a handler.
    _exit(130);
#endif
  }
}

#ifndef _WIN32
extern "C" void OnBrokenPipe(int) { gBrokenPipe = true; }

void Handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}
#endif

}  // namespace

void InstallInterruptHandler(void (*removeTemporaryFiles)()) {
  gRemoveTemporaryFiles = removeTemporaryFiles;
#ifdef _WIN32
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
#else
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) Handle(signalNumber, OnInterrupt);
  // Replacing the default action, which ends the process, lets a write to a closed pipe fail with
  // EPIPE instead.
  Handle(SIGPIPE, OnBrokenPipe);
#endif
}

int InterruptCount() {
  const int interrupts = gInterrupts.load();
  return interrupts > 0 ? interrupts : (gBrokenPipe.load() ? 1 : 0);
}
