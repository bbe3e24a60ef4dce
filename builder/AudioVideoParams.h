#pragma once
// The dialog's audio and video choices and typed numbers, as output record fields. Choices on
// their first item (automatic, unchanged, the source's own size) and unticked boxes leave the
// field at its default.

#include "builder/DialogSnapshot.h"
#include "engine/api/Options.h"

// Channels, sample rate, volume, frame size, frame rate, aspect ratio, bit rates, video codec with
// its tag, audio codec; in that order.
void ApplyAudioVideoChoices(const DialogSnapshot& dialog, TOutputOptions& out);

// Cropping, then padding; both made even. Runs after the per-format step, which never changes them.
void ApplyCropAndPad(const DialogSnapshot& dialog, TOutputOptions& out);
