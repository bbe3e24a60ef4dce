#pragma once
// A time limit as the log states it: "20" or "2.5" seconds.

#include <chrono>
#include <string>

inline std::string SecondsText(std::chrono::milliseconds time) {
  const auto ms = time.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000)
                        : std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100);
}
