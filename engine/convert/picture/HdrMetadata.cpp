/*
 * Finds an HDR10 stream's mastering display and content light level and hands them on to an
 * output. It reads the stream's side data first. When the codec is HEVC or AV1 and a part is still
 * missing, it decodes a first frame through a second demuxer and decoder. For libx265 and
 * libsvtav1 it writes the values as parameter text, picked by encoder name from a table, and reads
 * the user's own values back into the metadata. AddHdrSideData puts what results on the output
 * stream for the muxer.
 */
#include "engine/convert/picture/HdrMetadata.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/common/FFmpegPtr.h"
#include "engine/convert/output/EncoderChoice.h"

namespace ff {

namespace {

// How far the first frame is looked for: a decoder that has not given one by then has none to give
// that the conversion would not also miss.
constexpr int kFirstFramePackets = 64;    // of the stream
// Counts packets of all streams, so a file whose video packets are rare among many others still
// ends the search.
constexpr int kFirstFrameReads = 2000;    // of every stream, in a file with many others
// 1/50000 units: a chromaticity of 0.68 is written as 34000.
constexpr int kX265Chromaticity = 50000;  // x265's units: 0.00002
constexpr int kX265Luminance = 10000;     // 0.0001 cd/m²

// A volume with only one of its two parts is dropped wherever it is read, since the encoders take
// all of it or none.
bool IsWhole(const AVMasteringDisplayMetadata& m) { return m.has_primaries && m.has_luminance; }

// Rounds to nearest, halves away from zero; a zero denominator gives 0. Example: a luminance of
// 1000/1 with unit 10000 gives 10000000.
long long Scaled(AVRational q, int unit) {
  return q.den ? av_rescale_rnd(q.num, unit, q.den, AV_ROUND_NEAR_INF) : 0;
}

// The mastering display in the encoders' order (green, blue, red, white point, luminance), each
// chromaticity and luminance written by `value`.
template <class Value>
std::string MasteringText(const AVMasteringDisplayMetadata& m, Value value) {
  // Picks G, B, R out of FFmpeg's R, G, B array by index to give the encoders' order.
  constexpr int kGreen = 1, kBlue = 2, kRed = 0;  // FFmpeg's primaries are in red, green, blue order
  const auto point = [&](const char* name, const AVRational xy[2]) {
    return std::string(name) + "(" + value(xy[0], true) + "," + value(xy[1], true) + ")";
  };
  return point("G", m.display_primaries[kGreen]) + point("B", m.display_primaries[kBlue]) +
         point("R", m.display_primaries[kRed]) + point("WP", m.white_point) + "L(" +
         value(m.max_luminance, false) + "," + value(m.min_luminance, false) + ")";
}

// Fixed decimals from the double value: 0.005 with 4 decimals gives "0.0050".
std::string Decimal(AVRational q, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, av_q2d(q));
  return text;
}

std::string LightText(const AVContentLightMetadata& light) {
  return std::to_string(light.MaxCLL) + "," + std::to_string(light.MaxFALL);
}

// Only joins with ":" when both sides have text, so no stray colon leads or trails.
std::string Joined(const std::string& a, const std::string& b) {
  return a.empty() ? b : b.empty() ? a : a + ":" + b;
}

// Only these bitstreams carry the metadata where the container may not: their frames are worth
// decoding for it.
bool BitstreamMayCarry(AVCodecID codec) { return codec == AV_CODEC_ID_HEVC || codec == AV_CODEC_ID_AV1; }

// Decodes the stream's first frame into `frame` through a demuxer and a decoder of its own.
bool DecodeFirstFrame(const AVFormatContext& source, const AVStream& stream, const AVCodec* codec,
                      AVFrame& frame) {
  // Without a path, a known format and a decoder there is nothing to reopen; `frame` is left
  // untouched.
  if (!source.url || !source.iformat || !codec) return false;
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return false;
  // The source's own stop and guard on what the file may open.
  raw->interrupt_callback = source.interrupt_callback;
  raw->opaque = source.opaque;
  raw->io_open = source.io_open;
  Dictionary options;
  // The second demuxer may open only local files, whatever the source allowed.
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
  // Stops after 2000 packets of any stream or 64 of this one, whichever comes first.
  for (int read = 0; read < kFirstFrameReads && sent < kFirstFramePackets; ++read) {
    if (av_read_frame(format.get(), packet.get()) < 0) break;
    const int index = packet->stream_index;
    // The index bounds and codec id are checked because the reopened file's streams are only
    // assumed to match the source's.
    const bool ours = index == stream.index && static_cast<unsigned>(index) < format->nb_streams &&
                      format->streams[index]->codecpar->codec_id == stream.codecpar->codec_id;
    const int err = ours ? avcodec_send_packet(decoder.get(), packet.get()) : 0;
    // The packet is unreferenced before any `continue`, so the one packet can be reused on every
    // read.
    av_packet_unref(packet.get());
    if (!ours) continue;
    ++sent;
    if (err < 0 && err != AVERROR(EAGAIN)) continue;  // damage: the next packet may decode
    // A frame is asked for after each packet; EAGAIN here just means the decoder needs more input.
    if (avcodec_receive_frame(decoder.get(), &frame) >= 0) return true;
  }
  // Flushing releases frames that a reordering decoder still holds, for streams whose first frame
  // needs more than the packets read.
  avcodec_send_packet(decoder.get(), nullptr);
  return avcodec_receive_frame(decoder.get(), &frame) >= 0;
}

struct ParamNames {
  const char* encoder;
  const char* option;
  const char* mastering;
  const char* light;
  // The encoder's number for a chromaticity of 1 and for 1 cd/m².
  int chromaticityScale;
  int luminanceScale;
  std::string (*write)(const HdrMetadata&);
};
// SVT-AV1 takes plain decimals, so its scales are 1; x265's are its integer units.
constexpr ParamNames kParamNames[] = {
    {"libx265", "x265-params", "master-display", "max-cll", kX265Chromaticity, kX265Luminance, X265HdrParams},
    {"libsvtav1", "svtav1-params", "mastering-display", "content-light", 1, 1, SvtAv1HdrParams}};

// The text must end exactly with ")" after ten numbers. The values are stored in x265's units
// whichever encoder the text is for. Example: SVT-AV1's 0.265 becomes 0.265 / 1 × 50000 =
// 13250/50000; x265's 13250 stays 13250/50000.
std::optional<AVMasteringDisplayMetadata> ReadMastering(const std::string& text, const ParamNames& names) {
  double g[2], b[2], r[2], wp[2], l[2];
  char end = 0;
  if (std::sscanf(text.c_str(), "G(%lf,%lf)B(%lf,%lf)R(%lf,%lf)WP(%lf,%lf)L(%lf,%lf%c", &g[0], &g[1], &b[0],
                  &b[1], &r[0], &r[1], &wp[0], &wp[1], &l[0], &l[1], &end) != 11 ||
      end != ')')
    return std::nullopt;
  // Whole units of 1/50000 and 1/10000 keep both encoders' values exactly.
  const auto chromaticity = [&](double v) {
    return AVRational{static_cast<int>(std::lround(v / names.chromaticityScale * kX265Chromaticity)),
                      kX265Chromaticity};
  };
  const auto luminance = [&](double v) {
    return AVRational{static_cast<int>(std::lround(v / names.luminanceScale * kX265Luminance)),
                      kX265Luminance};
  };
  AVMasteringDisplayMetadata m{};
  // The text gives G, B, R; this table maps them back into FFmpeg's R, G, B slots.
  const double* primaries[3] = {r, g, b};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) m.display_primaries[i][j] = chromaticity(primaries[i][j]);
  m.white_point[0] = chromaticity(wp[0]);
  m.white_point[1] = chromaticity(wp[1]);
  m.max_luminance = luminance(l[0]);
  m.min_luminance = luminance(l[1]);
  m.has_primaries = m.has_luminance = 1;
  return m;
}

