#pragma once
// Turns the settings dialog's state into the conversion component's two records. Plain C++: no
// widgets, no FFmpeg. Pure functions of their arguments, apart from the file-existence query used
// to pick a free output name.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "builder/DialogSnapshot.h"
#include "engine/api/Options.h"
#include "engine/api/Probe.h"

// What the builder reads of the probe that holds the source.
struct ProbeView {
  std::string fileName;    // the source's full path
  std::string formatName;  // the input format name the probe used
  int64_t durationUs = 0;  // 0 or less when unknown
  // The source's tracks as the probe lists them (empty when it lists none): a burn choice that
  // names a language burns the first subtitle track of it.
  std::vector<TTrackInfo> audioTracks{};
  std::vector<TTrackInfo> subtitleTracks{};
};

struct NamingContext {
  // True when a regular file (not a folder) exists at the path.
  std::function<bool(const std::string& path)> fileExists;
  // Output paths already given to tasks in the list, and the sources of the list; they count as taken
  // whatever the overwrite box says.
  std::set<std::string> takenNames;
};

// The real file-existence query.
bool RegularFileExists(const std::string& path);

// Each record starts from the defaults, so nothing of an earlier build survives.
TOutputOptions BuildOutputOptions(const DialogSnapshot& dialog, const ProbeView& probe,
                                  const NamingContext& naming);
TInputOptions BuildInputOptions(const DialogSnapshot& dialog, const ProbeView& probe);
