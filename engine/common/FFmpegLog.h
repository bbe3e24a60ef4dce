#pragma once
// Routes FFmpeg's process-wide log callback to the conversion that caused each message.
//
// A conversion installs a LogSink for its own thread with ScopedLogSink and registers the FFmpeg
// contexts it owns with ScopedLogOwner, so that messages that FFmpeg's worker threads log for
// those contexts (frame/slice threads of codecs, filter graph threads) reach the same sink.
// Messages nobody claims go to FFmpeg's default handler. A damaged source's repeated complaints
// reach a sink collapsed (LogRepeats): the counts held back follow when the sink's ScopedLogSink
// ends or FlushLogRepeats is called. Thread-safe; the callback is installed once per process on
// the first use.

#include <atomic>
#include <functional>
#include <string>

#include "engine/api/Options.h"

struct AVCodecContext;

namespace ff {

// One line, no line end. Called on whichever thread FFmpeg logged from.
using LogSink = std::function<void(TLogLevel level, const std::string& line)>;

// FFmpeg's AV_LOG_* level to the window's level ordinals.
TLogLevel LogLevelFromAv(int avLevel);

// Installs the process-wide callback (idempotent).
void InstallLogCallback();

// A sink that drops every line, for work whose log nobody reads (the checks before a run, the
// output preview, reading a finished output back). Lives as long as the process.
const LogSink& QuietLogSink();

// The repeats counted for `sink` and not yet told reach it now (the end of a conversion's log).
void FlushLogRepeats(const LogSink* sink);

// The sink for messages logged on this thread while the object lives.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(const LogSink* sink);
  ~ScopedLogSink();
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  const LogSink* previous_;
};

// Claims the messages logged with `context` (an AVCodecContext, AVFormatContext or
// AVFilterGraph) from any thread while the object lives. `warnings`, when given, counts the
// context's messages of warning level or worse. Must be destroyed after the context is freed.
class ScopedLogOwner {
 public:
  ScopedLogOwner() = default;
  ScopedLogOwner(const void* context, const LogSink* sink, std::atomic<int>* warnings = nullptr);
  // A codec's frame threads log with copies of its context that keep the context's `opaque`:
  // this sets `opaque` to the context itself (it must serve nothing else) so that they are known.
  ScopedLogOwner(AVCodecContext* codec, const LogSink* sink, std::atomic<int>* warnings = nullptr);
  ~ScopedLogOwner();
  ScopedLogOwner(ScopedLogOwner&& other) noexcept;
  ScopedLogOwner& operator=(ScopedLogOwner&& other) noexcept;

 private:
  const void* context_ = nullptr;
};

}  // namespace ff
