#include "engine/worker/ProbeMessages.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/worker/WorkerMessages.h"

namespace worker {

namespace {

constexpr uint8_t kReply = 80;

// Numbers in the machine's own byte order: both ends are the same program on the same machine.
struct Out {
  std::string bytes;
  void operator()(int64_t value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
  void operator()(const std::string& text) {
    (*this)(static_cast<int64_t>(text.size()));
    bytes += text;
  }
};

struct In {
  const char* at;
  const char* end;
  bool ok = true;
  bool operator()(int64_t& value) {
    if (!ok || end - at < static_cast<ptrdiff_t>(sizeof value)) return ok = false;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return true;
  }
  bool operator()(std::string& text) {
    int64_t size = 0;
    if (!(*this)(size) || size < 0 || size > end - at) return ok = false;
    text.assign(at, static_cast<size_t>(size));
    at += size;
    return true;
  }
  template <class T>
  bool Number(T& value) {
    int64_t v = 0;
    if (!(*this)(v)) return false;
    value = static_cast<T>(v);
    return true;
  }
};

// A source's sound or subtitle tracks, as the dialog lists them.
constexpr int64_t kMaxTracks = 4096;  // more means a damaged message

void PutTracks(Out& out, const std::vector<TTrackInfo>& tracks) {
  out(static_cast<int64_t>(tracks.size()));
  for (const TTrackInfo& t : tracks) {
    out(int64_t{t.Number}), out(int64_t{t.StreamIndex}), out(t.Language), out(t.Codec), out(t.Title);
    out(t.FileName), out(int64_t{t.Default}), out(int64_t{t.Forced});
  }
}

void GetTracks(In& in, std::vector<TTrackInfo>& tracks) {
  int64_t count = 0;
  if (!in(count) || count < 0 || count > kMaxTracks) {
    in.ok = false;
    return;
  }
  tracks.resize(static_cast<size_t>(count));
  for (TTrackInfo& t : tracks) {
    in.Number(t.Number), in.Number(t.StreamIndex), in(t.Language), in(t.Codec), in(t.Title);
    in(t.FileName), in.Number(t.Default), in.Number(t.Forced);
  }
}

In Open(const std::string& message, uint8_t kind) {
  In in{message.data() + 1, message.data() + message.size()};
  in.ok = !message.empty() && static_cast<uint8_t>(message[0]) == kind;
  return in;
}

}  // namespace

std::string Encode(const ProbeRequest& m) {
  Out out;
  out.bytes.push_back(static_cast<char>(m.op));
  out(m.fileName);
  out(m.formatName);
  out(m.timeUs);
  out(int64_t{m.streamIndex});
  // The records as a conversion's task carries them.
  TaskMessage records;
  records.input = m.input;
  records.output = m.output;
  out(Encode(records));
  return std::move(out.bytes);
}

bool Decode(const std::string& message, ProbeRequest& m) {
  if (message.empty()) return false;
  const auto op = static_cast<uint8_t>(message[0]);
  if (op < static_cast<uint8_t>(ProbeOp::Load) || op > static_cast<uint8_t>(ProbeOp::CheckOutput))
    return false;
  In in = Open(message, op);
  m.op = static_cast<ProbeOp>(op);
  std::string records;
  in(m.fileName), in(m.formatName), in(m.timeUs), in.Number(m.streamIndex), in(records);
  TaskMessage task;
  if (!in.ok || in.at != in.end || !Decode(records, task)) return false;
  m.input = std::move(task.input);
  m.output = std::move(task.output);
  return true;
}

std::string Encode(const ProbeReply& m) {
  Out out;
  out.bytes.push_back(static_cast<char>(kReply));
  out(int64_t{m.ok});
  out(m.error);
  out(static_cast<int64_t>(m.message.Code));
  out(static_cast<int64_t>(m.message.Args.size()));
  for (const std::string& arg : m.message.Args) out(arg);
  out(m.message.Detail);
  const ProbeFacts& f = m.facts;
  out(f.fileName), out(f.fileSize), out(f.formatName), out(f.infoText), out(int64_t{f.videoStreamIndex});
  const TFileStreamInfo& s = f.streamInfo;
  out(s.Duration), out(s.StartTime), out(s.BitRate), out(int64_t{s.VideoStreamCount});
  out(int64_t{s.AudioStreamCount}), out(int64_t{s.VideoIsHdr}), out(int64_t{s.VideoBitDepth});
  PutTracks(out, s.AudioTracks);
  PutTracks(out, s.SubtitleTracks);
  out(int64_t{m.hasPicture}), out(int64_t{m.width}), out(int64_t{m.height}), out(m.ptsUs);
  return std::move(out.bytes);
}

bool Decode(const std::string& message, ProbeReply& m) {
  In in = Open(message, kReply);
  m = ProbeReply{};
  int64_t argCount = 0;
  in.Number(m.ok), in(m.error), in.Number(m.message.Code), in(argCount);
  if (!in.ok || argCount < 0 || argCount > kMaxMessageArgs) return false;
  m.message.Args.resize(static_cast<size_t>(argCount));
  for (std::string& arg : m.message.Args) in(arg);
  in(m.message.Detail);
  ProbeFacts& f = m.facts;
  in(f.fileName), in(f.fileSize), in(f.formatName), in(f.infoText), in.Number(f.videoStreamIndex);
  TFileStreamInfo& s = f.streamInfo;
  in(s.Duration), in(s.StartTime), in(s.BitRate), in.Number(s.VideoStreamCount);
  in.Number(s.AudioStreamCount), in.Number(s.VideoIsHdr), in.Number(s.VideoBitDepth);
  GetTracks(in, s.AudioTracks);
  GetTracks(in, s.SubtitleTracks);
  in.Number(m.hasPicture), in.Number(m.width), in.Number(m.height), in(m.ptsUs);
  return in.ok && in.at == in.end;
}

bool WritePixels(int fd, const std::vector<uint32_t>& pixels) {
  const auto* at = reinterpret_cast<const char*>(pixels.data());
  const size_t size = pixels.size() * sizeof(uint32_t);
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd, at + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadPixels(int fd, int64_t count, std::vector<uint32_t>& pixels) {
  if (count < 0) return false;
  // Read rather than mapped: a file cut short under a mapping would end this process.
  pixels.resize(static_cast<size_t>(count));
  auto* at = reinterpret_cast<char*>(pixels.data());
  const size_t size = pixels.size() * sizeof(uint32_t);
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::pread(fd, at + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace worker
