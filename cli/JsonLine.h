#pragma once
// One JSON object as one line of text. File names are bytes: a name that is not valid UTF-8 has
// its invalid bytes replaced by U+FFFD rather than failing the line.

#include <nlohmann/json.hpp>
#include <string>

inline std::string JsonLine(const nlohmann::ordered_json& object) {
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
