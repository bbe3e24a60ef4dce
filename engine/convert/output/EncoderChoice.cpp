#include "engine/convert/output/EncoderChoice.h"

#include "engine/common/FFmpegPtr.h"
#include "engine/convert/output/OutputContainer.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace ff {

namespace {

// AAC encoders of other FFmpeg builds that this one replaces by its own.
constexpr const char* kForeignAacEncoders[] = {"libfaac", "libfdk_aac", "libvo_aacenc", "libaacplus"};
// Muxers of the MP4 family, which store FLAC only as an experiment.
constexpr const char* kMp4Family[] = {"mp4", "mov", "psp", "ipod", "3gp", "3g2"};

struct SizeGrid {
  const char* encoder;
  int step;            // width and height multiples
  int maxSide;         // 0: no limit
  int maxMacroblocks;  // 16x16 blocks a picture may hold; 0: no limit
};
// RealVideo 1.0's slice header counts macroblocks in 12 bits. RealMedia keeps a picture in one
// packet of less than 64 kB, which a grainy RealVideo 2.0 key frame larger than 1920x1080 outgrows
// even at the coarsest quantiser: a larger picture (a phone's 4K) is made smaller to 1080p's area.
constexpr SizeGrid kSizeGrids[] = {
    {"rv10", 16, 0, 4095}, {"rv20", 4, 0, 120 * 68}, {"mpeg1video", 2, 4095, 0}};
constexpr FrameSize kH263Sizes[] = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};

// The frame rates MPEG-1 and MPEG-2 video headers can name.
constexpr AVRational kMpegFrameRates[] = {{24000, 1001}, {24, 1},       {25, 1}, {30000, 1001}, {30, 1},
                                          {50, 1},       {60000, 1001}, {60, 1}, {0, 0}};

// The layouts of Opus's channel mapping 1 (Vorbis's order) for 1 to 8 channels: libopus refuses any
// other layout of more than two channels, and lists none itself.
constexpr uint64_t kVorbisOrderMasks[] = {
    AV_CH_LAYOUT_MONO,         AV_CH_LAYOUT_STEREO,       AV_CH_LAYOUT_SURROUND,     AV_CH_LAYOUT_QUAD,
    AV_CH_LAYOUT_5POINT0_BACK, AV_CH_LAYOUT_5POINT1_BACK, AV_CH_LAYOUT_6POINT1_BACK, AV_CH_LAYOUT_7POINT1};
using LayoutList = std::array<AVChannelLayout, std::size(kVorbisOrderMasks) + 1>;  // ends with an empty one

LayoutList VorbisOrderLayouts() {
  LayoutList list{};
  for (size_t i = 0; i < std::size(kVorbisOrderMasks); ++i)
    av_channel_layout_from_mask(&list[i], kVorbisOrderMasks[i]);
  return list;
}

// Encoders that list no channel layouts yet take no more than this many channels.
constexpr std::pair<const char*, int> kMaxChannels[] = {{"wmav1", 2},    {"wmav2", 2}, {"adpcm_swf", 2},
                                                        {"real_144", 1}, {"flac", 8},  {"libvorbis", 8}};

// Sample rates that an encoder without a list of its own, or a muxer for a codec, takes.
constexpr int kWmaRates[] = {48000, 44100, 32000, 22050, 16000, 11025, 8000, 0};  // "> 48kHz" refused
constexpr int kSwfAdpcmRates[] = {44100, 22050, 11025, 0};
constexpr int kFlvMp3Rates[] = {48000, 44100, 22050, 11025, 0};  // the FLV header's rates (48 kHz as 44.1)
constexpr int kSwfMp3Rates[] = {44100, 22050, 11025, 0};

struct RateLimit {
  const char* name;  // encoder, or muxer with `codec`
  AVCodecID codec;   // AV_CODEC_ID_NONE: a limit of the encoder itself
  const int* rates;  // zero-terminated
};
constexpr RateLimit kEncoderRates[] = {{"wmav1", AV_CODEC_ID_NONE, kWmaRates},
                                       {"wmav2", AV_CODEC_ID_NONE, kWmaRates},
                                       {"adpcm_swf", AV_CODEC_ID_NONE, kSwfAdpcmRates}};
