#pragma once
// Numbers typed into the dialog's edits. A text counts as a number when it is an optional sign
// followed by decimal digits and fits a signed 32-bit integer; blanks, hex and fractions do not
// count. Anything else silently gives the field's default, as the dialog never reports a bad edit.

#include <cstdint>
#include <optional>
#include <string_view>

std::optional<int32_t> ParseInt32(std::string_view text);
int32_t Int32OrDefault(std::string_view text, int32_t fallback);

// Halved with truncation toward zero, then doubled: 7 -> 6, -7 -> -6.
constexpr int32_t MakeEven(int32_t v) { return v / 2 * 2; }

// The text without leading and trailing blanks (control characters count as blanks).
std::string_view TrimBlanks(std::string_view text);
