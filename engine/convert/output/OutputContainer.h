#pragma once
// Which muxer writes an output, and which encoders a muxer uses by default.

#include <string>

#include "engine/api/Options.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace ff {

// The disc target's muxer, else the record's FileFormat, else the muxer for the extension of
// FileName (its part from the last "."); empty when nothing fits.
std::string MuxerNameFor(const TOutputOptions& output);

// A muxer that writes no video stream (elementary audio files) or no audio stream (raw video).
bool MuxerTakesVideo(const AVOutputFormat* format);
bool MuxerTakesAudio(const AVOutputFormat* format);

// The encoder name Debian's FFmpeg uses for a codec: the preferred library encoder where FFmpeg
// has several, else FFmpeg's first non-experimental one; empty when there is none.
std::string EncoderNameFor(AVCodecID codec);

}  // namespace ff
