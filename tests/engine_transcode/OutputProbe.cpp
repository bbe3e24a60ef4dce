/*
 * Reads a converted file back with libavformat and libavcodec so that tests can check what it
 * holds. ProbeOutput demuxes every packet of the best video and audio streams to gather codec,
 * size, aspect and timing facts. DecodeFrames opens the file, picks the best stream of one type,
 * feeds its packets to a decoder, hands each decoded frame to a callback until that returns false,
 * and then flushes the decoder. FirstFrameLuma and FirstFrameRgb stop after the first frame, while
 * AudioLevel reads them all. Each reading function opens its own input, so they share no state and
 * can be called in any order.
 */
#include "tests/engine_transcode/OutputProbe.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "engine/common/FFmpegPtr.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace testprobe {

namespace {

// Spells a codec tag as four characters, lowest byte first, so 0x31637668 becomes "hvc1"; a zero
// tag gives "" rather than four NUL characters.
std::string TagText(uint32_t tag) {
  if (!tag) return {};
  std::string text;
  for (int i = 0; i < 4; ++i) text += static_cast<char>((tag >> (8 * i)) & 0xFF);
  return text;
}

}  // namespace

FileFacts ProbeOutput(const std::string& path) {
  FileFacts facts;
  AVFormatContext* raw = nullptr;
  // On failure, error holds the library's message and opened stays false, which is all the caller
  // can check.
  int err = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  if (err < 0) {
    facts.error = ff::ErrorText(err);
    return facts;
  }
  ff::InputContext format(raw);
  // Stream info is read before the stream search so that codec parameters and frame rates are
  // filled in.
  if ((err = avformat_find_stream_info(raw, nullptr)) < 0) {
    facts.error = ff::ErrorText(err);
    return facts;
  }
  facts.opened = true;
  facts.container = raw->iformat->name;
  // The index is negative when the file has no stream of that kind; fill then returns at once and
  // leaves present false.
  const int v = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int a = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  auto fill = [&](int index, StreamFacts& s) {
    if (index < 0) return;
    const AVStream* st = raw->streams[index];
    s.present = true;
    s.codec = avcodec_get_name(st->codecpar->codec_id);
    s.width = st->codecpar->width;
    s.height = st->codecpar->height;
    s.sampleRate = st->codecpar->sample_rate;
    s.channels = st->codecpar->ch_layout.nb_channels;
    s.tag = TagText(st->codecpar->codec_tag);
    // The stream's sample aspect is taken first and the codec's second, and an unset one counts as
    // square: 720x576 with 16:15 gives 16/15 × 720 / 576 ≈ 1.333.
    if (s.width > 0 && s.height > 0) {
      const AVRational sar =
          st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio : st->codecpar->sample_aspect_ratio;
      s.displayAspect = (sar.num > 0 ? av_q2d(sar) : 1.0) * s.width / s.height;
    }
    // The average rate is preferred; r_frame_rate is used only when the container gives no
    // average.
    if (st->avg_frame_rate.num > 0)
      s.frameRate = av_q2d(st->avg_frame_rate);
    else if (st->r_frame_rate.num > 0)
      s.frameRate = av_q2d(st->r_frame_rate);
  };
  fill(v, facts.video);
  fill(a, facts.audio);
  // Slot 0 gathers video and slot 1 audio. The sentinels let any real time stamp replace them, and
  // a stream with no timed packet keeps INT64_MAX and is skipped below.
  int64_t first[2] = {INT64_MAX, INT64_MAX}, last[2] = {INT64_MIN, INT64_MIN};
  ff::Packet packet = ff::MakePacket();
  while (av_read_frame(raw, packet.get()) >= 0) {
    const int which = packet->stream_index == v ? 0 : packet->stream_index == a ? 1 : -1;
    // Packets without pts fall back to dts. Packets of other streams, or with neither time stamp,
    // are not counted at all.
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (which >= 0 && ts != AV_NOPTS_VALUE) {
      const AVRational tb = raw->streams[packet->stream_index]->time_base;
      const int64_t startUs = av_rescale_q(ts, tb, {1, 1000000});
      // Times are kept in microseconds, and a negative duration counts as zero.
      int64_t endUs = av_rescale_q(ts + std::max<int64_t>(0, packet->duration), tb, {1, 1000000});
      // Some containers store no packet durations: a video frame lasts one frame interval.
      const double fps = (which == 0 ? facts.video : facts.audio).frameRate;
      // At 25 fps the end becomes start + 40000 µs. Audio packets without a duration keep an end
      // equal to their start.
      if (packet->duration <= 0 && which == 0 && fps > 0) endUs = startUs + static_cast<int64_t>(1e6 / fps);
      first[which] = std::min(first[which], startUs);
      last[which] = std::max(last[which], endUs);
      StreamFacts& s = which == 0 ? facts.video : facts.audio;
      s.packets++;
      s.longestPacketSec = std::max(s.longestPacketSec, (endUs - startUs) / 1e6);
    }
    av_packet_unref(packet.get());
  }
  // The duration spans from the earliest start to the latest end, so a video starting at 0 whose
  // last 40 ms packet starts at 2.96 s reports 3.0.
  for (int i = 0; i < 2; ++i) {
    StreamFacts& s = i == 0 ? facts.video : facts.audio;
    if (first[i] == INT64_MAX) continue;
    s.firstSec = first[i] / 1e6;
    s.durationSec = (last[i] - first[i]) / 1e6;
  }
  return facts;
}

}  // namespace testprobe

