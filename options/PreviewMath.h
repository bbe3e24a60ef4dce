#pragma once
// The arithmetic behind the preview: the time text and the fitted picture rectangle. Plain C++.
// The track bar's scale comes from builder/PreviewRange.h, shared with the command line.

#include <cstdint>
#include <string>

// "seconds.milliseconds", e.g. 83456789 -> "83.456".
std::string FormatTime(int64_t timeUs);

// A rectangle as left, top, right, bottom with right and bottom exclusive.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

// Where a picture of rectangle source is drawn inside target keeping its shape: full width or
// full height, centred on the other axis (gap rounded half to even).
TRect FitRect(const TRect& source, const TRect& target);
