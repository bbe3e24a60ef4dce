#include "engine/convert/HdrMetadata.h"

#include <cstdio>
#include <cstring>

#include "engine/common/FFmpegPtr.h"
#include "engine/convert/EncoderChoice.h"

namespace ff {

namespace {

// How far the first frame is looked for: a decoder that has not given one by then has none to give
// that the conversion would not also miss.
constexpr int kFirstFramePackets = 64;    // of the stream
constexpr int kFirstFrameReads = 2000;    // of every stream, in a file with many others
constexpr int kX265Chromaticity = 50000;  // x265's units: 0.00002
constexpr int kX265Luminance = 10000;     // 0.0001 cd/m²

bool IsWhole(const AVMasteringDisplayMetadata& m) { return m.has_primaries && m.has_luminance; }

long long Scaled(AVRational q, int unit) {
  return q.den ? av_rescale_rnd(q.num, unit, q.den, AV_ROUND_NEAR_INF) : 0;
}

// The mastering display in the encoders' order (green, blue, red, white point, luminance), each
// chromaticity and luminance written by `value`.
template <class Value>
std::string MasteringText(const AVMasteringDisplayMetadata& m, Value value) {
  constexpr int kGreen = 1, kBlue = 2, kRed = 0;  // FFmpeg's primaries are in red, green, blue order
  const auto point = [&](const char* name, const AVRational xy[2]) {
    return std::string(name) + "(" + value(xy[0], true) + "," + value(xy[1], true) + ")";
  };
  return point("G", m.display_primaries[kGreen]) + point("B", m.display_primaries[kBlue]) +
         point("R", m.display_primaries[kRed]) + point("WP", m.white_point) + "L(" +
         value(m.max_luminance, false) + "," + value(m.min_luminance, false) + ")";
}

std::string Decimal(AVRational q, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, av_q2d(q));
  return text;
}

std::string LightText(const AVContentLightMetadata& light) {
  return std::to_string(light.MaxCLL) + "," + std::to_string(light.MaxFALL);
}

std::string Joined(const std::string& a, const std::string& b) {
  return a.empty() ? b : b.empty() ? a : a + ":" + b;
}

// Only these bitstreams carry the metadata where the container may not: their frames are worth
// decoding for it.
bool BitstreamMayCarry(AVCodecID codec) { return codec == AV_CODEC_ID_HEVC || codec == AV_CODEC_ID_AV1; }

// Decodes the stream's first frame into `frame` through a demuxer and a decoder of its own.
bool DecodeFirstFrame(const AVFormatContext& source, const AVStream& stream, const AVCodec* codec,
                      AVFrame& frame) {
  if (!source.url || !source.iformat || !codec) return false;
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return false;
  // The source's own stop and guard on what the file may open.
  raw->interrupt_callback = source.interrupt_callback;
  raw->opaque = source.opaque;
  raw->io_open = source.io_open;
  Dictionary options;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // avformat_open_input frees the context itself when it fails.
  if (avformat_open_input(&raw, source.url, source.iformat, &options) < 0) return false;
  InputContext format(raw);
  CodecContext decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0) return false;
  decoder->thread_count = 1;  // one frame: no threads to wait for
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return false;
  Packet packet = MakePacket();
  if (!packet) return false;
  int sent = 0;
  for (int read = 0; read < kFirstFrameReads && sent < kFirstFramePackets; ++read) {
    if (av_read_frame(format.get(), packet.get()) < 0) break;
    const int index = packet->stream_index;
    const bool ours = index == stream.index && static_cast<unsigned>(index) < format->nb_streams &&
                      format->streams[index]->codecpar->codec_id == stream.codecpar->codec_id;
    const int err = ours ? avcodec_send_packet(decoder.get(), packet.get()) : 0;
    av_packet_unref(packet.get());
    if (!ours) continue;
    ++sent;
    if (err < 0 && err != AVERROR(EAGAIN)) continue;  // damage: the next packet may decode
    if (avcodec_receive_frame(decoder.get(), &frame) >= 0) return true;
  }
  avcodec_send_packet(decoder.get(), nullptr);
  return avcodec_receive_frame(decoder.get(), &frame) >= 0;
}

}  // namespace

std::string HdrMetadata::Text() const {
  std::string text;
  if (mastering)
    text = "mastering display " + MasteringText(*mastering, [](AVRational q, bool) { return Decimal(q, 4); });
  if (contentLight)
    text += std::string(text.empty() ? "" : ", ") + "MaxCLL " + std::to_string(contentLight->MaxCLL) +
            ", MaxFALL " + std::to_string(contentLight->MaxFALL);
  return text;
}

