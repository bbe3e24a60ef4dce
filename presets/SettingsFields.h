#pragma once
// The settings dialog's settings as a table, made from their rows (builder/SettingRows.h): the key
// each is saved under, the snapshot member that holds it, its choices and its flag. The saved files
// (DialogSettings.cpp), the dialog's controls (options/SettingsBinding.cpp) and the command line
// (cli/) all walk this table, so a setting added there is saved, bound and given its flag: the
// dialog's build fails while one has no control.
//
// The clip and which watermark kinds the engine could draw belong to one task, not to the
// settings: the kept task list stores them beside these (QueueFile.cpp).
//
// Plain constants; any thread.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "builder/DialogSnapshot.h"

using IntSetting = int DialogSnapshot::*;
using BoolSetting = bool DialogSnapshot::*;
using TextSetting = std::string DialogSnapshot::*;

struct SettingsField {
  std::string_view key;  // part of the files' format: never rename one
  std::variant<IntSetting, BoolSetting, TextSetting> member;
  choices::ChoiceList choices;                       // for an index: its items' names, saved in its place
  setting::Flag flag;                                // the command line's flag that sets it, if any
  setting::Saved saved = setting::Saved::InPresets;  // which of the saved files hold it
};

#define BRELVANE_SETTINGS_FIELD(Type, member, value, key, choices, flag, saved) \
  {key, &DialogSnapshot::member, choices, flag, saved},

inline constexpr SettingsField kSettingsFields[] = {BRELVANE_DIALOG_SETTINGS(BRELVANE_SETTINGS_FIELD)};

#undef BRELVANE_SETTINGS_FIELD

// The member of type Value saved under `key`. In a constant expression, an unknown key or a
// member of another type fails the build.
template <class Value>
constexpr Value DialogSnapshot::*SettingMember(std::string_view key) {
  for (const SettingsField& field : kSettingsFields)
    if (field.key == key) return std::get<Value DialogSnapshot::*>(field.member);
  throw std::invalid_argument("no setting is saved under this key");
}
