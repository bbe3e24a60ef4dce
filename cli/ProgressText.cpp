/*
 * Turns a task's progress figures into the running display's text, with times through ClockText
 * and sizes in binary units.
 */
#include "cli/ProgressText.h"

#include <cstdio>

#include "engine/api/ClockText.h"

// ClockText is given microseconds here; zero or a negative time shows as zero.
std::string FormatClock(int64_t ms) { return ClockText(ms > 0 ? ms * 1000 : 0, false); }

std::string FormatSize(int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  // 1572864 bytes is 1536 KiB, then 1.5 MiB; the loop stops at TiB, so larger sizes show as more
  // than 1024 TiB.
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

std::string FormatProgressLine(const std::string& name, const TaskProgress& p, int64_t elapsedMs) {
  const bool known = p.totalMs > 0;
  // 64-bit products: positions of many hours still give the right figures.
  const std::string percent = known ? std::to_string(p.positionMs * 100 / p.totalMs) + "%" : "N/A";
  std::string eta = "N/A";
  // The elapsed time scaled by the share still to go: 60000 ms elapsed at 90000 of 360000 gives
  // 60000 * 270000 / 90000 = 180000 ms; a position past the total keeps N/A.
  if (known && p.positionMs > 0 && elapsedMs > 0 && p.positionMs <= p.totalMs)
    eta = FormatClock(
        static_cast<int64_t>(static_cast<double>(elapsedMs) * static_cast<double>(p.totalMs - p.positionMs) /
                             static_cast<double>(p.positionMs)));
  return name + "  " + percent + "  " + std::to_string(p.frameRate) + " fps  " + FormatClock(p.positionMs) +
         "  " + FormatSize(p.outputBytes) + "  ETA " + eta;
}
