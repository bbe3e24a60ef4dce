/*
 * Lowers the calling thread's scheduling priority to match TThreadPriority. On Windows each level
 * maps to a thread priority constant, and Normal sets the normal level explicitly. Elsewhere, Idle
 * first tries SCHED_IDLE where that policy exists. Otherwise a nice value is chosen, but it is
 * applied only on Linux, per thread.
 */
#include "engine/worker/WorkerPriority.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

void ApplyWorkerPriority(TThreadPriority priority) {
#if defined(_WIN32)
  int level = THREAD_PRIORITY_NORMAL;
  switch (priority) {
    case TThreadPriority::Idle:
      level = THREAD_PRIORITY_IDLE;
      break;
    case TThreadPriority::Lowest:
      level = THREAD_PRIORITY_LOWEST;
      break;
    case TThreadPriority::Lower:
      level = THREAD_PRIORITY_BELOW_NORMAL;
      break;
    case TThreadPriority::Normal:
      break;
  }
  SetThreadPriority(GetCurrentThread(), level);
#else
  if (priority == TThreadPriority::Idle) {
#if defined(SCHED_IDLE)
    sched_param param{};
    // Returns on success; when the policy is refused, Idle falls through to nice 19.
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0) return;
#endif
  }
  // On Linux the nice value belongs to the thread (PRIO_PROCESS with a thread id), and threads
  // started from it later inherit it.
  int nice = 0;
  switch (priority) {
    case TThreadPriority::Idle:
      nice = 19;
      break;
    case TThreadPriority::Lowest:
      nice = 10;
      break;
    case TThreadPriority::Lower:
      nice = 5;
      break;
    case TThreadPriority::Normal:
      nice = 0;
      break;
  }
#if defined(__linux__)
  const auto self = static_cast<id_t>(syscall(SYS_gettid));
  // The nice value only ever rises: a thread already at nice 12 that asks for Lower (5) keeps 12.
  if (getpriority(PRIO_PROCESS, self) < nice) setpriority(PRIO_PROCESS, self, nice);
#endif
#endif
}
