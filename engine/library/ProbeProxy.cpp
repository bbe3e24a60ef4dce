/*
 * Each probe call becomes a request to the probe process, and every reply's error and message are
 * kept for LastError and LastMessage. LoadFile notes which process generation holds the source.
 * Before each seek or frame read, SourceOpen compares that generation with the current one, and on
 * a change it loads the source again and replays the last seek that succeeded. A reply showing the
 * process crashed or hung drops the loaded state, so that source is never loaded again by itself.
 */
#include "engine/library/ProbeProxy.h"

#include <tuple>

#include "engine/convert/picture/WatermarkFilter.h"

namespace {

// The process crashed or hung on the loaded source: it is not loaded again for the calls after.
bool SourceFault(const worker::ProbeReply& reply) {
  // Only these two codes mean the process itself ended or was killed on this source; any other
  // failed reply leaves the source loaded.
  return reply.message.Code == TMessageCode::ProbeEnded || reply.message.Code == TMessageCode::ProbeStalled;
}

TFramePicture PictureOf(const worker::ProbeReply& reply, std::vector<uint32_t>& pixels) {
  // The process clears hasPicture when the pixels could not be read or the size is out of range,
  // so such a reply yields an empty picture.
  if (!reply.hasPicture) return {};
  return {reply.width, reply.height, reply.ptsUs, std::move(pixels)};
}

worker::ProbeRequest Request(worker::ProbeOp op) {
  worker::ProbeRequest request;
  request.op = op;
  return request;
}

}  // namespace

worker::ProbeReply ProbeProxy::Ask(const worker::ProbeRequest& request, const std::string& file,
                                   std::vector<uint32_t>* pixels) {
  worker::ProbeReply reply = process_.Ask(request, file, pixels);
  // Overwritten on every request, success included, so LastError always describes the most recent
  // request.
  lastError_ = reply.error;
  lastMessage_ = reply.message;
  return reply;
}

void ProbeProxy::Forget() {
  loaded_.reset();
  facts_ = {};
  picture_ = {};
}

bool ProbeProxy::LoadFile(const std::string& fileName, const std::string& formatName) {
  // Cleared first, so a failed load leaves no source, facts or picture behind.
  Forget();
  worker::ProbeRequest request = Request(worker::ProbeOp::Load);
  request.fileName = fileName;
  request.formatName = formatName;
  std::vector<uint32_t> pixels;
  worker::ProbeReply reply = Ask(request, fileName, &pixels);
  if (!reply.ok) return false;
  facts_ = std::move(reply.facts);
  picture_ = PictureOf(reply, pixels);
  // The generation is read after the request, because Ask may have started a new process for it.
  loaded_ = Loaded{fileName, formatName, process_.Generation(), {}};
  return true;
}

void ProbeProxy::Close() {
  // A process that has gone holds nothing to close; none is started for it.
  if (loaded_ && loaded_->generation == process_.Generation() && process_.Running())
    Ask(Request(worker::ProbeOp::Close), loaded_->fileName);
  Forget();
}

bool ProbeProxy::SourceOpen() {
  // With no source there is nothing to restore. Without a running process, the reload's Ask starts
  // one, which bumps the generation.
  if (!loaded_ || (loaded_->generation == process_.Generation() && process_.Running())) return true;
  worker::ProbeRequest load = Request(worker::ProbeOp::Load);
  load.fileName = loaded_->fileName;
  load.formatName = loaded_->formatName;
  if (!Ask(load, loaded_->fileName).ok) {
    Forget();
    return false;
  }
  loaded_->generation = process_.Generation();
  if (loaded_->seek) {
    worker::ProbeRequest seek = Request(worker::ProbeOp::Seek);
    std::tie(seek.timeUs, seek.streamIndex) = *loaded_->seek;
    return Ask(seek, loaded_->fileName).ok;
  }
  return true;
}

bool ProbeProxy::SeekFrame(int64_t timeUs, int streamIndex) {
  if (!SourceOpen()) return false;
  worker::ProbeRequest request = Request(worker::ProbeOp::Seek);
  request.timeUs = timeUs;
  request.streamIndex = streamIndex;
  const worker::ProbeReply reply = Ask(request, facts_.fileName);
  if (SourceFault(reply)) Forget();
  // Recorded only on success, so a reload replays the last seek that worked. After a fault,
  // loaded_ is already empty and nothing is recorded.
  if (reply.ok && loaded_) loaded_->seek = {timeUs, streamIndex};
  return reply.ok;
}

const TFramePicture& ProbeProxy::ReadFramePicture(int streamIndex) {
  if (!SourceOpen()) {
    picture_ = {};
    return picture_;
  }
  worker::ProbeRequest request = Request(worker::ProbeOp::Read);
  request.streamIndex = streamIndex;
  // The last frame's buffer takes the next one of the same size as it is: a track-bar move on a
  // 4K source would otherwise clear and fault in 32 MB afresh.
  std::vector<uint32_t> pixels = std::move(picture_.Pixels);
  const worker::ProbeReply reply = Ask(request, facts_.fileName, &pixels);
  if (SourceFault(reply)) Forget();
  picture_ = PictureOf(reply, pixels);
  // The next read goes on from this frame, not from the seek.
  if (loaded_) loaded_->seek.reset();
  return picture_;
}

bool ProbeProxy::CanOverlayPicture() const { return ff::CanOverlayPicture(); }
bool ProbeProxy::CanDrawText() const { return ff::CanDrawText(); }

bool ProbeProxy::ReadOutputPicture(const TInputOptions& input, const TOutputOptions& output, int64_t timeUs,
                                   TFramePicture& picture) {
  worker::ProbeRequest request = Request(worker::ProbeOp::OutputPicture);
  request.input = input;
  request.output = output;
  request.timeUs = timeUs;
  std::vector<uint32_t> pixels;
  const worker::ProbeReply reply = Ask(request, input.FileName, &pixels);
  // On failure `picture` is left as the caller passed it.
  if (!reply.ok) return false;
  picture = PictureOf(reply, pixels);
  return true;
}
