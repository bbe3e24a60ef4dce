/*
 * Decides by muxer name whether a container keeps stream starts and encoder delay. From that it
 * derives how many samples to cut and the instant at which both streams start.
 */
#include "engine/convert/sound/StartOffsets.h"

#include <algorithm>
#include <climits>

#include "engine/common/TimeBase.h"

namespace ff {

namespace {

// Names are matched exactly; any other muxer counts as keeping no stream start.
constexpr std::string_view kKeepStarts[] = {"mp4",      "mov",  "3gp",    "3g2",  "psp", "ipod",
                                            "matroska", "webm", "mpegts", "mpeg", "vcd", "svcd",
                                            "dvd",      "vob",  "flv",    "asf"};

}  // namespace

bool MuxerKeepsStreamStarts(std::string_view muxerName) {
  return std::find(std::begin(kKeepStarts), std::end(kKeepStarts), muxerName) != std::end(kKeepStarts);
}

bool MuxerKeepsEncoderDelay(std::string_view muxerName) {
  return muxerName == "mp3" || MuxerKeepsStreamStarts(muxerName);
}

bool MuxerPlaysByFrames(std::string_view muxerName) { return muxerName == "swf"; }

int SamplesToCut(const AVCodecContext& encoder, bool delayKept) {
  const bool wma = encoder.codec_id == AV_CODEC_ID_WMAV1 || encoder.codec_id == AV_CODEC_ID_WMAV2;
  // Example: a WMA v2 encoder with initial_padding 0 and frame_size 2048 cuts 0 + 2048 samples. A
  // negative padding or frame size counts as 0.
  return (delayKept ? 0 : std::max(0, encoder.initial_padding)) + (wma ? std::max(0, encoder.frame_size) : 0);
}

int64_t CommonStartUs(const AVStream* video, const AVStream* audio, int64_t clipStartUs) {
  int64_t start = INT64_MAX;
  for (const AVStream* stream : {video, audio})
    if (stream && stream->start_time != AV_NOPTS_VALUE)
      start = std::min(start, av_rescale_q(stream->start_time, stream->time_base, kMicroseconds));
  // Starts are compared in microseconds. Example: video at 0.5 s, audio at 0.4 s and clip at 0
  // gives 400000. With no known stream start, the clip's start is used.
  return start == INT64_MAX ? clipStartUs : std::max(start, clipStartUs);
}

}  // namespace ff