namespace testprobe {

namespace {

// Decodes frames of the best stream of `type` and hands each to `take` until it returns false.
template <class Take>
void DecodeFrames(const std::string& path, AVMediaType type, Take take) {
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return;
  ff::InputContext format(raw);
  if (avformat_find_stream_info(raw, nullptr) < 0) return;
  const AVCodec* decoder = nullptr;
  const int index = av_find_best_stream(raw, type, -1, -1, &decoder, 0);
  if (index < 0) return;
  // Decoder settings come from the stream's parameters before the decoder is opened; any failure
  // up to here returns without calling take.
  ff::CodecContext ctx(avcodec_alloc_context3(decoder));
  avcodec_parameters_to_context(ctx.get(), raw->streams[index]->codecpar);
  if (avcodec_open2(ctx.get(), decoder, nullptr) < 0) return;
  ff::Packet packet = ff::MakePacket();
  ff::Frame frame = ff::MakeFrame();
  bool more = true;
  // drain pulls every frame the decoder has ready and stops as soon as take returns false, so a
  // caller that wants one frame returns false.
  auto drain = [&] {
    while (more && avcodec_receive_frame(ctx.get(), frame.get()) >= 0) {
      more = take(*frame);
      av_frame_unref(frame.get());
    }
  };
  while (more && av_read_frame(raw, packet.get()) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(ctx.get(), packet.get()) >= 0) drain();
    av_packet_unref(packet.get());
  }
  // A null packet flushes the decoder, so frames it held back for reordering still reach take.
  if (more && avcodec_send_packet(ctx.get(), nullptr) >= 0) drain();
}

}  // namespace

// Averages over the half-open rectangle [x0,x1) × [y0,y1); an empty rectangle gives 0 instead of
// dividing by zero.
double Luma::Mean(int x0, int y0, int x1, int y1) const {
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) sum += At(x, y);
  return n ? sum / n : 0;
}

Luma FirstFrameLuma(const std::string& path) {
  Luma luma;
  DecodeFrames(path, AVMEDIA_TYPE_VIDEO, [&](const AVFrame& f) {
    luma.width = f.width;
    luma.height = f.height;
    // Rows are copied width bytes at a time because linesize can exceed width; dropping the
    // padding lets At index y × width + x.
    luma.plane.resize(static_cast<size_t>(f.width) * f.height);
    for (int y = 0; y < f.height; ++y)
      std::copy_n(f.data[0] + static_cast<ptrdiff_t>(y) * f.linesize[0], f.width,
                  luma.plane.begin() + y * f.width);
    // Returning false stops DecodeFrames after this first frame.
    return false;
  });
  return luma;
}

Picture FirstFrameRgb(const std::string& path, int width, int height) {
  Picture picture;
  DecodeFrames(path, AVMEDIA_TYPE_VIDEO, [&](const AVFrame& f) {
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(f.format));
    picture.pixelFormat = name ? name : "";
    // The scaler is made for this one frame, from its decoded size and format to the requested
    // size in RGB24, and it is freed right after the conversion.
    SwsContext* sws = sws_getContext(f.width, f.height, static_cast<AVPixelFormat>(f.format), width, height,
                                     AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // If no scaler can be made, rgb stays empty while pixelFormat is already set.
    if (!sws) return false;
    picture.rgb.resize(static_cast<size_t>(width) * height * 3);
    uint8_t* planes[4] = {picture.rgb.data()};
    // Packed RGB24 needs only the first plane and stride; the other entries stay null and zero.
    int strides[4] = {width * 3};
    sws_scale(sws, f.data, f.linesize, 0, f.height, planes, strides);
    sws_freeContext(sws);
    return false;
  });
  return picture;
}

double AudioLevel(const std::string& path) {
  double sum = 0;
  int64_t count = 0;
  DecodeFrames(path, AVMEDIA_TYPE_AUDIO, [&](const AVFrame& f) {
    // Only the formats the tests write: 16-bit PCM, interleaved.
    if (f.format != AV_SAMPLE_FMT_S16) return false;
    const auto* samples = reinterpret_cast<const int16_t*>(f.data[0]);
    const int n = f.nb_samples * f.ch_layout.nb_channels;
    // Each sample is scaled to full scale, so a tone swinging between +16384 and -16384 averages
    // 0.5.
    for (int i = 0; i < n; ++i) sum += std::abs(samples[i]) / 32768.0;
    count += n;
    return true;
  });
  // A file with no usable audio gives 0.
  return count ? sum / static_cast<double>(count) : 0;
}

}  // namespace testprobe
