#include "builder/PreviewRange.h"

#include <algorithm>

namespace {
constexpr int64_t kPositionLimit = 32768;
}

PreviewRange ComputePreviewRange(int64_t durationUs, int trackBarWidthPx) {
  const int64_t duration = std::max<int64_t>(durationUs, 0);
  PreviewRange r;
  int64_t step = 1;
  int64_t highest = 0;
  do {
    step *= 10;
    highest = duration / step;
  } while (highest >= kPositionLimit);
  r.timeStepUs = step;
  r.maxPosition = static_cast<int32_t>(highest);

  // One tick about every ten pixels of the usable width; a bar too narrow for that gets a tick
  // per unit instead of a division by zero.
  const int32_t ticks = std::max((trackBarWidthPx - 12) / 10, 1);
  r.tickFrequency = r.maxPosition / ticks;

  if (r.maxPosition > 10000)
    r.lineSize = 1000;
  else if (r.maxPosition > 1000)
    r.lineSize = 100;
  else if (r.maxPosition > 100)
    r.lineSize = 10;
  else
    r.lineSize = 1;
  r.pageSize = r.lineSize * 5;
  return r;
}

bool HasPreviewSlider(std::string_view probeFormatName) { return probeFormatName != "image2"; }

int32_t PositionAtOrBelow(int64_t timeUs, const PreviewRange& range) {
  if (timeUs <= 0 || range.timeStepUs <= 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(timeUs / range.timeStepUs, range.maxPosition));
}
