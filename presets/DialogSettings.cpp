/*
 * Turns a DialogSnapshot into named values and back by walking kSettingsFields, where each field
 * holds a pointer to one snapshot member, a save scope and, for choices, its items' names. InScope
 * picks the fields a scope carries. An int member is a choice index, written as its item's name
 * and read back from a name or an in-range index. Any other member type is copied only when the
 * stored value has that same type, so anything unreadable leaves the base value in place.
 * WithPresetDefaults runs a default snapshot through both directions.
 */
#include "presets/DialogSettings.h"

#include <algorithm>
#include <string_view>
#include <variant>

#include "presets/SettingsFields.h"

namespace {

// Recovers T from a pointer to a T member of DialogSnapshot, so the visitors can branch on the
// member's type.
template <class Member>
struct ValueOf;
template <class T>
struct ValueOf<T DialogSnapshot::*> {
  using type = T;
};

// Preset takes only InPresets fields, Session adds SessionOnly ones, and Task takes all three
// kinds; a value outside the enum is never in scope.
bool InScope(const SettingsField& field, SettingsScope scope) {
  switch (field.saved) {
    case setting::Saved::InPresets:
      return true;
    case setting::Saved::SessionOnly:
      return scope != SettingsScope::Preset;
    case setting::Saved::TaskOnly:
      return scope == SettingsScope::Task;
  }
  return false;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Only ASCII letters are folded; any other byte must match exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The item a saved choice names, or -1. A frame size may also be named by its WxH alone.
int ChoiceNamed(const choices::ChoiceList& list, std::string_view name) {
  for (size_t i = 0; i < list.names.size(); ++i)
    if (SameIgnoringCase(list.names[i], name)) return static_cast<int>(i);
  // The second pass is case-sensitive and matches a name that is exactly the part of an item
  // before its first " - ", so "1920x1080" finds "1920x1080 - …" but not "1920x1080p - …".
  for (size_t i = 0; i < list.names.size(); ++i)
    if (const std::string_view item = list.names[i];
        item.find(" - ") == name.size() && item.starts_with(name))
      return static_cast<int>(i);
  return -1;
}

// A choice saved by name, or by its place in the list as files of earlier versions saved it.
int ChoiceIndex(const choices::ChoiceList& list, const FlatValue& value) {
  // Any other value type, or an int64 that is negative or not below the item count, names no item.
  if (const std::string* name = std::get_if<std::string>(&value)) return ChoiceNamed(list, *name);
  if (const int64_t* n = std::get_if<int64_t>(&value);
      n && *n >= 0 && static_cast<size_t>(*n) < list.names.size())
    return static_cast<int>(*n);
  return -1;
}

}  // namespace

FlatObject SettingsToFlat(const DialogSnapshot& settings, SettingsScope scope) {
  FlatObject flat;
  for (const SettingsField& field : kSettingsFields) {
    if (!InScope(field, scope)) continue;
    std::visit(
        [&](auto member) {
          using Value = typename ValueOf<decltype(member)>::type;
          if constexpr (std::is_same_v<Value, int>) {
            const int index = settings.*member;
            // An index with no item, such as -1 for nothing chosen, leaves the key out, so reading
            // it back keeps the base's value.
            if (index >= 0 && static_cast<size_t>(index) < field.choices.names.size())
              flat[std::string(field.key)] = std::string(field.choices.names[static_cast<size_t>(index)]);
          } else {
            flat[std::string(field.key)] = settings.*member;
          }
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
            // An unknown name or out-of-range index leaves the base's value, as a value of the
            // wrong type does below.
            if (const int index = ChoiceIndex(field.choices, value); index >= 0) base.*member = index;
          } else if (const Value* v = std::get_if<Value>(&value)) {
            base.*member = *v;
          }
        },
        field.member);
  }
  return base;
}

bool HoldsChoiceByPlace(const FlatObject& flat) {
  for (const SettingsField& field : kSettingsFields)
    if (const auto found = flat.find(field.key);
        !field.choices.names.empty() && found != flat.end() && std::holds_alternative<int64_t>(found->second))
      return true;
  return false;
}

DialogSnapshot WithPresetDefaults(DialogSnapshot base) {
  // Only preset-scope fields are reset; everything else in base stays, and a default choice index
  // with no item stays at base's value.
  return SettingsFromFlat(SettingsToFlat(DialogSnapshot{}, SettingsScope::Preset), SettingsScope::Preset,
                          std::move(base));
}
