/*
 * Encodes and decodes the probe's request and reply with the MessageBytes writer and reader, and
 * moves a picture's pixels through the memory file. Each message's fields are listed once in a
 * Fields overload that encoding and decoding share. A request's first byte is its operation; a
 * reply's first byte is kReply. Pixels are written and read at the file's start as one whole run,
 * and interrupted calls are retried.
 */
#include "engine/worker/ProbeMessages.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/worker/MessageBytes.h"

namespace worker {

// 80 lies outside ProbeOp's range of 60 (Load) to 66 (CheckOutput), so a reply never decodes as a
// request.
constexpr uint8_t kReply = 80;

template <class Io, class M>
requires std::is_same_v<std::remove_const_t<M>, ProbeRequest>
void Fields(Io& io, M& m) { io(m.fileName, m.formatName, m.timeUs, m.streamIndex, m.input, m.output); }

// The order of the io calls is the order of the bytes, so both ends must list the fields in the
// same order.
template <class Io, class M>
requires std::is_same_v<std::remove_const_t<M>, ProbeReply>
void Fields(Io& io, M& m) {
  auto& f = m.facts;
  auto& s = f.streamInfo;
  io(m.ok, m.error, m.message);
  io(f.fileName, f.fileSize, f.formatName, f.infoText, f.videoStreamIndex);
  io(s.Duration, s.StartTime, s.BitRate, s.VideoStreamCount, s.AudioStreamCount, s.VideoIsHdr,
     s.VideoBitDepth, s.AudioTracks, s.SubtitleTracks);
  io(m.hasPicture, m.width, m.height, m.ptsUs);
}

// A request's kind is its operation.
std::string Encode(const ProbeRequest& m) { return EncodeFields(static_cast<uint8_t>(m.op), m); }

bool Decode(const std::string& message, ProbeRequest& m) {
  if (message.empty()) return false;
  const auto op = static_cast<uint8_t>(message[0]);
  // A first byte such as 59, or a reply's 80, is refused here, so the cast below always names a
  // ProbeOp.
  if (op < static_cast<uint8_t>(ProbeOp::Load) || op > static_cast<uint8_t>(ProbeOp::CheckOutput))
    return false;
  if (!DecodeFields(message, op, m)) return false;
  // DecodeFields resets m to ProbeRequest{}, which sets op back to Close, so op is set only after
  // it.
  m.op = static_cast<ProbeOp>(op);
  return true;
}

std::string Encode(const ProbeReply& m) { return EncodeFields(kReply, m); }
bool Decode(const std::string& message, ProbeReply& m) { return DecodeFields(message, kReply, m); }

namespace {

// Moves `size` bytes at the file's start with `io` (a pread or a pwrite of one piece), piece by piece.
template <class Io>
bool AtFileStart(size_t size, Io io) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = io(done, size - done);
    // An interrupted call made no progress and is simply retried.
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended early, so a file shorter than size fails instead of looping
    // forever.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WritePixels(int fd, const std::vector<uint32_t>& pixels) {
  const auto* at = reinterpret_cast<const char*>(pixels.data());
  return AtFileStart(pixels.size() * sizeof(uint32_t), [&](size_t done, size_t left) {
    return ::pwrite(fd, at + done, left, static_cast<off_t>(done));
  });
}

bool ReadPixels(int fd, int64_t count, std::vector<uint32_t>& pixels) {
  if (count < 0) return false;
  // Read rather than mapped: a file cut short under a mapping would end this process.
  pixels.resize(static_cast<size_t>(count));
  auto* at = reinterpret_cast<char*>(pixels.data());
  // A count of 100 needs 400 bytes from offset 0; a file holding fewer makes this false.
  return AtFileStart(pixels.size() * sizeof(uint32_t), [&](size_t done, size_t left) {
    return ::pread(fd, at + done, left, static_cast<off_t>(done));
  });
}

}  // namespace worker
