#include "engine/convert/streams/StreamCopy.h"

#include "engine/common/TimeBase.h"
#include "engine/convert/streams/OptionLines.h"
#include "formats/OutputFormats.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/parseutils.h>
}

#include <algorithm>
#include <cstring>

namespace ff {

namespace {

// Muxers that store H.264 and HEVC in the form they need whatever form the source holds.
constexpr const char* kAvcMuxers[] = {"mp4", "mov", "3gp", "3g2", "psp", "ipod", "matroska"};
// How far past the in point the key-frame check reads at most.
constexpr int kKeyFrameSearchPackets = 2000;

std::string CodecName(AVCodecID id) { return avcodec_get_name(id); }

std::string CodecBlocker(const std::string& requested, const AVStream& stream, const StreamPlan& plan) {
  const AVCodecID id = stream.codecpar->codec_id;
  if (!requested.empty()) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(requested.c_str());
    const bool takenAsItIs = stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                             formats::AlsoCopiesVideo(plan.muxer->name, requested, CodecName(id));
    if ((!encoder || encoder->id != id) && !takenAsItIs) return "the output asks for \"" + requested + "\"";
  }
  if (avformat_query_codec(plan.muxer, id, FF_COMPLIANCE_NORMAL) != 1)
    return "\"" + plan.muxerName + "\" does not take " + CodecName(id);
  if ((id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC) &&
      std::none_of(std::begin(kAvcMuxers), std::end(kAvcMuxers),
                   [&](const char* name) { return std::strcmp(plan.muxer->name, name) == 0; }))
    return "\"" + plan.muxerName + "\" cannot store " + CodecName(id) + " copied from another container";
  return {};
}

uint32_t TagOf(const std::string& text) {
  char c[4] = {' ', ' ', ' ', ' '};
  for (size_t i = 0; i < 4 && i < text.size(); ++i) c[i] = text[i];
  return MKTAG(c[0], c[1], c[2], c[3]);
}

// A tag that names the stream's own codec in one of the muxer's tables only labels the copy (hvc1
// for HEVC in MP4), so the packets can still go in unchanged.
bool MuxerTagFits(const AVOutputFormat* muxer, AVCodecID codec, const std::string& tag) {
  return muxer->codec_tag && av_codec_get_id(muxer->codec_tag, TagOf(tag)) == codec;
}

// An option line that an encoder of this kind of stream would take.
std::string OptionLineBlocker(const std::string& extOptions, char kind) {
  const AVClass* codecClass = avcodec_get_class();
  for (const OptionLine& line : ParseOptionLines(extOptions)) {
    const std::string base = line.BaseName();
    if (base == "vn" || base == "an") continue;
    const bool forEncoder =
        line.StreamKind() == kind ||
        (line.StreamKind() == 0 &&
         av_opt_find(&codecClass, base.c_str(), nullptr, 0, AV_OPT_SEARCH_CHILDREN | AV_OPT_SEARCH_FAKE_OBJ));
    if (forEncoder) return "the option line \"" + line.Text() + "\" sets up its encoder";
  }
  return {};
}

std::string VideoBlocker(const TOutputOptions& o, const AVOutputFormat* muxer, const AVStream& stream) {
  const AVCodecParameters& par = *stream.codecpar;
  if (!o.FrameSize.empty()) {
    int width = 0, height = 0;
    if (av_parse_video_size(&width, &height, o.FrameSize.c_str()) < 0 || width != par.width ||
        height != par.height)
      return "the frame size changes to " + o.FrameSize;
  }
  if (!o.FrameRate.empty()) return "the frame rate is set";
  if (!o.AspectRatio.empty()) return "the aspect ratio is set";
  if (o.CropTop || o.CropBottom || o.CropLeft || o.CropRight) return "the picture is cropped";
  if (o.PadTop || o.PadBottom || o.PadLeft || o.PadRight) return "the picture is padded";
  if (!o.VideoFilters.empty()) return "a picture effect applies";
  if (!o.WatermarkImage.empty() || !o.WatermarkText.empty()) return "a watermark is drawn";
  if (o.VideoBitrate > 0 || o.VideoMaxRate > 0 || o.VideoBufSize > 0) return "the bit rate is set";
  if (!o.VideoTag.empty() && !MuxerTagFits(muxer, par.codec_id, o.VideoTag)) return "the tag is set";
  return {};
}

std::string AudioBlocker(const TOutputOptions& o, const AVStream& stream) {
  const AVCodecParameters& par = *stream.codecpar;
  if (o.AudioVolume >= 0 && o.AudioVolume != 256) return "the volume changes";
  if (o.AudioBitrate > 0) return "the bit rate is set";
  if (o.AudioSampleRate > 0 && o.AudioSampleRate != par.sample_rate) return "the sample rate changes";
  if (o.AudioChannels > 0 && o.AudioChannels != par.ch_layout.nb_channels) return "the channel count changes";
  return {};
}

// Whether the first frame shown at or after the in point is a key frame: reads from the key frame
// the demuxer seeks to until every frame that could be shown before the next key frame is seen.
// Leaves the read position anywhere; the conversion seeks again.
bool KeyFrameAtInPoint(AVFormatContext* format, const AVStream& stream, int64_t startUs) {
  const int64_t start = av_rescale_q(startUs, kMicroseconds, stream.time_base);
  if (avformat_seek_file(format, -1, INT64_MIN, startUs, startUs, 0) < 0) return false;
  Packet packet = MakePacket();
  int64_t keyPts = AV_NOPTS_VALUE;
  int64_t firstShown = INT64_MAX;  // earliest time stamp at or after the in point, other frames
  for (int read = 0; read < kKeyFrameSearchPackets; ++read) {
    if (av_read_frame(format, packet.get()) < 0) break;
    const bool ours = packet->stream_index == stream.index;
    const int64_t pts = packet->pts, dts = packet->dts;
    const bool key = packet->flags & AV_PKT_FLAG_KEY;
    av_packet_unref(packet.get());
    if (!ours || pts == AV_NOPTS_VALUE) continue;
    if (keyPts == AV_NOPTS_VALUE && key && pts >= start) {
      keyPts = pts;
      continue;
    }
    if (pts >= start) firstShown = std::min(firstShown, pts);
    // Every frame shown before the key frame is decoded before a frame decoded after it.
    if (keyPts != AV_NOPTS_VALUE && dts != AV_NOPTS_VALUE && dts > keyPts) break;
  }
  if (keyPts == AV_NOPTS_VALUE) return false;
  return firstShown > keyPts;
}

}  // namespace

