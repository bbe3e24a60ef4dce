#pragma once
// The messages between the engine library and its conversion processes (brelvane-worker), one
// per datagram of a SOCK_SEQPACKET socket pair, so that a message is always read whole and a
// process that dies mid-way leaves no half message behind for the next reader.
//
// The engine sends a task; the worker forks a process for it, which reports progress, log lines,
// preview frames and its result; the worker then tells how that process ended. Pause, resume,
// stop and the live settings reach the task's process while it runs; it reports when a pause has
// really stopped it.
//
// Plain values and functions; no state. Any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/Message.h"
#include "engine/api/Options.h"
#include "engine/api/Probe.h"

namespace worker {

enum class Kind : uint8_t {
  // To the worker.
  Task = 1,
  Pause,
  Resume,
  Stop,
  Preview,   // flag
  LogLevel,  // number
  // From the worker.
  Started = 20,  // the task's process id, sent by the worker when it has forked it
  Progress,
  Log,
  PreviewPart,  // a part of a preview frame's pixels (a frame can exceed one datagram)
  Result,
  Exited,  // the task's process wait status, sent by the worker when it has reaped it
  Parked,  // number: the pause (1 for the first Pause) at which the conversion has stopped
};

struct TaskMessage {
  int index = 0;
  TInputOptions input;
  TOutputOptions output;
  bool keepExistingOutput = false;
  int encoderThreads = 0;
  int decoderThreads = 0;
  TThreadPriority priority = TThreadPriority::Normal;
  TLogLevel logLevel = TLogLevel::Info;
  bool preview = false;
  std::vector<std::string> untouchable;  // files the output must never replace
};

struct ProgressMessage {
  int64_t positionMs = 0;
  int64_t totalMs = 0;
  int frameRate = 0;
  int64_t outputBytes = 0;
};

struct LogMessage {
  TLogLevel level = TLogLevel::Info;
  std::string line;
};

struct PreviewPartMessage {
  int width = 0;
  int height = 0;
  int64_t ptsUs = 0;
  int64_t firstPixel = 0;        // where the part's pixels go in the frame
  std::vector<uint32_t> pixels;  // the part's pixels
};

struct ResultMessage {
  bool finished = false;
  bool failed = false;
  std::string message;
  std::string outputFile;
  // Sent after the fields above, so that a result without them still reads (as None).
  TMessage coded;
};

// Pixels per preview part: well under the socket's datagram limit.
inline constexpr int64_t kPreviewPartPixels = 12 * 1024;

std::string Encode(const TaskMessage& m);
std::string Encode(const ProgressMessage& m);
std::string Encode(const LogMessage& m);
std::string Encode(const PreviewPartMessage& m);
std::string Encode(const ResultMessage& m);
// A message that carries one number (or none): Pause, Resume, Stop, Preview, LogLevel, Started, Exited,
// Parked.
std::string EncodeNumber(Kind kind, int64_t value = 0);

// The kind of a received message; nullopt for an empty or unknown one.
std::optional<Kind> KindOf(const std::string& message);
// Each false for a message of another kind or a damaged one.
bool Decode(const std::string& message, TaskMessage& m);
bool Decode(const std::string& message, ProgressMessage& m);
bool Decode(const std::string& message, LogMessage& m);
bool Decode(const std::string& message, PreviewPartMessage& m);
bool Decode(const std::string& message, ResultMessage& m);
bool DecodeNumber(const std::string& message, int64_t& value);

}  // namespace worker
