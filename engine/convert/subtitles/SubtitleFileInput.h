#pragma once
// A subtitle file opened for reading: the file protocol alone, whatever its name looks like.

#include <string>

#include "engine/common/FFmpegLog.h"
#include "engine/common/FFmpegPtr.h"

namespace ff {

struct SubtitleFileInput {
  ScopedLogOwner logOwner;  // outlives the context: closing it logs
  InputContext format;
  int streamIndex = -1;  // its subtitle stream
  int ordinal = -1;      // that stream among the file's subtitle streams
};

// Opens `path`, reads its streams and finds the subtitle stream; `sink` (may be null) takes what
// FFmpeg says of it. False with `error` set.
bool OpenSubtitleFile(const std::string& path, const LogSink* sink, SubtitleFileInput& input,
                      std::string& error);

}  // namespace ff