constexpr RateLimit kMuxerRates[] = {{"flv", AV_CODEC_ID_MP3, kFlvMp3Rates},
                                     {"swf", AV_CODEC_ID_MP3, kSwfMp3Rates}};

// Encoders that keep a source's depth beyond 8 bits: what they are chosen for is keeping a phone's
// 10-bit (often HDR) video as it is, only smaller.
constexpr const char* kDeepColourEncoders[] = {"libx265", "libsvtav1", "libaom-av1", "librav1e"};

struct EncoderDefault {
  const char* encoder;
  const char* key;
  const char* value;
  bool rateControl;  // left out when a bit rate is set
};
// Presets chosen to convert 720p at about real time or faster on two cores; quality levels near
// each encoder's own recommendation for a visually good result.
constexpr EncoderDefault kEncoderDefaults[] = {
    {"libx265", "preset", "fast", false},      {"libx265", "crf", "28", true},
    {"libvpx-vp9", "deadline", "good", false}, {"libvpx-vp9", "cpu-used", "5", false},
    {"libvpx-vp9", "row-mt", "1", false},      {"libvpx-vp9", "crf", "32", true},
    {"libsvtav1", "preset", "8", false},       {"libsvtav1", "crf", "35", true},
};

struct LibraryParams {
  const char* encoder;
  const char* option;
  const char* params;
};
// x265 writes its banner and settings to the process's standard error, past FFmpeg's log; its
// errors still reach it.
constexpr LibraryParams kLibraryParams[] = {{"libx265", "x265-params", "log-level=error"}};

// MPEG-4 Part 2 codes the time base's denominator in 16 bits.
constexpr int kMpeg4MaxTimeBaseDen = (1 << 16) - 1;

bool Named(const AVCodec* codec, const char* name) { return std::strcmp(codec->name, name) == 0; }

bool InList(const char* const* list, size_t n, const char* name) {
  return std::any_of(list, list + n, [&](const char* item) { return std::strcmp(item, name) == 0; });
}

const AVCodec* FindEncoder(const std::string& name) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  return codec && av_codec_is_encoder(codec) ? codec : nullptr;
}

// The muxer refuses the codec outright (it answers 0); an unknown answer lets the muxer decide.
bool MuxerRefuses(const AVOutputFormat* muxer, AVCodecID codec) {
  return avformat_query_codec(muxer, codec, FF_COMPLIANCE_NORMAL) == 0;
}

bool ListHas(const int* list, int value) {
  for (; *list; ++list)
    if (*list == value) return true;
  return false;
}

int RoundDown(int value, int step) { return std::max(step, value / step * step); }

}  // namespace

const AVCodec* ChooseAudioEncoder(const std::string& requested, const AVOutputFormat* muxer, const Note& note,
                                  std::string& error) {
  std::string name = requested;
  if (name.empty()) {
    name = EncoderNameFor(muxer->audio_codec);
    if (name.empty()) {
      note(std::string("No encoder for the container's default audio codec \"") +
           avcodec_get_name(muxer->audio_codec) + "\": using \"aac\"");
      name = "aac";
    }
  }
  if (!FindEncoder(name) && InList(kForeignAacEncoders, std::size(kForeignAacEncoders), name.c_str())) {
    note("Audio encoder \"" + name + "\" is not in this FFmpeg: using \"aac\"");
    name = "aac";
  }
  const AVCodec* codec = FindEncoder(name);
  if (!codec || codec->type != AVMEDIA_TYPE_AUDIO) {
    error = "Audio encoder \"" + name + "\" is not available";
    return nullptr;
  }
  const bool flacInMp4 =
      codec->id == AV_CODEC_ID_FLAC && InList(kMp4Family, std::size(kMp4Family), muxer->name);
  if (flacInMp4 || MuxerRefuses(muxer, codec->id)) {
    const AVCodec* aac = FindEncoder("aac");
    if (codec->id == AV_CODEC_ID_AAC || !aac || MuxerRefuses(muxer, AV_CODEC_ID_AAC)) {
      error = "Audio encoder \"" + name + "\" cannot be written to \"" + muxer->name + "\"";
      return nullptr;
    }
    note("Audio encoder \"" + name + "\" cannot be written to \"" + muxer->name + "\": using \"aac\"");
    codec = aac;
  }
  return codec;
}

