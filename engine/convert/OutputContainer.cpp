/*
 * Decides which muxer and which encoders a conversion uses: a disc target, an explicit format or
 * the output name's extension picks the muxer, and a preference table picks among FFmpeg's
 * encoders for a codec. The muxer's default codecs then say whether it takes picture and sound.
 */
#include "engine/convert/OutputContainer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace ff {

namespace {

// Extensions whose muxer FFmpeg would not guess the way this program means them.
constexpr std::pair<const char*, const char*> kMuxerByExtension[] = {
    {".rm", "rm"},        {".m1v", "mpeg1video"}, {".m2v", "mpeg2video"}, {".aac", "adts"}, {".ac3", "ac3"},
    {".mp2", "mp2"},      {".mp3", "mp3"},        {".wav", "wav"},        {".wma", "asf"},  {".wmv", "asf"},
    {".swf", "swf"},      {".flv", "flv"},        {".ogg", "ogg"},        {".3gp", "3gp"},  {".mov", "mov"},
    {".mkv", "matroska"}, {".avi", "avi"},        {".mpg", "mpeg"},       {".mp4", "mp4"},
};

// Indexed by TargetType less one: 1 is vcd, 2 svcd, 3 dvd.
constexpr const char* kDiscMuxers[] = {"vcd", "svcd", "dvd"};

// Where FFmpeg has more than one encoder for a codec, the one this program wants.
constexpr std::pair<AVCodecID, const char*> kPreferredEncoders[] = {
    {AV_CODEC_ID_H264, "libx264"},     {AV_CODEC_ID_MP3, "libmp3lame"}, {AV_CODEC_ID_VORBIS, "libvorbis"},
    {AV_CODEC_ID_THEORA, "libtheora"}, {AV_CODEC_ID_AAC, "aac"},        {AV_CODEC_ID_MPEG4, "mpeg4"},
    {AV_CODEC_ID_MP2, "mp2"},          {AV_CODEC_ID_AC3, "ac3"},
};

std::string LowerCase(std::string text) {
  // Each byte goes through unsigned char so that tolower never sees a negative value from a UTF-8
  // byte.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

std::string MuxerNameFor(const TOutputOptions& output) {
  if (output.TargetType >= 1 && output.TargetType <= 3) return kDiscMuxers[output.TargetType - 1];
  if (!output.FileFormat.empty()) return output.FileFormat;
  const auto slash = output.FileName.find_last_of("/\\");
  const auto dot = output.FileName.rfind('.');
  // A dot before the last separator belongs to a folder, as in "/a.b/clip": there is no extension,
  // so no muxer is named.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  // Compared in lower case: "Clip.MKV" gives ".mkv" and so "matroska".
  const std::string ext = LowerCase(output.FileName.substr(dot));
  for (const auto& [e, muxer] : kMuxerByExtension)
    if (ext == e) return muxer;
  if (const AVOutputFormat* guessed = av_guess_format(nullptr, output.FileName.c_str(), nullptr))
    return guessed->name;
  return {};
}

bool MuxerTakesVideo(const AVOutputFormat* format) {
  // The mp3 muxer names a video codec only for cover pictures.
  return format->video_codec != AV_CODEC_ID_NONE && std::strcmp(format->name, "mp3") != 0;
}

bool MuxerTakesAudio(const AVOutputFormat* format) { return format->audio_codec != AV_CODEC_ID_NONE; }

std::string EncoderNameFor(AVCodecID codec) {
  for (const auto& [id, name] : kPreferredEncoders)
    if (id == codec && avcodec_find_encoder_by_name(name)) return name;
  const AVCodec* encoder = avcodec_find_encoder(codec);
  return encoder ? encoder->name : std::string();
}

}  // namespace ff
