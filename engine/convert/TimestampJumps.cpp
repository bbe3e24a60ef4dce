/*
 * Keeps one timeline offset shared by all streams of the source and, per stream, where its next
 * packet was due and its latest decoding time. Start must run first, with the source's stream
 * count; Mend then judges each packet in read order and shifts its time stamps by the offset.
 */
#include "engine/convert/TimestampJumps.h"

#include <algorithm>

namespace ff {

namespace {

constexpr AVRational kMicroseconds{1, 1000000};
// The ffmpeg tool's dts_delta_threshold, and its allowance for a step back.
constexpr int64_t kJumpUs = 10 * 1000000;
constexpr int64_t kStepBackUs = 100000;

int64_t PacketDurationUs(const AVPacket& packet, const AVStream& stream) {
  // Duration comes from the packet, else one audio frame (1152 samples at 44100 Hz give 26122 µs),
  // else one video frame (25 fps gives 40000 µs), else 0, which makes the next packet due where
  // this one starts.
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
  enabled_ = !keepTimestamps && (format.iformat->flags & AVFMT_TS_DISCONT);
  offsetUs_ = 0;
  due_.assign(format.nb_streams, Due{});
}

bool TimestampJumps::Mend(AVPacket& packet, const AVStream& stream) {
  // When it is off, or for a stream not counted at Start, the packet is left as it is.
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
    const bool wentBack = decodingTime && due.lastUs != AV_NOPTS_VALUE && atUs + kStepBackUs < due.lastUs;
    // Example: due at 20 s, a restart reads dts 2 s; the delta is -18 s, so the offset grows by 18
    // s and this and later packets land at 20 s.
    if (deltaUs < -kJumpUs || deltaUs > kJumpUs || wentBack) {
      offsetUs_ -= deltaUs;
      atUs -= deltaUs;
      jumped = true;
    }
  }
  if (offsetUs_ != 0) {
    const int64_t shift = av_rescale_q(offsetUs_, kMicroseconds, stream.time_base);
    if (packet.pts != AV_NOPTS_VALUE) packet.pts += shift;
    if (packet.dts != AV_NOPTS_VALUE) packet.dts += shift;
  }
  if (decodingTime) due.lastUs = due.lastUs == AV_NOPTS_VALUE ? atUs : std::max(due.lastUs, atUs);
  due.nextUs = atUs + PacketDurationUs(packet, stream);
  return jumped;
}

}  // namespace ff
