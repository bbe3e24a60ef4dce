#pragma once
// Marks the hand-over of an engine event from a worker thread to the GUI thread through Qt's
// posted-event queue for ThreadSanitizer, which cannot see the order that queue gives (Qt locks
// it with futexes that the sanitizer does not watch). No code at all in other builds.

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
// On the worker, just before posting.
inline void HandOffPosted(void* channel) { __tsan_release(channel); }
// On the GUI thread, first thing in the posted call.
inline void HandOffReceived(void* channel) { __tsan_acquire(channel); }
#else
inline void HandOffPosted(void*) {}
inline void HandOffReceived(void*) {}
#endif
