#pragma once
// A configured filter graph with one buffer source and one buffer sink, built from a chain in
// libavfilter's text syntax. Owns the graph; one thread at a time.

#include <functional>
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

// Links filters made through the API to the labels that a chain's text leaves open (the lists as
// avfilter_graph_parse_ptr leaves them), before the graph is configured.
using GraphLink = std::function<bool(AVFilterGraph* graph, AVFilterInOut* openOutputs,
                                     AVFilterInOut* openInputs, std::string& error)>;

// kind: AVMEDIA_TYPE_VIDEO or AVMEDIA_TYPE_AUDIO. sourceArgs: the buffer's or abuffer's
// arguments; chain: the filters between source and sink ("" passes frames through). False with
// `error` set (FFmpeg's text included).
bool BuildFilterPipe(AVMediaType kind, const std::string& sourceArgs, const std::string& chain,
                     const LogSink* sink, FilterPipe& pipe, std::string& error, const GraphLink& link = {});

}  // namespace ff
