#pragma once
// Named presets of the settings dialog: a few built-in ones, and the user's own, one JSON file per
// preset in the program's data folder. Shared by the dialog and brelvane-convert.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/DialogSnapshot.h"

class PresetStore {
 public:
  explicit PresetStore(std::filesystem::path folder);

  // $XDG_DATA_HOME/brelvane/presets, or ~/.local/share/brelvane/presets.
  static std::filesystem::path DefaultFolder();

  static bool IsBuiltIn(std::string_view name);

  // The built-in presets in their order, then the user's by name.
  std::vector<std::string> Names() const;

  // `base` with the preset's settings in place of its own (clip and output folder stay); nullopt
  // with `error` set when there is no such preset or its file cannot be read.
  std::optional<DialogSnapshot> Load(std::string_view name, const DialogSnapshot& base,
                                     std::string& error) const;

  // Saves the preset settings of `settings` under `name`, replacing the user's preset of that name.
  bool Save(std::string_view name, const DialogSnapshot& settings, std::string& error) const;

  bool Remove(std::string_view name, std::string& error) const;

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path FileOf(std::string_view name) const;

  std::filesystem::path folder_;
};
