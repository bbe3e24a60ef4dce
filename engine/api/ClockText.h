#pragma once
// A time as every text of the program states it: "hh:mm:ss.mmm", or "hh:mm:ss" without the
// milliseconds. A negative time reads as 0; hours go past 99 as they must.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string ClockText(int64_t us, bool withMilliseconds = true) {
  const int64_t ms = us > 0 ? us / 1000 : 0;
  char text[48];
  if (withMilliseconds)
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64, ms / 3600000,
                  ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  else
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64, ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60);
  return text;
}
