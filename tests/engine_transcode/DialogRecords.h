#pragma once
// The records the window hands the engine for a source with one format chosen and everything else
// as the dialog starts, optionally with a clip marked.

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "builder/OptionBuilder.h"
#include "engine/api/Options.h"

namespace transcodetest {

struct DialogRecords {
  TInputOptions input;
  TOutputOptions output;
};

struct ClipMarks {
  int32_t startMs = 0;
  int32_t endMs = 0;  // 0: no clip
};

// `folder` ends in "/"; it is made when missing.
inline DialogRecords RecordsFromDialog(const std::string& source, std::string_view format,
                                       const std::string& folder, ClipMarks clip = {},
                                       int64_t sourceDurationUs = 0) {
  DialogSnapshot dialog;
  const auto chosen = std::find(choices::kFormats.begin(), choices::kFormats.end(), format);
  if (chosen == choices::kFormats.end()) throw std::invalid_argument("no format " + std::string(format));
  dialog.formatIndex = static_cast<int>(chosen - choices::kFormats.begin());
  std::filesystem::create_directories(folder);
  dialog.outPath = folder;
  dialog.overwriteChecked = true;
  if (clip.endMs > 0) {
    dialog.cutClipEnabled = dialog.cutClipChecked = true;
    dialog.clipStartMs = clip.startMs;
    dialog.clipEndMs = clip.endMs;
  }
  const ProbeView probe{source, "", sourceDurationUs};
  DialogRecords records;
  records.output = BuildOutputOptions(dialog, probe, NamingContext{RegularFileExists, {}});
  records.input = BuildInputOptions(dialog, probe);
  return records;
}

}  // namespace transcodetest
