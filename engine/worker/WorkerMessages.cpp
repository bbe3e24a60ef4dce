#include "engine/worker/WorkerMessages.h"

#include <cstring>
#include <type_traits>

#include "engine/api/OptionFields.h"

namespace worker {

namespace {

// Numbers in the machine's own byte order: both ends are the same program on the same machine.
class Writer {
 public:
  explicit Writer(Kind kind) { bytes_.push_back(static_cast<char>(kind)); }
  void Put(int64_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
  void Put(const std::string& text) {
    Put(static_cast<int64_t>(text.size()));
    bytes_.append(text);
  }
  void PutRaw(const void* data, size_t size) {
    Put(static_cast<int64_t>(size));
    bytes_.append(static_cast<const char*>(data), size);
  }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class Reader {
 public:
  Reader(const std::string& message, Kind kind)
      : at_(message.data() + 1), end_(message.data() + message.size()) {
    ok_ = !message.empty() && static_cast<Kind>(message[0]) == kind;
  }
  bool Get(int64_t& value) {
    if (!ok_ || end_ - at_ < static_cast<ptrdiff_t>(sizeof value)) return ok_ = false;
    std::memcpy(&value, at_, sizeof value);
    at_ += sizeof value;
    return true;
  }
  bool Get(std::string& text) {
    int64_t size = 0;
    if (!Get(size) || size < 0 || size > end_ - at_) return ok_ = false;
    text.assign(at_, static_cast<size_t>(size));
    at_ += size;
    return true;
  }
  template <class T>
  bool GetRaw(std::vector<T>& items) {
    int64_t size = 0;
    if (!Get(size) || size < 0 || size > end_ - at_ || size % static_cast<int64_t>(sizeof(T)) != 0)
      return ok_ = false;
    items.resize(static_cast<size_t>(size) / sizeof(T));
    std::memcpy(items.data(), at_, static_cast<size_t>(size));
    at_ += size;
    return true;
  }
  template <class T>
  bool GetNumber(T& value) {
    int64_t v = 0;
    if (!Get(v)) return false;
    value = static_cast<T>(v);
    return true;
  }
  bool Ok() const { return ok_ && at_ == end_; }
  bool AtEnd() const { return at_ == end_; }

 private:
  const char* at_;
  const char* end_;
  bool ok_ = false;
};

struct PutField {
  Writer& w;
  template <class T>
  void operator()(const char*, const T& value) const {
    if constexpr (std::is_same_v<T, std::string>)
      w.Put(value);
    else
      w.Put(static_cast<int64_t>(value));
  }
};

struct GetField {
  Reader& r;
  template <class T>
  void operator()(const char*, T& value) const {
    if constexpr (std::is_same_v<T, std::string>)
      r.Get(value);
    else
      r.GetNumber(value);
  }
};

}  // namespace

std::string Encode(const TaskMessage& m) {
  Writer w(Kind::Task);
  w.Put(int64_t{m.index});
  VisitInputFields(m.input, PutField{w});
  VisitOutputFields(m.output, PutField{w});
  w.Put(int64_t{m.keepExistingOutput});
  w.Put(int64_t{m.encoderThreads});
  w.Put(int64_t{m.decoderThreads});
  w.Put(static_cast<int64_t>(m.priority));
  w.Put(static_cast<int64_t>(m.logLevel));
  w.Put(int64_t{m.preview});
  w.Put(static_cast<int64_t>(m.untouchable.size()));
  for (const std::string& file : m.untouchable) w.Put(file);
  return w.Take();
}

bool Decode(const std::string& message, TaskMessage& m) {
  Reader r(message, Kind::Task);
  r.GetNumber(m.index);
  VisitInputFields(m.input, GetField{r});
  VisitOutputFields(m.output, GetField{r});
  r.GetNumber(m.keepExistingOutput);
  r.GetNumber(m.encoderThreads);
  r.GetNumber(m.decoderThreads);
  r.GetNumber(m.priority);
  r.GetNumber(m.logLevel);
  r.GetNumber(m.preview);
  int64_t count = 0;
  if (!r.Get(count) || count < 0 || count > static_cast<int64_t>(message.size())) return false;
  m.untouchable.resize(static_cast<size_t>(count));
  for (std::string& file : m.untouchable) r.Get(file);
  return r.Ok();
}

std::string Encode(const ProgressMessage& m) {
  Writer w(Kind::Progress);
  w.Put(m.positionMs);
  w.Put(m.totalMs);
  w.Put(int64_t{m.frameRate});
  w.Put(m.outputBytes);
  return w.Take();
}

bool Decode(const std::string& message, ProgressMessage& m) {
  Reader r(message, Kind::Progress);
  r.Get(m.positionMs);
  r.Get(m.totalMs);
  r.GetNumber(m.frameRate);
  r.Get(m.outputBytes);
  return r.Ok();
}

std::string Encode(const LogMessage& m) {
  Writer w(Kind::Log);
  w.Put(static_cast<int64_t>(m.level));
  w.Put(m.line);
  return w.Take();
}

bool Decode(const std::string& message, LogMessage& m) {
  Reader r(message, Kind::Log);
  r.GetNumber(m.level);
  r.Get(m.line);
  return r.Ok();
}

std::string Encode(const PreviewPartMessage& m) {
  Writer w(Kind::PreviewPart);
  w.Put(int64_t{m.width});
  w.Put(int64_t{m.height});
  w.Put(m.ptsUs);
  w.Put(m.firstPixel);
  w.PutRaw(m.pixels.data(), m.pixels.size() * sizeof(uint32_t));
  return w.Take();
}

bool Decode(const std::string& message, PreviewPartMessage& m) {
  Reader r(message, Kind::PreviewPart);
  r.GetNumber(m.width);
  r.GetNumber(m.height);
  r.Get(m.ptsUs);
  r.Get(m.firstPixel);
  r.GetRaw(m.pixels);
  return r.Ok();
}

std::string Encode(const ResultMessage& m) {
  Writer w(Kind::Result);
  w.Put(int64_t{m.finished});
  w.Put(int64_t{m.failed});
  w.Put(m.message);
  w.Put(m.outputFile);
  w.Put(static_cast<int64_t>(m.coded.Code));
  w.Put(static_cast<int64_t>(m.coded.Args.size()));
  for (const std::string& arg : m.coded.Args) w.Put(arg);
  w.Put(m.coded.Detail);
  return w.Take();
}

bool Decode(const std::string& message, ResultMessage& m) {
  Reader r(message, Kind::Result);
  r.GetNumber(m.finished);
  r.GetNumber(m.failed);
  r.Get(m.message);
  r.Get(m.outputFile);
  m.coded = TMessage{};
  if (r.AtEnd()) return r.Ok();
  int64_t argCount = 0;
  r.GetNumber(m.coded.Code);
  if (!r.Get(argCount) || argCount < 0 || argCount > kMaxMessageArgs) return false;
  m.coded.Args.resize(static_cast<size_t>(argCount));
  for (std::string& arg : m.coded.Args) r.Get(arg);
  r.Get(m.coded.Detail);
  return r.Ok();
}

std::string EncodeNumber(Kind kind, int64_t value) {
  Writer w(kind);
  w.Put(value);
  return w.Take();
}

std::optional<Kind> KindOf(const std::string& message) {
  if (message.empty()) return std::nullopt;
  const auto kind = static_cast<uint8_t>(message[0]);
  if ((kind >= static_cast<uint8_t>(Kind::Task) && kind <= static_cast<uint8_t>(Kind::LogLevel)) ||
      (kind >= static_cast<uint8_t>(Kind::Started) && kind <= static_cast<uint8_t>(Kind::Parked)))
    return static_cast<Kind>(kind);
  return std::nullopt;
}

bool DecodeNumber(const std::string& message, int64_t& value) {
  const std::optional<Kind> kind = KindOf(message);
  if (!kind) return false;
  Reader r(message, *kind);
  r.Get(value);
  return r.Ok();
}

}  // namespace worker