const AVCodec* ChooseVideoEncoder(const std::string& requested, const AVOutputFormat* muxer, const Note&,
                                  std::string& error) {
  const std::string name = requested.empty() ? EncoderNameFor(muxer->video_codec) : requested;
  const AVCodec* codec = name.empty() ? nullptr : FindEncoder(name);
  if (!codec || codec->type != AVMEDIA_TYPE_VIDEO) {
    error = name.empty() ? std::string("No video encoder for the container \"") + muxer->name + "\""
                         : "Video encoder \"" + name + "\" is not available";
    return nullptr;
  }
  if (MuxerRefuses(muxer, codec->id)) {
    error = "Video encoder \"" + name + "\" cannot be written to \"" + muxer->name + "\"";
    return nullptr;
  }
  return codec;
}

void KeepPicturesInPackets(const AVOutputFormat* muxer, AVCodecContext& encoder) {
  constexpr int kRmPictureBits = 8 * 60000;  // the muxer takes 65525 bytes
  if (!muxer || std::strcmp(muxer->name, "rm") != 0) return;
  if (encoder.rc_buffer_size > 0 && encoder.rc_buffer_size <= kRmPictureBits) return;
  encoder.rc_buffer_size = kRmPictureBits;
  // Refilled within one picture's time, so the buffer bounds each picture, not the average rate
  // (a maximum rate the record asked for stays).
  const int64_t refill =
      av_rescale(kRmPictureBits, encoder.time_base.den, std::max(1, encoder.time_base.num));
  if (encoder.rc_max_rate <= 0) encoder.rc_max_rate = std::max(refill, encoder.bit_rate);
}

FrameSize SnapFrameSize(const AVCodec* encoder, AVPixelFormat format, FrameSize size) {
  if (Named(encoder, "h263")) {
    const long long area = 1LL * size.width * size.height;
    return *std::min_element(std::begin(kH263Sizes), std::end(kH263Sizes), [&](FrameSize a, FrameSize b) {
      return std::llabs(1LL * a.width * a.height - area) < std::llabs(1LL * b.width * b.height - area);
    });
  }
  int stepW = 1, stepH = 1, maxSide = 0, maxBlocks = 0;
  if (const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format)) {
    stepW = 1 << desc->log2_chroma_w;
    stepH = 1 << desc->log2_chroma_h;
  }
  for (const auto& grid : kSizeGrids) {
    if (!Named(encoder, grid.encoder)) continue;
    stepW = std::max(stepW, grid.step);
    stepH = std::max(stepH, grid.step);
    maxSide = grid.maxSide;
    maxBlocks = grid.maxMacroblocks;
  }
  if (maxSide > 0) {
    size.width = std::min(size.width, maxSide);
    size.height = std::min(size.height, maxSide);
  }
  const auto blocks = [](FrameSize s) { return int64_t{(s.width + 15) / 16} * ((s.height + 15) / 16); };
  if (maxBlocks > 0 && blocks(size) > maxBlocks) {
    // Both sides shrink alike, so the picture keeps its shape.
    const double scale = std::sqrt(maxBlocks * 256.0 / (double(size.width) * size.height));
    size = {static_cast<int>(size.width * scale), static_cast<int>(size.height * scale)};
    while (blocks({RoundDown(size.width, stepW), RoundDown(size.height, stepH)}) > maxBlocks)
      (size.width >= size.height ? size.width : size.height) -= std::max(stepW, stepH);
  }
  return {RoundDown(size.width, stepW), RoundDown(size.height, stepH)};
}

