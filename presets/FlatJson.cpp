/*
 * Converts between a one-level JSON object and a sorted map of bool, 64-bit integer and string
 * values, with nlohmann::json in both directions. Writing visits each variant into a JSON object
 * and dumps it indented by two spaces. Reading parses without exceptions, requires an object,
 * skips null members and converts the rest through FlatValueOf, failing the whole read on the
 * first value the variant cannot hold.
 */
#include "presets/FlatJson.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Maps one JSON value to a FlatValue, or to nullopt for any kind the variant cannot hold.
std::optional<FlatValue> FlatValueOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return FlatValue(value.get<bool>());
    case Json::value_t::number_integer:
      return FlatValue(value.get<int64_t>());
    // Casting an unsigned number above INT64_MAX would wrap, so it is refused: 9223372036854775808
    // gives nullopt, while 42 gives int64_t 42.
    case Json::value_t::number_unsigned: {
      const uint64_t n = value.get<uint64_t>();
      if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
      return FlatValue(static_cast<int64_t>(n));
    }
    case Json::value_t::string:
      return FlatValue(value.get<std::string>());
    default:  // fractions, arrays, objects
      return std::nullopt;
  }
}

}  // namespace

std::string WriteFlatJson(const FlatObject& object) {
  Json json = Json::object();
  for (const auto& [key, value] : object)
    std::visit([&json, &key = key](const auto& v) { json[key] = v; }, value);
  // Text that is not UTF-8 is written with replacement characters, so the file stays readable.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

std::optional<FlatObject> ReadFlatJson(std::string_view text) {
  const Json json = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;  // a parse error gives a discarded value
  FlatObject object;
  // A single member that cannot be converted rejects the whole object; it is not dropped on its
  // own.
  for (const auto& [key, value] : json.items()) {
    if (value.is_null()) continue;
    std::optional<FlatValue> flat = FlatValueOf(value);
    if (!flat) return std::nullopt;
    object[key] = std::move(*flat);
  }
  return object;
}
