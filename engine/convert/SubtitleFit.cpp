#include "engine/convert/SubtitleFit.h"

extern "C" {
#include <libavcodec/codec_desc.h>
}

#include <cstring>

namespace ff {

namespace {

// The text forms that text subtitles are converted into, in the order a container is asked.
constexpr AVCodecID kTextForms[] = {AV_CODEC_ID_ASS, AV_CODEC_ID_SUBRIP, AV_CODEC_ID_MOV_TEXT,
                                    AV_CODEC_ID_WEBVTT};

// Muxers that take a bitmap track without saying so through a query or a tag table.
struct Pair {
  const char* muxer;
  AVCodecID codec;
};
constexpr Pair kUnlisted[] = {{"mpegts", AV_CODEC_ID_DVB_SUBTITLE}, {"mpeg", AV_CODEC_ID_DVD_SUBTITLE},
                              {"vob", AV_CODEC_ID_DVD_SUBTITLE},    {"dvd", AV_CODEC_ID_DVD_SUBTITLE},
                              {"svcd", AV_CODEC_ID_DVD_SUBTITLE},   {"vcd", AV_CODEC_ID_DVD_SUBTITLE}};

bool Takes(const AVOutputFormat& muxer, AVCodecID codec) {
  for (const Pair& pair : kUnlisted)
    if (pair.codec == codec && std::strcmp(pair.muxer, muxer.name) == 0) return true;
  const int answer = avformat_query_codec(&muxer, codec, FF_COMPLIANCE_NORMAL);
  // A muxer without tag tables or a query of its own answers only for its default codec.
  return answer == 1 || (answer < 0 && muxer.subtitle_codec == codec);
}

}  // namespace

bool IsTextSubtitle(AVCodecID codec) {
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
  return descriptor && descriptor->type == AVMEDIA_TYPE_SUBTITLE &&
         (descriptor->props & AV_CODEC_PROP_TEXT_SUB);
}

bool ContainerHoldsSubtitle(const AVOutputFormat& muxer, AVCodecID codec) {
  if (Takes(muxer, codec)) return true;
  if (!IsTextSubtitle(codec)) return false;
  for (AVCodecID form : kTextForms)
    if (Takes(muxer, form)) return true;
  return false;
}

}  // namespace ff
