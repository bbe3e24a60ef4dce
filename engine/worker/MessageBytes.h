#pragma once
// The bytes of the messages between the engine library and brelvane-worker: a kind byte, then the
// fields. Each message describes its fields once, as a function template over an `Io` that is
// either a MessageWriter (the fields are read from a const message) or a MessageReader (they are
// filled in):
//
//   template <class Io, class M> void Fields(Io& io, M& m) { io(m.positionMs, m.totalMs); }
//
// Numbers go in the machine's own byte order, as 64 bits: both ends are the same program on the
// same machine. A reader meets damage (a short message, a size past its end, a count past a
// limit) by failing, never by reading outside the message.
//
// Plain values; any thread.

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/api/Message.h"
#include "engine/api/OptionFields.h"
#include "engine/api/Probe.h"

namespace worker {

// More than any message holds means a damaged one.
inline constexpr int64_t kMaxMessageArgs = 16;
inline constexpr int64_t kMaxTracks = 4096;

class MessageWriter {
 public:
  explicit MessageWriter(uint8_t kind) { bytes_.push_back(static_cast<char>(kind)); }

  template <class... T>
  void operator()(const T&... fields) {
    (Put(fields), ...);
  }
  // A writer always writes the fields that came later.
  static constexpr bool MoreToRead() { return true; }
  std::string Take() { return std::move(bytes_); }

 private:
  void PutNumber(int64_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
  template <class T>
  void Put(const T& value) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      PutNumber(static_cast<int64_t>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
      PutNumber(static_cast<int64_t>(value.size()));
      bytes_.append(value);
    } else if constexpr (std::is_same_v<T, std::vector<uint32_t>>) {
      PutNumber(static_cast<int64_t>(value.size() * sizeof(uint32_t)));
      bytes_.append(reinterpret_cast<const char*>(value.data()), value.size() * sizeof(uint32_t));
    } else if constexpr (std::is_same_v<T, TInputOptions>) {
      VisitInputFields(value, [this](const char*, const auto& field) { Put(field); });
    } else if constexpr (std::is_same_v<T, TOutputOptions>) {
      VisitOutputFields(value, [this](const char*, const auto& field) { Put(field); });
    } else if constexpr (std::is_same_v<T, TMessage>) {
      (*this)(value.Code, value.Args, value.Detail);
    } else if constexpr (std::is_same_v<T, TTrackInfo>) {
      (*this)(value.Number, value.StreamIndex, value.Language, value.Codec, value.Title, value.FileName,
              value.Default, value.Forced);
    } else {  // a vector of the above
      PutNumber(static_cast<int64_t>(value.size()));
      for (const auto& item : value) Put(item);
    }
  }

  std::string bytes_;
};

class MessageReader {
 public:
  // Fails at once unless the message starts with `kind`.
  MessageReader(const std::string& message, uint8_t kind)
      : at_(message.data() + (message.empty() ? 0 : 1)), end_(message.data() + message.size()) {
    ok_ = !message.empty() && static_cast<uint8_t>(message[0]) == kind;
  }

  template <class... T>
  void operator()(T&... fields) {
    (Get(fields), ...);
  }
  // Fields added to a message later are read only when the sender wrote them.
  bool MoreToRead() const { return ok_ && at_ != end_; }
  // Every byte read, and no damage met.
  bool Ok() const { return ok_ && at_ == end_; }

 private:
  bool GetNumber(int64_t& value) {
    if (!ok_ || end_ - at_ < static_cast<ptrdiff_t>(sizeof value)) return ok_ = false;
    std::memcpy(&value, at_, sizeof value);
    at_ += sizeof value;
    return true;
  }
  // A count of items that each take at least `itemBytes`, and no more than `most`.
  bool GetCount(size_t& count, int64_t itemBytes, int64_t most) {
    int64_t n = 0;
    if (!GetNumber(n) || n < 0 || n > most || n > (end_ - at_) / itemBytes) return ok_ = false;
    count = static_cast<size_t>(n);
    return true;
  }
  template <class T>
  void Get(T& value) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      int64_t n = 0;
      if (GetNumber(n)) value = static_cast<T>(n);
    } else if constexpr (std::is_same_v<T, std::string>) {
      size_t size = 0;
      if (!GetCount(size, 1, INT64_MAX)) return;
      value.assign(at_, size);
      at_ += size;
    } else if constexpr (std::is_same_v<T, std::vector<uint32_t>>) {
      size_t bytes = 0;
      if (!GetCount(bytes, 1, INT64_MAX) || bytes % sizeof(uint32_t) != 0) {
        ok_ = false;
        return;
      }
      value.resize(bytes / sizeof(uint32_t));
      std::memcpy(value.data(), at_, bytes);
      at_ += bytes;
    } else if constexpr (std::is_same_v<T, TInputOptions>) {
      VisitInputFields(value, [this](const char*, auto& field) { Get(field); });
    } else if constexpr (std::is_same_v<T, TOutputOptions>) {
      VisitOutputFields(value, [this](const char*, auto& field) { Get(field); });
    } else if constexpr (std::is_same_v<T, TMessage>) {
      Get(value.Code);
      size_t count = 0;
      if (!GetCount(count, sizeof(int64_t), kMaxMessageArgs)) return;
      value.Args.resize(count);
      for (std::string& arg : value.Args) Get(arg);
      Get(value.Detail);
    } else if constexpr (std::is_same_v<T, TTrackInfo>) {
      (*this)(value.Number, value.StreamIndex, value.Language, value.Codec, value.Title, value.FileName,
              value.Default, value.Forced);
    } else {  // a vector of the above: each item takes at least one number
      size_t count = 0;
      if (!GetCount(count, sizeof(int64_t),
                    std::is_same_v<T, std::vector<TTrackInfo>> ? kMaxTracks : INT64_MAX))
        return;
      value.resize(count);
      for (auto& item : value) Get(item);
    }
  }

  const char* at_;
  const char* end_;
  bool ok_ = false;
};

// A message described by Fields(io, m), as bytes and back.
template <class M>
std::string EncodeFields(uint8_t kind, const M& m) {
  MessageWriter writer(kind);
  Fields(writer, m);
  return writer.Take();
}

template <class M>
bool DecodeFields(const std::string& message, uint8_t kind, M& m) {
  MessageReader reader(message, kind);
  m = M{};
  Fields(reader, m);
  return reader.Ok();
}

}  // namespace worker