HdrMetadata StreamHdrMetadata(const AVStream& stream) {
  HdrMetadata metadata;
  size_t size = 0;
  const uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, &size);
  if (data && size >= sizeof(AVMasteringDisplayMetadata)) {
    AVMasteringDisplayMetadata m;
    std::memcpy(&m, data, sizeof m);
    if (IsWhole(m)) metadata.mastering = m;
  }
  data = av_stream_get_side_data(&stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, &size);
  if (data && size >= sizeof(AVContentLightMetadata)) {
    AVContentLightMetadata light;
    std::memcpy(&light, data, sizeof light);
    metadata.contentLight = light;
  }
  return metadata;
}

void AddFrameHdrMetadata(const AVFrame& frame, HdrMetadata& metadata) {
  const AVFrameSideData* side = av_frame_get_side_data(&frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA);
  if (!metadata.mastering && side && side->size >= sizeof(AVMasteringDisplayMetadata)) {
    AVMasteringDisplayMetadata m;
    std::memcpy(&m, side->data, sizeof m);
    if (IsWhole(m)) metadata.mastering = m;
  }
  side = av_frame_get_side_data(&frame, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL);
  if (!metadata.contentLight && side && side->size >= sizeof(AVContentLightMetadata)) {
    AVContentLightMetadata light;
    std::memcpy(&light, side->data, sizeof light);
    metadata.contentLight = light;
  }
}

HdrMetadata SourceHdrMetadata(const AVFormatContext& source, const AVStream& stream, const AVCodec* decoder) {
  HdrMetadata metadata = StreamHdrMetadata(stream);
  if ((metadata.mastering && metadata.contentLight) || !BitstreamMayCarry(stream.codecpar->codec_id))
    return metadata;
  Frame frame = MakeFrame();
  if (frame && DecodeFirstFrame(source, stream, decoder, *frame)) AddFrameHdrMetadata(*frame, metadata);
  return metadata;
}

std::string X265HdrParams(const HdrMetadata& metadata) {
  std::string params;
  if (metadata.mastering)
    params = "master-display=" + MasteringText(*metadata.mastering, [](AVRational q, bool chromaticity) {
               return std::to_string(Scaled(q, chromaticity ? kX265Chromaticity : kX265Luminance));
             });
  if (metadata.contentLight) params = Joined(params, "max-cll=" + LightText(*metadata.contentLight));
  // hdr10 has x265 write the SEI messages even where a value is zero.
  return params.empty() ? params : "hdr10=1:" + params;
}

std::string SvtAv1HdrParams(const HdrMetadata& metadata) {
  std::string params;
  if (metadata.mastering)
    params = "mastering-display=" + MasteringText(*metadata.mastering, [](AVRational q, bool chromaticity) {
               return Decimal(q, chromaticity ? 5 : 4);
             });
  if (metadata.contentLight) params = Joined(params, "content-light=" + LightText(*metadata.contentLight));
  return params;
}

void AddHdrParams(const AVCodec* encoder, const HdrMetadata& metadata, AVDictionary** options) {
  if (!encoder || metadata.Empty()) return;
  if (std::strcmp(encoder->name, "libx265") == 0)
    PrependEncoderParams("x265-params", X265HdrParams(metadata), options);
  else if (std::strcmp(encoder->name, "libsvtav1") == 0)
    PrependEncoderParams("svtav1-params", SvtAv1HdrParams(metadata), options);
}

bool AddHdrSideData(const HdrMetadata& metadata, AVStream* stream, std::string& error) {
  const auto add = [&](AVPacketSideDataType type, const void* data, size_t size) {
    uint8_t* copy = av_stream_new_side_data(stream, type, size);
    if (copy) std::memcpy(copy, data, size);
    return copy != nullptr;
  };
  if ((metadata.mastering && !add(AV_PKT_DATA_MASTERING_DISPLAY_METADATA, &*metadata.mastering,
                                  sizeof(AVMasteringDisplayMetadata))) ||
      (metadata.contentLight &&
       !add(AV_PKT_DATA_CONTENT_LIGHT_LEVEL, &*metadata.contentLight, sizeof(AVContentLightMetadata)))) {
    error = "Out of memory";
    return false;
  }
  return true;
}

}  // namespace ff
