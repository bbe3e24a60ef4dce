/*
 * Example: " 7 " with three tasks clamps to 5, then to 3; zero tasks still give 1.
 */
#include "tasks/ConcurrentFiles.h"

#include <algorithm>

#include "builder/TypedNumber.h"

int ConcurrentFiles(std::string_view text, int taskCount) {
  const int count = std::clamp(Int32OrDefault(TrimBlanks(text), 1), 1, 5);
  return std::min(count, std::max(taskCount, 1));
}
