/*
 * Turns each worker message struct into a byte string and back. One Fields template per message
 * lists its fields once, and that list drives both writing (given a const message) and reading
 * (given a mutable one), so the encoder and decoder cannot disagree on order. Every encoded
 * message begins with its Kind byte, and each Decode names the kind it expects. Messages that
 * carry a single number use EncodeNumber and DecodeNumber instead. A receiver calls KindOf first
 * to pick the matching Decode.
 */
#include "engine/worker/WorkerMessages.h"

#include "engine/worker/MessageBytes.h"

namespace worker {

// Each message's fields, once for writing and reading.
template <class Io, class M>
requires std::is_same_v<std::remove_const_t<M>, TaskMessage>
void Fields(Io& io, M& m) {
  // The order of the io arguments is the byte layout, so both ends of the socket must be built
  // from this same list.
  io(m.index, m.input, m.output, m.keepExistingOutput, m.encoderThreads, m.decoderThreads, m.priority,
     m.logLevel, m.preview, m.untouchable);
}

template <class Io, class M>
requires std::is_same_v<std::remove_const_t<M>, ProgressMessage>
void Fields(Io& io, M& m) { io(m.positionMs, m.totalMs, m.frameRate, m.outputBytes); }

template <class Io, class M>
requires std::is_same_v<std::remove_const_t<M>, LogMessage>
void Fields(Io& io, M& m) { io(m.level, m.line); }

template <class Io, class M>
requires std::is_same_v<std::remove_const_t<M>, PreviewPartMessage>
void Fields(Io& io, M& m) { io(m.width, m.height, m.ptsUs, m.firstPixel, m.pixels); }

template <class Io, class M>
requires std::is_same_v<std::remove_const_t<M>, ResultMessage>
void Fields(Io& io, M& m) {
  // These four come first and are always read; coded can only ever be an optional tail after them.
  io(m.finished, m.failed, m.message, m.outputFile);
  if (io.MoreToRead()) io(m.coded);  // a result from before the codes reads as None
}

namespace {

// Kind's underlying type is uint8_t, so the cast keeps the value: Task is 1, Started is 20.
uint8_t KindByte(Kind kind) { return static_cast<uint8_t>(kind); }

}  // namespace

std::string Encode(const TaskMessage& m) { return EncodeFields(KindByte(Kind::Task), m); }
std::string Encode(const ProgressMessage& m) { return EncodeFields(KindByte(Kind::Progress), m); }
std::string Encode(const LogMessage& m) { return EncodeFields(KindByte(Kind::Log), m); }
std::string Encode(const PreviewPartMessage& m) { return EncodeFields(KindByte(Kind::PreviewPart), m); }
std::string Encode(const ResultMessage& m) { return EncodeFields(KindByte(Kind::Result), m); }

bool Decode(const std::string& message, TaskMessage& m) {
  return DecodeFields(message, KindByte(Kind::Task), m);
}
bool Decode(const std::string& message, ProgressMessage& m) {
  return DecodeFields(message, KindByte(Kind::Progress), m);
}
bool Decode(const std::string& message, LogMessage& m) {
  return DecodeFields(message, KindByte(Kind::Log), m);
}
bool Decode(const std::string& message, PreviewPartMessage& m) {
  return DecodeFields(message, KindByte(Kind::PreviewPart), m);
}
bool Decode(const std::string& message, ResultMessage& m) {
  return DecodeFields(message, KindByte(Kind::Result), m);
}

// The kind byte is followed by one int64; kinds that carry nothing, such as Stop, still send the
// default 0.
std::string EncodeNumber(Kind kind, int64_t value) {
  MessageWriter w(KindByte(kind));
  w(value);
  return w.Take();
}

std::optional<Kind> KindOf(const std::string& message) {
  if (message.empty()) return std::nullopt;
  const auto kind = static_cast<uint8_t>(message[0]);
  // Known kinds form two runs, Task..LogLevel (1 to 6) and Started..Parked (20 to 26), so bytes
  // such as 0, 7 or 19 give nullopt; a kind added past either end needs its bound moved here.
  if ((kind >= KindByte(Kind::Task) && kind <= KindByte(Kind::LogLevel)) ||
      (kind >= KindByte(Kind::Started) && kind <= KindByte(Kind::Parked)))
    return static_cast<Kind>(kind);
  return std::nullopt;
}

bool DecodeNumber(const std::string& message, int64_t& value) {
  const std::optional<Kind> kind = KindOf(message);
  if (!kind) return false;
  // The reader is given the message's own kind byte, so any known kind is accepted; an empty or
  // unknown message has already failed above, before any read.
  MessageReader r(message, KindByte(*kind));
  r(value);
  return r.Ok();
}

}  // namespace worker
