/*
 * Keeps up to 64 temporary paths in fixed static slots so a signal handler can delete them without
 * allocating or locking. RegisterTemp claims a free slot by compare-exchange on `taken` and writes
 * the path under the slot's sequence counter; UnregisterTemp blanks the path, then frees the slot.
 * RemoveRegisteredTemps copies each taken slot and unlinks the copy only if the counter was even
 * and unchanged throughout.
 */
#include "engine/convert/output/TempRegistry.h"

#include <atomic>
#include <cstring>

#if !defined(_WIN32)
#include <unistd.h>
#else
#include <cstdio>
#endif

namespace ff {

namespace {

constexpr int kSlots = 64;  // far more than conversions run at once
// Includes the terminator, so paths of at most 4095 bytes are kept.
constexpr size_t kPathBytes = 4096;

// A sequence lock: `sequence` is odd while the path changes, so that the handler copies a path
// only when no thread wrote it meanwhile.
struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<unsigned> sequence{0};
  char path[kPathBytes] = {};
};

Slot gSlots[kSlots];

void WritePath(Slot& slot, const char* text, size_t length) {
  // Only the slot's owner writes it, so a relaxed load suffices; the counter goes e.g. 4, to 5
  // while copying, to 6 after.
  const unsigned s = slot.sequence.load(std::memory_order_relaxed);
  slot.sequence.store(s + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  std::memcpy(slot.path, text, length);
  slot.path[length] = '\0';
  slot.sequence.store(s + 2, std::memory_order_release);
}

}  // namespace

int RegisterTemp(const std::string& path) {
  if (path.empty() || path.size() >= kPathBytes) return -1;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    // The compare-exchange ensures two threads never claim the same slot.
    if (!gSlots[i].taken.compare_exchange_strong(expected, true)) continue;
    WritePath(gSlots[i], path.data(), path.size());
    return i;
  }
  return -1;
}

void UnregisterTemp(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  // Blanked before `taken` is cleared, so a handler that still sees the slot taken reads an empty
  // path and skips it.
  WritePath(gSlots[slot], "", 0);
  gSlots[slot].taken.store(false);
}

void RemoveRegisteredTemps() noexcept {
  for (Slot& slot : gSlots) {
    if (!slot.taken.load()) continue;
    char copy[kPathBytes];
    const unsigned before = slot.sequence.load(std::memory_order_acquire);
    // An odd or changed counter means a write overlapped the copy; the slot is skipped rather than
    // unlinking a torn path.
    if (before % 2 != 0) continue;
    std::memcpy(copy, slot.path, kPathBytes);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.sequence.load(std::memory_order_relaxed) != before) continue;
    // Guarantees unlink gets a terminated string.
    copy[kPathBytes - 1] = '\0';
    if (copy[0] == '\0') continue;
#if !defined(_WIN32)
    ::unlink(copy);
#else
    std::remove(copy);
#endif
  }
}

}  // namespace ff