std::optional<AVContentLightMetadata> ReadLight(const std::string& text) {
  unsigned maxCll = 0, maxFall = 0;
  char extra = 0;
  // A trailing character makes sscanf return 3, so "1000,400x" is rejected while "1000,400" reads.
  if (std::sscanf(text.c_str(), "%u,%u%c", &maxCll, &maxFall, &extra) != 2) return std::nullopt;
  return AVContentLightMetadata{maxCll, maxFall};
}

// The option line's own values (the library's "key=value:key=value") replace the source's.
void TakeGivenParams(const char* given, const ParamNames& names, HdrMetadata& metadata) {
  Dictionary pairs;
  // Text that does not parse leaves the metadata as the source gave it.
  if (av_dict_parse_string(&pairs, given, "=", ":", 0) < 0) return;
  // A key that is present but does not read clears that part, since the assignment stores the
  // empty optional.
  if (const AVDictionaryEntry* e = av_dict_get(pairs.get(), names.mastering, nullptr, 0))
    metadata.mastering = ReadMastering(e->value, names);
  if (const AVDictionaryEntry* e = av_dict_get(pairs.get(), names.light, nullptr, 0))
    metadata.contentLight = ReadLight(e->value);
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

// Each block copies only when the side data is at least as large as the structure, so a short
// buffer is never read past.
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

// Only fills parts still missing: the container's values win over the frame's.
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

// The decode is skipped when the container already has both parts or the codec cannot carry them
// in its bitstream.
HdrMetadata SourceHdrMetadata(const AVFormatContext& source, const AVStream& stream, const AVCodec* decoder) {
  HdrMetadata metadata = StreamHdrMetadata(stream);
  if ((metadata.mastering && metadata.contentLight) || !BitstreamMayCarry(stream.codecpar->codec_id))
    return metadata;
  Frame frame = MakeFrame();
  // When the frame cannot be had, the stream's own values are returned unchanged.
  if (frame && DecodeFirstFrame(source, stream, decoder, *frame)) AddFrameHdrMetadata(*frame, metadata);
  return metadata;
}

bool AddCopiedHdrSideData(const AVFormatContext& source, const AVStream& stream, AVStream* copy,
                          std::string& error) {
  const AVColorTransferCharacteristic transfer = stream.codecpar->color_trc;
  // Only PQ and HLG transfers are taken as HDR; any other stream is left alone and counts as
  // success.
  if (transfer != AVCOL_TRC_SMPTE2084 && transfer != AVCOL_TRC_ARIB_STD_B67) return true;
  const HdrMetadata inContainer = StreamHdrMetadata(stream);
  // The copy already has the source's side data, so only the parts the container lacks are added,
  // with no second entry of either type.
  if (inContainer.mastering && inContainer.contentLight) return true;
  const HdrMetadata found =
      SourceHdrMetadata(source, stream, avcodec_find_decoder(stream.codecpar->codec_id));
  HdrMetadata added;
  if (!inContainer.mastering) added.mastering = found.mastering;
  if (!inContainer.contentLight) added.contentLight = found.contentLight;
  // With nothing found, `added` is empty and this returns true without adding anything.
  return AddHdrSideData(added, copy, error);
}

// hdr10=1 is put in front only when there is a value to write, so metadata without either part
// gives "".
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

// The parameter text is written from the source's values before the user's are read into
// `metadata`. Our keys go in front of the user's, so for a key both give, the encoder takes the
// user's value, and the metadata for the container ends up matching it.
void AddHdrParams(const AVCodec* encoder, HdrMetadata& metadata, AVDictionary** options) {
  if (!encoder) return;
  for (const ParamNames& names : kParamNames) {
    if (std::strcmp(encoder->name, names.encoder) != 0) continue;
    const std::string ours = names.write(metadata);
    if (const AVDictionaryEntry* given = av_dict_get(*options, names.option, nullptr, 0))
      TakeGivenParams(given->value, names, metadata);
    PrependEncoderParams(names.option, ours, options);
  }
}

// The mastering display is added first; if that allocation fails, the light level is not tried.
// Empty metadata returns true.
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
