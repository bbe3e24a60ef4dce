/*
 * Builds a filter pipe: a buffer source named "in" and a buffer sink named "out" are made in a
 * fresh graph, the chain text is parsed between them, an optional link joins API-made filters to
 * labels left open, and the graph is then configured.
 */
#include "engine/common/FilterPipe.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace ff {

bool BuildFilterPipe(AVMediaType kind, const std::string& sourceArgs, const std::string& chain,
                     const LogSink* sink, FilterPipe& pipe, std::string& error, const GraphLink& link) {
  const bool video = kind == AVMEDIA_TYPE_VIDEO;
  // The old graph is freed before the new one is allocated; if the new graph reuses its address,
  // the log owner's move assignment keeps the fresh registration.
  pipe.graph.reset();
  pipe.graph.reset(avfilter_graph_alloc());
  if (!pipe.graph) {
    error = "Out of memory";
    return false;
  }
  // Registered so that messages its filters log from any thread reach the sink.
  pipe.logOwner = ScopedLogOwner(pipe.graph.get(), sink);
  AVFilterGraph* graph = pipe.graph.get();
  int err = avfilter_graph_create_filter(&pipe.source, avfilter_get_by_name(video ? "buffer" : "abuffer"),
                                         "in", sourceArgs.c_str(), nullptr, graph);
  if (err >= 0)
    err = avfilter_graph_create_filter(&pipe.sink, avfilter_get_by_name(video ? "buffersink" : "abuffersink"),
                                       "out", nullptr, nullptr, graph);
  if (err < 0) {
    error = "Cannot set up the filters: " + ErrorText(err);
    return false;
  }
  FilterInOut outputs(avfilter_inout_alloc());
  FilterInOut inputs(avfilter_inout_alloc());
  if (!outputs || !inputs) {
    error = "Out of memory";
    return false;
  }
  outputs->name = av_strdup("in");
  outputs->filter_ctx = pipe.source;
  inputs->name = av_strdup("out");
  inputs->filter_ctx = pipe.sink;
  // avfilter_graph_parse_ptr takes the two lists over and leaves what it did not use in them.
  AVFilterInOut* in = inputs.release();
  AVFilterInOut* out = outputs.release();
  // An empty chain becomes "null" or "anull", which pass frames through unchanged.
  const std::string text = chain.empty() ? std::string(video ? "null" : "anull") : chain;
  err = avfilter_graph_parse_ptr(graph, text.c_str(), &in, &out, nullptr);
  // The unused entries return to the owners, so they are freed on every return below.
  inputs.reset(in);
  outputs.reset(out);
  // A failed link returns with the error the link itself set.
  if (err >= 0 && link && !link(graph, outputs.get(), inputs.get(), error)) return false;
  if (err >= 0) err = avfilter_graph_config(graph, nullptr);
  if (err < 0) {
    error = "Cannot set up the filters \"" + text + "\": " + ErrorText(err);
    return false;
  }
  return true;
}

}  // namespace ff
