/*
 * Seeks back in doubling steps until the first video packet read after the seek is a key frame. It
 * then seeks once more to that point, because looking consumed packets.
 */
#include "engine/convert/streams/ClipSeek.h"

#include <algorithm>

#include "engine/common/FFmpegPtr.h"

namespace ff {

namespace {

constexpr int64_t kFirstStepBackUs = 1'000'000;
// Past this many packets of other streams the picture is not looked for any further.
constexpr int kPacketsToLook = 2000;

int SeekTo(AVFormatContext* format, int64_t us) {
  // Stream index -1 takes microseconds; the range from INT64_MIN to `us` lets the demuxer land at
  // or before the target.
  return avformat_seek_file(format, -1, INT64_MIN, us, us, 0);
}

bool FirstPictureIsKeyFrame(AVFormatContext* format, int videoIndex) {
  Packet packet = MakePacket();
  // A read failure, or no picture within kPacketsToLook packets, counts as a key frame, which ends
  // the stepping back.
  for (int n = 0; packet && n < kPacketsToLook && av_read_frame(format, packet.get()) >= 0; ++n) {
    const bool picture = packet->stream_index == videoIndex;
    const bool key = packet->flags & AV_PKT_FLAG_KEY;
    av_packet_unref(packet.get());
    if (picture) return key;
  }
  return true;
}

}  // namespace

int SeekBeforeKeyFrame(AVFormatContext* format, int videoIndex, int64_t targetUs, int64_t floorUs) {
  const int err = SeekTo(format, targetUs);
  if (err < 0 || videoIndex < 0) return err;
  int64_t at = targetUs;
  // Example: target 10 s and floor 0 tries 9 s, 8 s, 6 s, 2 s, then 0 s, where the loop stops.
  for (int64_t step = kFirstStepBackUs; at > floorUs && !FirstPictureIsKeyFrame(format, videoIndex);
       step *= 2) {
    at = std::max(floorUs, targetUs - step);
    if (SeekTo(format, at) < 0) {
      // If a step back cannot seek, the search ends at the target itself.
      at = targetUs;
      break;
    }
  }
  // The look read on from there: back to it.
  return SeekTo(format, at);
}

int SeekBeforeKeyFrame(InputSource& source, int64_t targetUs) {
  // Packets read ahead belong to the old position.
  source.readAhead.clear();
  source.readAheadEnd = 0;
  return SeekBeforeKeyFrame(source.format.get(), source.videoIndex, targetUs, source.StartUs());
}

}  // namespace ff
