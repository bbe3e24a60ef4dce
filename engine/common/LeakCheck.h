#pragma once
// Conversions run in processes that end with _exit, which skips LeakSanitizer's check at exit. In
// a sanitizer build the task's process runs that check itself before it leaves, and the engine
// takes a process that ended badly after its result (the check found a leak) as a failed task, so
// that a leak in the conversion code fails the tests that ran it.

#if defined(__SANITIZE_ADDRESS__)
#define BRELVANE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRELVANE_LEAK_CHECKED 1
#endif
#endif

#ifdef BRELVANE_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace ff {

#ifdef BRELVANE_LEAK_CHECKED
inline constexpr bool kLeakChecked = true;
// Reports the leaks it finds and ends the process with the sanitizer's exit code.
inline void CheckLeaksBeforeExit() { __lsan_do_leak_check(); }
// While one lives, what this thread allocates is never reported as a leak.
struct UncheckedAllocations {
  UncheckedAllocations() { __lsan_disable(); }
  ~UncheckedAllocations() { __lsan_enable(); }
  UncheckedAllocations(const UncheckedAllocations&) = delete;
  UncheckedAllocations& operator=(const UncheckedAllocations&) = delete;
};
#else
inline constexpr bool kLeakChecked = false;
inline void CheckLeaksBeforeExit() {}
struct UncheckedAllocations {};
#endif

}  // namespace ff