AVRational ChooseFrameRate(const AVCodec* encoder, AVRational rate) {
  const AVRational* list = encoder->supported_framerates;
  if (encoder->id == AV_CODEC_ID_MPEG1VIDEO || encoder->id == AV_CODEC_ID_MPEG2VIDEO) list = kMpegFrameRates;
  if (encoder->id == AV_CODEC_ID_MPEG4 && rate.num > 0 && rate.den > 0) {
    // The nearest rate whose inverse fits the header (a phone's 90000/3001 becomes 30).
    AVRational near;
    av_reduce(&near.num, &near.den, rate.num, rate.den, kMpeg4MaxTimeBaseDen);
    return near;
  }
  if (!list || rate.num <= 0 || rate.den <= 0) return rate;
  for (const AVRational* r = list; r->num; ++r)
    if (av_cmp_q(*r, rate) == 0) return rate;
  return list[av_find_nearest_q_idx(rate, list)];
}

int ChooseSampleRate(const AVCodec* encoder, int rate, const AVOutputFormat* muxer) {
  const int* list = encoder->supported_samplerates;
  for (const RateLimit& limit : kEncoderRates)
    if (!list && Named(encoder, limit.name)) list = limit.rates;
  const int* muxerList = nullptr;
  for (const RateLimit& limit : kMuxerRates)
    if (muxer && encoder->id == limit.codec && std::strcmp(muxer->name, limit.name) == 0)
      muxerList = limit.rates;
  if ((!list && !muxerList) || rate <= 0) return rate;
  auto takes = [&](int r) { return (!list || ListHas(list, r)) && (!muxerList || ListHas(muxerList, r)); };
  int best = 0;
  for (const int* r = muxerList ? muxerList : list; *r; ++r) {
    if (!takes(*r)) continue;
    if (*r == rate) return rate;
    const int d = std::abs(*r - rate), bestD = std::abs(best - rate);
    if (best == 0 || d < bestD || (d == bestD && *r > best)) best = *r;
  }
  return best > 0 ? best : rate;
}

ChannelLayout ChooseChannelLayout(const AVCodec* encoder, const ChannelLayout& source, int wantedChannels) {
  ChannelLayout wanted;
  if (wantedChannels > 0)
    wanted = ChannelLayout::Default(wantedChannels);
  else if (source.get().order == AV_CHANNEL_ORDER_UNSPEC || source.get().order == AV_CHANNEL_ORDER_CUSTOM)
    wanted = ChannelLayout::Default(std::max(1, source.Channels()));
  else
    wanted = source;
  const AVChannelLayout* list = encoder->ch_layouts;
  const LayoutList vorbisOrder = VorbisOrderLayouts();
  if (!list && Named(encoder, "libopus")) list = vorbisOrder.data();
  if (!list) {
    for (const auto& [name, most] : kMaxChannels)
      if (Named(encoder, name) && wanted.Channels() > most) wanted = ChannelLayout::Default(most);
    return wanted;
  }
  for (const AVChannelLayout* l = list; l->nb_channels; ++l)
    if (av_channel_layout_compare(l, &wanted.get()) == 0) return wanted;
  // Not codable as it is: the same number of channels if the encoder has such a layout, else
  // stereo (a downmix), else the encoder's first layout.
  const AVChannelLayout* pick = nullptr;
  for (const AVChannelLayout* l = list; l->nb_channels && !pick; ++l)
    if (l->nb_channels == wanted.Channels()) pick = l;
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  for (const AVChannelLayout* l = list; l->nb_channels && !pick; ++l)
    if (av_channel_layout_compare(l, &stereo) == 0) pick = l;
  return ChannelLayout(pick ? *pick : *list);
}

AVPixelFormat ChoosePixelFormat(const AVCodec* encoder, AVPixelFormat source, AVPixelFormat requested) {
  const AVPixelFormat* list = encoder->pix_fmts;
  AVPixelFormat want = requested != AV_PIX_FMT_NONE ? requested : AV_PIX_FMT_YUV420P;
  if (!list) return requested != AV_PIX_FMT_NONE ? requested : source;
  const auto takes = [&](AVPixelFormat format) {
    for (const AVPixelFormat* f = list; *f != AV_PIX_FMT_NONE; ++f)
      if (*f == format) return true;
    return false;
  };
  const AVPixFmtDescriptor* sourceDesc = av_pix_fmt_desc_get(source);
  if (requested == AV_PIX_FMT_NONE && sourceDesc && sourceDesc->comp[0].depth > 8 &&
      KeepsDeepColour(encoder) && takes(AV_PIX_FMT_YUV420P10))
    want = AV_PIX_FMT_YUV420P10;
  if (takes(want)) return want;
  // The fewest colours an encoder takes are best chosen by a palette made for the picture.
  if (requested == AV_PIX_FMT_NONE && takes(AV_PIX_FMT_PAL8)) return AV_PIX_FMT_PAL8;
  return avcodec_find_best_pix_fmt_of_list(list, source, 0, nullptr);
}

