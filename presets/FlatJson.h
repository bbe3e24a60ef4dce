#pragma once
// A JSON object of plain values (true/false, whole numbers, strings), one level deep: all that the
// settings files need. Reading refuses anything else (nested values, fractions, bad escapes).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

using FlatValue = std::variant<bool, int64_t, std::string>;
using FlatObject = std::map<std::string, FlatValue, std::less<>>;

// One key per line, keys in order, strings UTF-8 with JSON escapes (bytes that are not UTF-8 become
// U+FFFD).
std::string WriteFlatJson(const FlatObject& object);

// nullopt when the text is not such an object; null values are skipped.
std::optional<FlatObject> ReadFlatJson(std::string_view text);
