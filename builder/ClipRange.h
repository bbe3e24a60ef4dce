#pragma once
// The clip marked on the dialog's track bar, in the milliseconds the engine takes.

#include <cstdint>

#include "builder/DialogSnapshot.h"

// chkCutClip enabled and ticked with a clip whose end is above 0 and above its start.
bool ClipSelected(const DialogSnapshot& dialog);

// The dialog's track-bar units in milliseconds: units × FTimeStep ÷ 1000 as a 64-bit product, a
// quotient truncated toward zero and cut to its low 32 bits.
int32_t UnitsToMs(int64_t units, int64_t timeStepUs);
int32_t UsToMs(int64_t us);

// A start outside 0..duration falls back to 0; an end not after the start or beyond the source's
// end becomes the source's end.
void ClampClip(int32_t durationMs, int32_t& startMs, int32_t& endMs);

// Each reads the dialog and the probe's duration afresh and clamps on its own.
int32_t GetClipStart(const DialogSnapshot& dialog, int64_t durationUs);
int32_t GetClipLength(const DialogSnapshot& dialog, int64_t durationUs);
