#pragma once
// Where each output stream begins. Containers with time stamps of their own keep each stream's
// start and an encoder's delay; the others (AVI, RealMedia, Flash, Ogg as muxed here, raw audio)
// play every stream from the file's first instant and every sample from the encoder's first, so
// their streams are made to begin together and the encoder's delay is taken off the front of the
// sound it is given. Plain functions; any thread.

#include <cstdint>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ff {

// True when the muxer writes a start time for each stream that players honour (edit lists,
// Matroska, MPEG program and transport streams, FLV, ASF).
bool MuxerKeepsStreamStarts(std::string_view muxerName);
// True when the muxer tells players how many samples the encoder put in front of the sound (an
// MP3 file's LAME header), or keeps the encoder's negative time stamps.
bool MuxerKeepsEncoderDelay(std::string_view muxerName);

// How many samples to cut from the front of the sound given to an opened audio encoder: its
// declared delay when the container cannot tell it (`delayKept` false), and in any container the
// delay that FFmpeg's WMA encoders put in front without declaring it (one frame).
int SamplesToCut(const AVCodecContext& encoder, bool delayKept);

// True when the container's players show and sound it frame by frame (Flash): nothing plays
// after the last picture.
bool MuxerPlaysByFrames(std::string_view muxerName);

// The instant, in microseconds of source time, at which the picture and the sound of an output
// whose container keeps no start of its own both begin: the earlier of the two streams' starts,
// not before the clip's start. `clipStartUs` is the first instant converted.
int64_t CommonStartUs(const AVStream* video, const AVStream* audio, int64_t clipStartUs);

}  // namespace ff
