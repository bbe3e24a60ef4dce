#pragma once
// The video filter chain of the dialog's effects, in libavfilter's syntax.

#include <string>

#include "builder/DialogSnapshot.h"

// Items in a fixed order whatever order they were ticked in: vflip, hflip, negate, scale=..., rotate=N.
// A blank scale text adds no item; a rotation that is not a whole number is 45 degrees.
std::string BuildVideoFilters(const DialogSnapshot& dialog);
