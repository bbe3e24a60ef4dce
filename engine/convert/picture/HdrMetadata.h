#pragma once
// An HDR10 source's mastering display colour volume and content light level (the brightness its
// grade was made for, which a display uses to map it to its own), and how they reach an output
// that keeps HDR: as the encoder's own parameters, so that the bitstream carries them (x265's SEI
// messages, SVT-AV1's metadata OBUs), and as the output stream's side data, from which Matroska's
// MasteringMetadata and the MP4 family's mdcv/clli boxes are written.
//
// A source holds them in its container (stream side data, from Matroska or the mdcv/clli boxes),
// in its bitstream (HEVC SEI, AV1 metadata OBUs, which reach only its decoded frames), or both.
//
// Plain values; any thread. SourceHdrMetadata reads the source file: the conversion's thread.

#include <optional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mastering_display_metadata.h>
}

namespace ff {

struct HdrMetadata {
  // Only with both its primaries and its luminance: the encoders take the whole volume or nothing.
  std::optional<AVMasteringDisplayMetadata> mastering;
  std::optional<AVContentLightMetadata> contentLight;

  bool Empty() const { return !mastering && !contentLight; }
  // "mastering display R(0.6800,0.3200) ... L(1000.0000,0.0050), MaxCLL 1000, MaxFALL 400".
  std::string Text() const;
};

// What the stream's side data says.
HdrMetadata StreamHdrMetadata(const AVStream& stream);
// Fills what `metadata` lacks from a decoded frame's side data.
void AddFrameHdrMetadata(const AVFrame& frame, HdrMetadata& metadata);

// The source stream's, completed from its first decoded frame where the container lacks them. That
// frame is decoded through a demuxer and a decoder of its own (opened like the source's: its
// format, its guard on what the file may open, its stop), so the conversion's reading is untouched.
// `decoder`: the one that decodes the stream for the conversion. Empty when nothing says them or
// the file cannot be read again.
HdrMetadata SourceHdrMetadata(const AVFormatContext& source, const AVStream& stream, const AVCodec* decoder);

// The encoder's parameters for them, added to the encoder's own parameter option (libx265's
// "x265-params", libsvtav1's "svtav1-params") in front of what an option line gave, so that the
// user's keys win; `metadata` then takes the user's values too (a part whose value does not read is
// dropped), so that the container says what the bitstream says. Other encoders: nothing changes.
void AddHdrParams(const AVCodec* encoder, HdrMetadata& metadata, AVDictionary** options);
// x265's: "hdr10=1:master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)
// L(10000000,50):max-cll=1000,400" (chromaticities in 1/50000, luminance in 1/10000 cd/m²).
std::string X265HdrParams(const HdrMetadata& metadata);
// SVT-AV1's: "mastering-display=G(0.26500,0.69000)B(...)R(...)WP(...)L(1000.0000,0.0050):
// content-light=1000,400".
std::string SvtAv1HdrParams(const HdrMetadata& metadata);

// A copied HDR stream whose grade is only in its bitstream gets it in the output's container too,
// where players that read only the container look for it. `copy`: the output's stream, which has
// the source stream's side data already. False with `error` when memory runs out.
bool AddCopiedHdrSideData(const AVFormatContext& source, const AVStream& stream, AVStream* copy,
                          std::string& error);

// Adds them to the output stream's side data, for the muxer. False with `error` when memory runs
// out.
bool AddHdrSideData(const HdrMetadata& metadata, AVStream* stream, std::string& error);

}  // namespace ff