std::string CopyBlocker(const TOutputOptions& output, const StreamPlan& plan, const AVStream& stream) {
  if (plan.disc) return "the disc target has its own codecs";
  const bool video = stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
  std::string blocker = CodecBlocker(video ? output.VideoCodec : output.AudioCodec, stream, plan);
  if (blocker.empty())
    blocker = video ? VideoBlocker(output, plan.muxer, stream) : AudioBlocker(output, stream);
  if (blocker.empty()) blocker = OptionLineBlocker(output.ExtOptions, video ? 'v' : 'a');
  return blocker;
}

CopyChoice ChooseStreamCopy(const TOutputOptions& output, const StreamPlan& plan, const InputSource& source,
                            int64_t clipStartUs, bool burnsSubtitles, const Note& note) {
  CopyChoice choice;
  if (!output.CopyCompatible) return choice;
  const auto decide = [&](bool planned, const AVStream* stream, const char* what) {
    if (!planned || !stream) return false;
    std::string blocker = CopyBlocker(output, plan, *stream);
    if (blocker.empty() && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && burnsSubtitles)
      blocker = "subtitles are burned into the picture";
    if (blocker.empty() && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && clipStartUs > 0 &&
        !KeyFrameAtInPoint(source.format.get(), *stream, clipStartUs))
      blocker = "the clip does not start on a key frame";
    note(blocker.empty() ? std::string(what) + " is copied without converting"
                         : std::string(what) + " is converted: " + blocker);
    return blocker.empty();
  };
  choice.video = decide(plan.video, source.VideoStream(), "Video");
  choice.audio = decide(plan.audio, source.AudioStream(), "Audio");
  return choice;
}