bool KeepsDeepColour(const AVCodec* encoder) {
  return InList(kDeepColourEncoders, std::size(kDeepColourEncoders), encoder->name);
}

void AddEncoderDefaults(const AVCodec* encoder, bool bitRateSet, AVDictionary** options) {
  for (const EncoderDefault& d : kEncoderDefaults)
    if (Named(encoder, d.encoder) && !(d.rateControl && bitRateSet))
      av_dict_set(options, d.key, d.value, AV_DICT_DONT_OVERWRITE);
  for (const LibraryParams& p : kLibraryParams)
    if (Named(encoder, p.encoder)) PrependEncoderParams(p.option, p.params, options);
}

void PrependEncoderParams(const char* option, const std::string& params, AVDictionary** options) {
  if (params.empty()) return;
  const AVDictionaryEntry* given = av_dict_get(*options, option, nullptr, 0);
  const std::string value = given && *given->value ? params + ":" + given->value : params;
  av_dict_set(options, option, value.c_str(), 0);
}

AVSampleFormat ChooseSampleFormat(const AVCodec* encoder, AVSampleFormat source) {
  const AVSampleFormat* list = encoder->sample_fmts;
  if (!list) return source;
  for (const AVSampleFormat* f = list; *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == source) return source;
  return list[0];
}

bool CopyCodedSideData(const AVCodecContext* encoder, AVStream* stream, std::string& error) {
  return CopySideData(encoder->coded_side_data, encoder->nb_coded_side_data, stream, error);
}

bool CopySideData(const AVPacketSideData* list, int count, AVStream* stream, std::string& error) {
  for (int i = 0; i < count; ++i) {
    uint8_t* copy = av_stream_new_side_data(stream, list[i].type, list[i].size);
    if (!copy) {
      error = "Out of memory";
      return false;
    }
    std::memcpy(copy, list[i].data, list[i].size);
  }
  return true;
}

void EndBeforeFree(AVCodecContext* encoder, int64_t framesSent) {
  if (!encoder || !avcodec_is_open(encoder) || !av_codec_is_encoder(encoder->codec) ||
      !Named(encoder->codec, "libsvtav1"))
    return;
  // It also waits for ever at the end of a stream that had no picture: it gets a black one.
  if (framesSent == 0) {
    Frame blank = MakeFrame();
    if (!blank) return;
    blank->width = encoder->width;
    blank->height = encoder->height;
    blank->format = encoder->pix_fmt;
    blank->pts = 0;
    if (av_frame_get_buffer(blank.get(), 0) < 0) return;
    const ptrdiff_t linesizes[4] = {blank->linesize[0], blank->linesize[1], blank->linesize[2],
                                    blank->linesize[3]};
    av_image_fill_black(blank->data, linesizes, encoder->pix_fmt, AVCOL_RANGE_MPEG, blank->width,
                        blank->height);
    if (avcodec_send_frame(encoder, blank.get()) < 0) return;
  }
  if (avcodec_send_frame(encoder, nullptr) < 0) return;
  Packet packet = MakePacket();
  while (packet && avcodec_receive_packet(encoder, packet.get()) >= 0) av_packet_unref(packet.get());
}

std::string RateText(AVRational rate) {
  return rate.den == 1 ? std::to_string(rate.num) : std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

std::string LayoutText(const AVChannelLayout& layout) {
  char text[128] = {};
  if (av_channel_layout_describe(&layout, text, sizeof text) < 0)
    return std::to_string(layout.nb_channels) + " channels";
  return text;
}

std::string EncodingFailure(const AVCodecContext& encoder, int err) {
  return std::string("Encoding with \"") + encoder.codec->name + "\" failed: " + ErrorText(err);
}

}  // namespace ff
