#include "engine/common/FFmpegLog.h"

#include "engine/common/LogRepeats.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace ff {

namespace {

thread_local const LogSink* tThreadSink = nullptr;
// Pieces of a message that FFmpeg logs in several calls, until its line end.
thread_local std::string tPartialLine;
thread_local int tPartialLevel = AV_LOG_QUIET;
thread_local int tPrintPrefix = 1;

struct Owner {
  const LogSink* sink = nullptr;
  std::atomic<int>* warnings = nullptr;
};

// Each sink's repeats, counted across the threads that log to it. Held while the sink is called,
// so that a count always reaches the sink before the line that ended it.
struct SinkRepeats {
  std::mutex mutex;
  LogRepeats repeats;
};
std::mutex gRepeatsMutex;
// Shared: a thread still logging keeps the state it took while the sink's end forgets it.
std::unordered_map<const LogSink*, std::shared_ptr<SinkRepeats>>& AllRepeats() {
  static std::unordered_map<const LogSink*, std::shared_ptr<SinkRepeats>> repeats;
  return repeats;
}

std::shared_ptr<SinkRepeats> RepeatsOf(const LogSink* sink) {
  std::lock_guard lock(gRepeatsMutex);
  std::shared_ptr<SinkRepeats>& repeats = AllRepeats()[sink];
  if (!repeats) repeats = std::make_shared<SinkRepeats>();
  return repeats;
}

}  // namespace

// The counts not yet told reach the sink, and its repeats are forgotten.
void FlushLogRepeats(const LogSink* sink) {
  std::shared_ptr<SinkRepeats> repeats;
  {
    std::lock_guard lock(gRepeatsMutex);
    auto it = AllRepeats().find(sink);
    if (it == AllRepeats().end()) return;
    repeats = std::move(it->second);
    AllRepeats().erase(it);
  }
  std::lock_guard lock(repeats->mutex);
  if (*sink) repeats->repeats.Flush(*sink);
}

namespace {

std::mutex gOwnersMutex;
std::unordered_map<const void*, Owner>& Owners() {
  static std::unordered_map<const void*, Owner> owners;
  return owners;
}

Owner FindOwner(void* avcl) {
  if (!avcl) return {};
  std::lock_guard lock(gOwnersMutex);
  auto& owners = Owners();
  if (owners.empty()) return {};
  if (auto it = owners.find(avcl); it != owners.end()) return it->second;
  const AVClass* cls = *static_cast<AVClass**>(avcl);
  if (!cls || !cls->class_name) return {};
  // A filter logs with its own context; it belongs to the graph that was registered.
  if (std::strcmp(cls->class_name, "AVFilter") == 0) {
    const AVFilterContext* filter = static_cast<AVFilterContext*>(avcl);
    if (auto it = owners.find(filter->graph); it != owners.end()) return it->second;
  }
  // A frame thread's copy of a registered codec context names the original by its opaque.
  if (std::strcmp(cls->class_name, "AVCodecContext") == 0) {
    const AVCodecContext* codec = static_cast<AVCodecContext*>(avcl);
    if (auto it = owners.find(codec->opaque); codec->opaque && it != owners.end()) return it->second;
  }
  return {};
}

void Callback(void* avcl, int level, const char* fmt, va_list args) {
  const Owner owner = FindOwner(avcl);
  if (owner.warnings && level <= AV_LOG_WARNING) ++*owner.warnings;
  const LogSink* sink = tThreadSink ? tThreadSink : owner.sink;
  if (!sink) {
    av_log_default_callback(avcl, level, fmt, args);
    return;
  }
  char buffer[1024];
  av_log_format_line2(avcl, level, fmt, args, buffer, sizeof buffer, &tPrintPrefix);
  if (tPartialLine.empty()) tPartialLevel = level;
  tPartialLine += buffer;
  // Deliver every complete line; keep a trailing piece for the next call.
  size_t start = 0;
  for (size_t end; (end = tPartialLine.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = tPartialLine.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || !*sink || sink == &QuietLogSink()) continue;
    const std::shared_ptr<SinkRepeats> repeats = RepeatsOf(sink);
    std::lock_guard lock(repeats->mutex);
    repeats->repeats.Take(LogLevelFromAv(tPartialLevel), line, *sink);
  }
  tPartialLine.erase(0, start);
}

}  // namespace

TLogLevel LogLevelFromAv(int avLevel) {
  if (avLevel <= AV_LOG_ERROR) return TLogLevel::Error;
  if (avLevel <= AV_LOG_INFO) return TLogLevel::Info;
  if (avLevel <= AV_LOG_DEBUG) return TLogLevel::Debug;
  return TLogLevel::All;
}

void InstallLogCallback() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Lines nobody claims reach the terminal collapsed too.
    av_log_set_flags(av_log_get_flags() | AV_LOG_SKIP_REPEATED);
    av_log_set_callback(Callback);
  });
}

const LogSink& QuietLogSink() {
  static const LogSink quiet = [](TLogLevel, const std::string&) {};
  return quiet;
}

ScopedLogSink::ScopedLogSink(const LogSink* sink) : previous_(tThreadSink) {
  InstallLogCallback();
  tThreadSink = sink;
}

ScopedLogSink::~ScopedLogSink() {
  if (tThreadSink) FlushLogRepeats(tThreadSink);
  tThreadSink = previous_;
  tPartialLine.clear();
}

ScopedLogOwner::ScopedLogOwner(const void* context, const LogSink* sink, std::atomic<int>* warnings)
    : context_(context) {
  InstallLogCallback();
  if (!context_) return;
  std::lock_guard lock(gOwnersMutex);
  Owners()[context_] = Owner{sink, warnings};
}

ScopedLogOwner::ScopedLogOwner(AVCodecContext* codec, const LogSink* sink, std::atomic<int>* warnings)
    : ScopedLogOwner(static_cast<const void*>(codec), sink, warnings) {
  if (codec) codec->opaque = codec;
}

ScopedLogOwner::~ScopedLogOwner() {
  if (!context_) return;
  std::lock_guard lock(gOwnersMutex);
  Owners().erase(context_);
}

ScopedLogOwner::ScopedLogOwner(ScopedLogOwner&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)) {}

ScopedLogOwner& ScopedLogOwner::operator=(ScopedLogOwner&& other) noexcept {
  if (this != &other) {
    // A new context may sit where the old one was freed: keep the fresh registration then.
    if (context_ && context_ != other.context_) {
      std::lock_guard lock(gOwnersMutex);
      Owners().erase(context_);
    }
    context_ = std::exchange(other.context_, nullptr);
  }
  return *this;
}

}  // namespace ff