bool StreamCopy::SetUp(AVStream* source, AVFormatContext* output, const std::string& tag,
                       std::string& error) {
  source_ = source;
  stream_ = avformat_new_stream(output, nullptr);
  if (!stream_) {
    error = "Out of memory";
    return false;
  }
  const int err = avcodec_parameters_copy(stream_->codecpar, source->codecpar);
  if (err < 0) {
    error = "Cannot set up the copied stream: " + ErrorText(err);
    return false;
  }
  // Keep the source's tag only where the muxer knows it for this codec, or knows no other.
  const AVCodecTag* const* tags = output->oformat->codec_tag;
  unsigned int otherTag = 0;
  if (tags && av_codec_get_id(tags, source->codecpar->codec_tag) != source->codecpar->codec_id &&
      av_codec_get_tag2(tags, source->codecpar->codec_id, &otherTag))
    stream_->codecpar->codec_tag = 0;
  if (!tag.empty() && MuxerTagFits(output->oformat, source->codecpar->codec_id, tag))
    stream_->codecpar->codec_tag = TagOf(tag);
  stream_->time_base = source->time_base;
  stream_->avg_frame_rate = source->avg_frame_rate;
  stream_->r_frame_rate = source->r_frame_rate;
  stream_->sample_aspect_ratio = source->sample_aspect_ratio;
  stream_->disposition = source->disposition;
  // A phone's rotation and the like travel with the stream, not in its packets.
  return CopySideData(source->side_data, source->nb_side_data, stream_, error);
}

bool StreamCopy::Write(AVPacket* packet, const CopyWindow& window, AVFormatContext* output,
                       std::string& error) {
  if (done_) return true;
  const AVRational base = source_->time_base;
  const auto us = [&](int64_t ts) { return av_rescale_q(ts, base, kMicroseconds); };
  const int64_t ptsUs = packet->pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : us(packet->pts);
  const int64_t dtsUs = packet->dts == AV_NOPTS_VALUE ? ptsUs : us(packet->dts);
  const int64_t durationUs = packet->duration > 0 ? us(packet->duration) : 0;
  if (ptsUs != AV_NOPTS_VALUE) lastSourceUs_ = std::max(lastSourceUs_, ptsUs + durationUs);

  const bool video = source_->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
  const bool key = packet->flags & AV_PKT_FLAG_KEY;
  // Video ends at the first packet decoded at or after the out point, or at a key frame shown
  // there: every frame shown before a key frame has been decoded before it.
  const bool pastEnd =
      window.endUs != INT64_MAX && (video ? (dtsUs != AV_NOPTS_VALUE && dtsUs >= window.endUs) ||
                                                (key && ptsUs != AV_NOPTS_VALUE && ptsUs >= window.endUs)
                                          : ptsUs != AV_NOPTS_VALUE && ptsUs >= window.endUs);
  if (pastEnd) {
    done_ = true;
    return true;
  }
  if (window.startUs != INT64_MIN) {
    if (ptsUs == AV_NOPTS_VALUE) {
      if (!started_) return true;
    } else if (video) {
      // From the key frame at the in point on; a frame shown before it belongs to the last GOP.
      if (!started_ && (!key || ptsUs < window.startUs)) return true;
      if (started_ && ptsUs < window.startUs) return true;
    } else if (ptsUs + durationUs <= window.startUs) {
      return true;
    }
  }
  started_ = true;

  const int64_t shift = av_rescale_q(window.shiftUs, kMicroseconds, base);
  if (packet->pts != AV_NOPTS_VALUE) packet->pts -= shift;
  if (packet->dts != AV_NOPTS_VALUE) packet->dts -= shift;
  if (packet->pts != AV_NOPTS_VALUE) writtenUs_ = std::max(writtenUs_, us(packet->pts) + durationUs);
  av_packet_rescale_ts(packet, base, stream_->time_base);
  packet->stream_index = stream_->index;
  packet->pos = -1;
  const int err = av_interleaved_write_frame(output, packet);
  if (err < 0) {
    error = "Writing \"" + std::string(output->url ? output->url : "") + "\" failed: " + ErrorText(err);
    return false;
  }
  return true;
}

}  // namespace ff
