#pragma once
// Choosing encoders and the parameters they can take. Each adjustment reports one line through
// `note` so that the log explains why the output differs from the record.

#include <functional>
#include <string>

#include "engine/common/ChannelLayout.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ff {

using Note = std::function<void(const std::string& line)>;

// requested: the record's encoder name, empty for the muxer's default. Returns nullptr with
// `error` set when no sensible encoder exists.
const AVCodec* ChooseAudioEncoder(const std::string& requested, const AVOutputFormat* muxer, const Note& note,
                                  std::string& error);
const AVCodec* ChooseVideoEncoder(const std::string& requested, const AVOutputFormat* muxer, const Note& note,
                                  std::string& error);

struct FrameSize {
  int width = 0;
  int height = 0;
  bool operator==(const FrameSize&) const = default;
};

// The nearest size the encoder can code, not larger than the given one where a grid allows it.
FrameSize SnapFrameSize(const AVCodec* encoder, AVPixelFormat format, FrameSize size);

// RealMedia keeps each picture in one packet of less than 64 kB: the encoder's rate control is
// given a buffer that no picture may outgrow (it codes a picture again more coarsely when one
// would). Does nothing for other muxers or when the record asked for a smaller buffer.
void KeepPicturesInPackets(const AVOutputFormat* muxer, AVCodecContext& encoder);

// The rate itself, or the nearest rate the encoder can code (from its own list where FFmpeg has
// one, else from the known limits of encoders and of muxers for a codec, such as MP3 in FLV).
AVRational ChooseFrameRate(const AVCodec* encoder, AVRational rate);
int ChooseSampleRate(const AVCodec* encoder, int rate, const AVOutputFormat* muxer = nullptr);
// wantedChannels 0 keeps the source's channels.
ChannelLayout ChooseChannelLayout(const AVCodec* encoder, const ChannelLayout& source, int wantedChannels);
// requested: AV_PIX_FMT_NONE for this program's choice: 4:2:0 where the encoder takes it, at 10 bits
// for a source of more than 8 bits where the encoder is one that keeps them (HEVC, AV1), else at 8
// bits; a palette for an encoder that takes only paletted or RGB pictures (GIF).
AVPixelFormat ChoosePixelFormat(const AVCodec* encoder, AVPixelFormat source, AVPixelFormat requested);

// True for the encoders that keep a source's depth beyond 8 bits (HEVC, AV1).
bool KeepsDeepColour(const AVCodec* encoder);

// Adds this program's settings for the encoder (speed preset, quality-based rate control, row
// threads, x265's own log kept to errors) to `options` where no option line set them. bitRateSet: the record
// or a disc target gives a bit rate, which then rules instead of the quality setting.
void AddEncoderDefaults(const AVCodec* encoder, bool bitRateSet, AVDictionary** options);
// Puts `params` ("key=value:key=value") in front of the encoder library's own parameter option
// `option` (libx265's "x265-params", libsvtav1's "svtav1-params") in `options`: the library reads
// them in order, so the keys that an option line gave there win.
void PrependEncoderParams(const char* option, const std::string& params, AVDictionary** options);
AVSampleFormat ChooseSampleFormat(const AVCodec* encoder, AVSampleFormat source);

// Hands the encoder's coded side data (such as the CPB properties that MPEG program streams
// need for their buffer sizes) to its output stream, as the muxer reads it from there.
bool CopyCodedSideData(const AVCodecContext* encoder, AVStream* stream, std::string& error);
// Adds a copy of each of `count` side data entries to the stream. False with `error` when memory
// runs out.
bool CopySideData(const AVPacketSideData* list, int count, AVStream* stream, std::string& error);

// Ends an open encoder's stream, if nothing did, and drops what it still gives, so that it can be
// freed: SVT-AV1 otherwise waits for ever when freed, as after a failure. framesSent: the frames it
// was given.
void EndBeforeFree(AVCodecContext* encoder, int64_t framesSent);

std::string RateText(AVRational rate);
std::string LayoutText(const AVChannelLayout& layout);

// "Encoding with \"libx264\" failed: …", for an error of the encoder's; the message codes read
// the encoder's name back from it.
std::string EncodingFailure(const AVCodecContext& encoder, int err);

}  // namespace ff
