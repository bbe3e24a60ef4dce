#pragma once
// What the builder's tests hand BuildOutputOptions besides the dialog: a source and an empty disk.

#include <string>

#include "builder/OptionBuilder.h"

inline const ProbeView kProbe{"/v/clip.rmvb", "rm", 10'000'000};

inline NamingContext NothingOnDisk() {
  return NamingContext{[](const std::string&) { return false; }, {}};
}
