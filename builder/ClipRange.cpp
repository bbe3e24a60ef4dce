/*
 * Converts the dialog's clip marks and track-bar units into 32-bit milliseconds and clamps a clip
 * to the source's duration. Conversions keep the low 32 bits of 64-bit results rather than
 * saturating. Each Get function clamps its own copy of the snapshot's marks.
 */
#include "builder/ClipRange.h"

namespace {

// Wraps instead of overflowing, as the 64-bit arithmetic this mirrors does.
int64_t WrappingProduct(int64_t a, int64_t b) {
  // The multiplication is done unsigned, where wrapping is defined, and the result is cast back.
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

int32_t LowBits32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

struct Clip {
  int32_t startMs;
  int32_t endMs;
};

Clip ClampedClip(const DialogSnapshot& dialog, int64_t durationUs) {
  Clip c{dialog.clipStartMs, dialog.clipEndMs};
  ClampClip(UsToMs(durationUs), c.startMs, c.endMs);
  return c;
}

}  // namespace

bool ClipSelected(const DialogSnapshot& dialog) {
  return dialog.cutClipEnabled && dialog.cutClipChecked && dialog.clipEndMs > 0 &&
         dialog.clipEndMs > dialog.clipStartMs;
}

// For example, 150 units with a step of 40000 us give 6,000,000 / 1000 = 6000 ms.
int32_t UnitsToMs(int64_t units, int64_t timeStepUs) {
  return LowBits32(WrappingProduct(units, timeStepUs) / 1000);
}

int32_t UsToMs(int64_t us) { return LowBits32(us / 1000); }

void ClampClip(int32_t durationMs, int32_t& startMs, int32_t& endMs) {
  // With a duration of 10000, a start of 12000 becomes 0. An end of 2000 against a start of 3000
  // becomes 10000.
  if (startMs < 0 || startMs >= durationMs) startMs = 0;
  if (endMs <= startMs || endMs > durationMs) endMs = durationMs;
}

int32_t GetClipStart(const DialogSnapshot& dialog, int64_t durationUs) {
  return ClampedClip(dialog, durationUs).startMs;
}

int32_t GetClipLength(const DialogSnapshot& dialog, int64_t durationUs) {
  // For example, a start of 2000 and an end of 7000 inside a 10000 ms source give 5000.
  const Clip c = ClampedClip(dialog, durationUs);
  // Both lie in 0..duration after clamping unless the duration is negative (unknown).
  return LowBits32(static_cast<int64_t>(c.endMs) - c.startMs);
}
