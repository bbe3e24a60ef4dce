#pragma once
// The command line of brelvane-convert, read into the settings dialog's state: a flag not given
// leaves the dialog's default, and texts stay texts so that the builder reads them exactly as it
// reads the dialog's edits.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "builder/DialogSnapshot.h"
#include "cli/FlagDocs.h"
#include "presets/PresetStore.h"

struct ClipRequest {
  int64_t startMs = 0;
  int64_t endMs = 0;  // after startMs
};

// The slice of the file list this run converts: the files whose place in the list (from 0) leaves
// `index` when divided by `count`. Output names are still given over the whole list.
struct ShardRequest {
  int index = 0;
  int count = 1;
};

// A folder whose new files are converted as they arrive, instead of a list of files.
struct WatchRequest {
  std::string folder;  // empty: no watch
  bool recursive = false;
  int settleMs = 5000;  // how long a file must stay unchanged before it is taken
};

struct CliRequest {
  enum class Action { Convert, Help, Version, ListPresets };
  Action action = Action::Convert;
  DialogSnapshot dialog;
  std::optional<ClipRequest> clip;
  std::string concurrentText = "1";  // as the window's "同时转换文件数" edit holds it
  bool dryRun = false;
  ShardRequest shard;
  std::vector<std::string> files;
  bool json = false;  // progress and results as JSON lines on standard output
  WatchRequest watch;
};

struct ParseResult {
  CliRequest request;
  std::string error;  // empty on success; otherwise names the flag at fault
};

// args excludes the program name. `--preset NAME` takes the preset from `presets` (the program's
// data folder when not given); flags after it override its values.
ParseResult ParseCommandLine(const std::vector<std::string>& args);
ParseResult ParseCommandLine(const std::vector<std::string>& args, const PresetStore& presets);

// --help, from FlagDocs.
std::string UsageText();
