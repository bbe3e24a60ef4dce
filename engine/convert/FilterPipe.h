#pragma once
// A configured filter graph with one buffer source and one buffer sink, built from a chain in
// libavfilter's text syntax. Owns the graph; one thread at a time.

#include <string>

#include "engine/common/FFmpegLog.h"
#include "engine/common/FFmpegPtr.h"

namespace ff {

struct FilterPipe {
  ScopedLogOwner logOwner;  // outlives the graph
  FilterGraph graph;
  AVFilterContext* source = nullptr;  // owned by graph
  AVFilterContext* sink = nullptr;    // owned by graph
};

// kind: AVMEDIA_TYPE_VIDEO or AVMEDIA_TYPE_AUDIO. sourceArgs: the buffer's or abuffer's
// arguments; chain: the filters between source and sink ("" passes frames through). False with
// `error` set (FFmpeg's text included).
bool BuildFilterPipe(AVMediaType kind, const std::string& sourceArgs, const std::string& chain,
                     const LogSink* sink, FilterPipe& pipe, std::string& error);

}  // namespace ff
