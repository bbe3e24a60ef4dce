#pragma once
// The track bar's scale for a source of a given duration: the settings dialog lays out its clip
// slider with it and the command-line front end places clip points on the same units, so a clip
// typed on the command line lands exactly where a user of the dialog could put it.

#include <cstdint>
#include <string_view>

struct PreviewRange {
  int64_t timeStepUs = 10;  // FTimeStep: length of one track-bar unit
  int32_t maxPosition = 0;  // the range is 0..maxPosition
  int32_t tickFrequency = 0;
  int32_t lineSize = 1;  // arrow keys
  int32_t pageSize = 5;  // Page Up / Page Down
};

// The step search: the smallest power of ten (10 µs at least) that keeps the highest position below
// 32768. A negative duration counts as 0.
PreviewRange ComputePreviewRange(int64_t durationUs, int trackBarWidthPx);

// Still images get no slider (the range stays 0..0 and FTimeStep keeps its previous value).
bool HasPreviewSlider(std::string_view probeFormatName);

// The track-bar unit at or below a time: the slider only reaches whole units. Clamped to the range.
int32_t PositionAtOrBelow(int64_t timeUs, const PreviewRange& range);
