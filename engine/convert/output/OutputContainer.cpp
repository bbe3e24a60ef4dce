#include "engine/convert/output/OutputContainer.h"

#include <utility>

#include "formats/OutputFormats.h"

namespace ff {

namespace {

// Where FFmpeg has more than one encoder for a codec, the one this program wants.
constexpr std::pair<AVCodecID, const char*> kPreferredEncoders[] = {
    {AV_CODEC_ID_H264, "libx264"},     {AV_CODEC_ID_MP3, "libmp3lame"}, {AV_CODEC_ID_VORBIS, "libvorbis"},
    {AV_CODEC_ID_THEORA, "libtheora"}, {AV_CODEC_ID_AAC, "aac"},        {AV_CODEC_ID_MPEG4, "mpeg4"},
    {AV_CODEC_ID_MP2, "mp2"},          {AV_CODEC_ID_AC3, "ac3"},
};

}  // namespace

std::string MuxerNameFor(const TOutputOptions& output) {
  if (const formats::OutputFormat* disc = formats::FindByDiscTarget(output.TargetType))
    return std::string(disc->muxer);
  if (!output.FileFormat.empty()) return output.FileFormat;
  const auto slash = output.FileName.find_last_of("/\\");
  const auto dot = output.FileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  // The catalogue first: FFmpeg would not guess every one of its extensions the way it means them.
  if (const std::string_view muxer = formats::MuxerForExtension(output.FileName.substr(dot)); !muxer.empty())
    return std::string(muxer);
  if (const AVOutputFormat* guessed = av_guess_format(nullptr, output.FileName.c_str(), nullptr))
    return guessed->name;
  return {};
}

bool MuxerTakesVideo(const AVOutputFormat* format) {
  // The mp3 muxer names a video codec only for cover pictures.
  return format->video_codec != AV_CODEC_ID_NONE && !formats::MuxerIsAudioOnly(format->name);
}

bool MuxerTakesAudio(const AVOutputFormat* format) { return format->audio_codec != AV_CODEC_ID_NONE; }

std::string EncoderNameFor(AVCodecID codec) {
  for (const auto& [id, name] : kPreferredEncoders)
    if (id == codec && avcodec_find_encoder_by_name(name)) return name;
  const AVCodec* encoder = avcodec_find_encoder(codec);
  return encoder ? encoder->name : std::string();
}

}  // namespace ff
