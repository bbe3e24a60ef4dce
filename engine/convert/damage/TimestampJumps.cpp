/*
 * Follows where each stream's next packet is due. When a packet lands farther from that point than
 * a limit, or steps back in a container that allows jumps, a shared offset moves so the packet
 * follows on where it was due; every later packet of every stream carries that offset. Start must
 * come before Mend: it sizes the per-stream slots and resets the offset and the span covered so
 * far. LimitUs derives the limit from the container flag, the stated duration, or the rate seen so
 * far.
 */
#include "engine/convert/damage/TimestampJumps.h"

#include <algorithm>

#include "engine/common/TimeBase.h"

namespace ff {

namespace {

// The ffmpeg tool's dts_delta_threshold, and its allowance for a step back.
constexpr int64_t kJumpUs = 10 * 1000000;
// A decoding time may fall up to 0.1 s behind the stream's last one before it counts as going
// back.
constexpr int64_t kStepBackUs = 100000;

// The packet's own duration comes first. Failing that, audio uses one frame of samples (1024 at
// 48000 Hz gives 21333 us), and video uses one frame at the average, else the real, frame rate.
// With none known the result is 0, so the stream is next due where this packet began.
int64_t PacketDurationUs(const AVPacket& packet, const AVStream& stream) {
  if (packet.duration > 0) return av_rescale_q(packet.duration, stream.time_base, kMicroseconds);
  const AVCodecParameters& par = *stream.codecpar;
  if (par.codec_type == AVMEDIA_TYPE_AUDIO && par.frame_size > 0 && par.sample_rate > 0)
    return int64_t{par.frame_size} * 1000000 / par.sample_rate;
  const AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
  if (par.codec_type == AVMEDIA_TYPE_VIDEO && rate.num > 0 && rate.den > 0)
    return av_rescale_q(1, av_inv_q(rate), kMicroseconds);
  return 0;
}

}  // namespace

void TimestampJumps::Start(const AVFormatContext& format, bool keepTimestamps) {
  enabled_ = !keepTimestamps;
  discontinuous_ = (format.iformat->flags & AVFMT_TS_DISCONT) != 0;
  // A failed avio_size is clamped to 0, which keeps the size-based estimate in LimitUs off.
  fileBytes_ = format.pb ? std::max<int64_t>(0, avio_size(format.pb)) : 0;
  statedUs_ = format.duration != AV_NOPTS_VALUE ? std::max<int64_t>(0, format.duration) : 0;
  firstUs_ = AV_NOPTS_VALUE;
  furthestUs_ = AV_NOPTS_VALUE;
  offsetUs_ = 0;
  due_.assign(format.nb_streams, Due{});
}

int64_t TimestampJumps::LimitUs(const AVPacket& packet) const {
  if (discontinuous_) return kJumpUs;
  double holdsUs = static_cast<double>(statedUs_);
  const int64_t coveredUs =
      firstUs_ != AV_NOPTS_VALUE && furthestUs_ != AV_NOPTS_VALUE ? furthestUs_ - firstUs_ : 0;
  // Once an eighth of the file is read, the rate so far replaces the stated duration. Example: 20
  // s covered at byte 25,000,000 of 100,000,000 gives 80 s held and a 160 s limit.
  if (fileBytes_ > 0 && packet.pos > 0 && packet.pos >= fileBytes_ / 8 && coveredUs > 0)
    holdsUs =
        static_cast<double>(coveredUs) * static_cast<double>(fileBytes_) / static_cast<double>(packet.pos);
  // The limit is never below 10 s. The 1e15 cap keeps the cast in range.
  return std::max<int64_t>(kJumpUs, static_cast<int64_t>(std::min(2 * holdsUs, 1e15)));
}

bool TimestampJumps::Mend(AVPacket& packet, const AVStream& stream) {
  // Streams beyond the count Start saw are passed untouched.
  if (!enabled_ || stream.index < 0 || static_cast<size_t>(stream.index) >= due_.size()) return false;
  // Presentation times go back at every reordered frame: only decoding times show a restart.
  const bool decodingTime = packet.dts != AV_NOPTS_VALUE;
  const int64_t ts = decodingTime ? packet.dts : packet.pts;
  if (ts == AV_NOPTS_VALUE) return false;
  Due& due = due_[stream.index];
  int64_t atUs = av_rescale_q(ts, stream.time_base, kMicroseconds) + offsetUs_;
  bool jumped = false;
  if (due.nextUs != AV_NOPTS_VALUE) {
    const int64_t deltaUs = atUs - due.nextUs;
    const int64_t limitUs = LimitUs(packet);
    const bool wentBack =
        discontinuous_ && decodingTime && due.lastUs != AV_NOPTS_VALUE && atUs + kStepBackUs < due.lastUs;
    // The offset takes up the whole gap. Example: a stream due at 5 s and a packet at 3605 s give
    // delta 3600 s, so the offset becomes -3600 s and the packet lands at 5 s.
    if (deltaUs < -limitUs || deltaUs > limitUs || wentBack) {
      offsetUs_ -= deltaUs;
      atUs -= deltaUs;
      jumped = true;
    }
  }
  if (offsetUs_ != 0) {
    // The offset is rescaled to the stream's time base; pts and dts move by the same amount, so
    // their gap stays.
    const int64_t shift = av_rescale_q(offsetUs_, kMicroseconds, stream.time_base);
    if (packet.pts != AV_NOPTS_VALUE) packet.pts += shift;
    if (packet.dts != AV_NOPTS_VALUE) packet.dts += shift;
  }
  if (decodingTime) due.lastUs = due.lastUs == AV_NOPTS_VALUE ? atUs : std::max(due.lastUs, atUs);
  due.nextUs = atUs + PacketDurationUs(packet, stream);
  if (firstUs_ == AV_NOPTS_VALUE) firstUs_ = atUs;
  // This is the furthest point over all streams; it feeds the covered span in LimitUs.
  furthestUs_ = furthestUs_ == AV_NOPTS_VALUE ? due.nextUs : std::max(furthestUs_, due.nextUs);
  return jumped;
}

}  // namespace ff
