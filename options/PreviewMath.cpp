#include "options/PreviewMath.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

std::string FormatTime(int64_t timeUs) {
  char text[48];
  std::snprintf(text, sizeof text, "%" PRId64 ".%.3" PRId64, timeUs / 1000000, (timeUs / 1000) % 1000);
  return text;
}

TRect FitRect(const TRect& source, const TRect& target) {
  // An empty side has no shape to keep; the ratios below would divide by zero.
  if (source.Width() <= 0 || source.Height() <= 0 || target.Width() <= 0 || target.Height() <= 0)
    return target;
  const double ratioX = static_cast<double>(source.Width()) / target.Width();
  const double ratioY = static_cast<double>(source.Height()) / target.Height();
  TRect r = target;
  // nearbyint under the default rounding mode rounds halves to the even neighbour.
  if (ratioX >= ratioY) {
    const int gap = static_cast<int>(std::nearbyint((target.Height() - source.Height() / ratioX) / 2));
    r.Top = target.Top + gap;
    r.Bottom = target.Bottom - gap;
  } else {
    const int gap = static_cast<int>(std::nearbyint((target.Width() - source.Width() / ratioY) / 2));
    r.Left = target.Left + gap;
    r.Right = target.Right - gap;
  }
  return r;
}
