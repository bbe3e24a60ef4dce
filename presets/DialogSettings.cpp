#include "presets/DialogSettings.h"

#include <variant>

#include "presets/SettingsFields.h"

namespace {

template <class Member>
struct ValueOf;
template <class T>
struct ValueOf<T DialogSnapshot::*> {
  using type = T;
};

bool InScope(const SettingsField& field, SettingsScope scope) {
  return scope == SettingsScope::Session || !field.sessionOnly;
}

}  // namespace

FlatObject SettingsToFlat(const DialogSnapshot& settings, SettingsScope scope) {
  FlatObject flat;
  for (const SettingsField& field : kSettingsFields) {
    if (!InScope(field, scope)) continue;
    std::visit(
        [&](auto member) {
          using Value = typename ValueOf<decltype(member)>::type;
          if constexpr (std::is_same_v<Value, int>)
            flat[std::string(field.key)] = static_cast<int64_t>(settings.*member);
          else
            flat[std::string(field.key)] = settings.*member;
        },
        field.member);
  }
  return flat;
}

DialogSnapshot SettingsFromFlat(const FlatObject& flat, SettingsScope scope, DialogSnapshot base) {
  for (const SettingsField& field : kSettingsFields) {
    if (!InScope(field, scope)) continue;
    const auto found = flat.find(field.key);
    if (found == flat.end()) continue;
    const FlatValue& value = found->second;
    std::visit(
        [&](auto member) {
          using Value = typename ValueOf<decltype(member)>::type;
          if constexpr (std::is_same_v<Value, int>) {
            const int64_t* n = std::get_if<int64_t>(&value);
            if (n && *n >= 0 && static_cast<size_t>(*n) < field.choices) base.*member = static_cast<int>(*n);
          } else if (const Value* v = std::get_if<Value>(&value)) {
            base.*member = *v;
          }
        },
        field.member);
  }
  return base;
}

DialogSnapshot WithPresetDefaults(DialogSnapshot base) {
  return SettingsFromFlat(SettingsToFlat(DialogSnapshot{}, SettingsScope::Preset), SettingsScope::Preset,
                          std::move(base));
}
