#pragma once
// Which subtitle tracks an output container can keep, as the conversion keeps them (SubtitleTracks.h):
// text in the text form the container takes (MP4's mov_text, WebM's WebVTT, MKV's SRT or ASS),
// bitmaps (PGS, VobSub, DVB) only as they are.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ff {

// Whether a subtitle of this codec, converted between text forms where needed, can go into files
// written by this muxer.
bool ContainerHoldsSubtitle(const AVOutputFormat& muxer, AVCodecID codec);

// Whether the codec's subtitles are text (rendered with a font), not pictures.
bool IsTextSubtitle(AVCodecID codec);

}  // namespace ff
