/*
 * Finds when white flashes and beeps occur in a media file by decoding its best video and audio
 * streams and timing each frame by its time stamp. Brightness shrinks each picture to 16x16 gray
 * and averages it, and MonoMix turns audio into mono floats for Loudness, which marks a beep at a
 * loud sample that follows a quiet stretch. FindOnsets reads every packet, sends it to the
 * matching decoder, drains the frames into these detectors, and flushes both decoders at the end.
 * FlashToBeep then pairs each flash with its nearest beep.
 */
#include "tests/engine_transcode/FlashBeep.h"

#include <algorithm>
#include <cmath>

#include "engine/common/FFmpegPtr.h"

namespace testsync {

namespace {

// Compared with the absolute value of each mono sample.
constexpr float kLoud = 0.1f;        // a beep is written at half of full scale
constexpr double kQuietSec = 0.5;    // before a beep
// A flash starts at the first frame whose mean gray exceeds this after a frame that did not.
constexpr double kBrightLuma = 128;  // flashes are white on black

// stream stays null when the file has no stream of that kind.
struct Decoder {
  ff::CodecContext context;
  AVStream* stream = nullptr;
};

// Returns false only when a stream exists but cannot be decoded; a missing stream returns true
// with stream null, and FindOnsets then skips it.
bool OpenDecoder(AVFormatContext* format, AVMediaType kind, Decoder& d) {
  const int index = av_find_best_stream(format, kind, -1, -1, nullptr, 0);
  if (index < 0) return true;  // the file has none: no onsets of that kind
  d.stream = format->streams[index];
  const AVCodec* codec = avcodec_find_decoder(d.stream->codecpar->codec_id);
  if (!codec) return false;
  d.context.reset(avcodec_alloc_context3(codec));
  d.context->pkt_timebase = d.stream->time_base;
  return avcodec_parameters_to_context(d.context.get(), d.stream->codecpar) >= 0 &&
         avcodec_open2(d.context.get(), codec, nullptr) >= 0;
}

class Loudness {
 public:
  // Feeds one decoded frame.
  void Take(const AVFrame& f, double startSec, std::vector<double>& beeps) {
    const std::vector<float> mono = mix_.Of(f);
    for (size_t i = 0; i < mono.size(); ++i) {
      // At 48000 Hz, sample 480 falls 10 ms after the frame's start.
      const double t = startSec + static_cast<double>(i) / f.sample_rate;
      if (std::fabs(mono[i]) < kLoud) continue;
      if (t - lastLoudSec_ >= kQuietSec) beeps.push_back(t);
      lastLoudSec_ = t;
    }
  }

 private:
  MonoMix mix_;
  // Starts far in the past, so the first loud sample always counts as a beep.
  double lastLoudSec_ = -1e9;
};

}  // namespace

double Brightness::Of(const AVFrame& f) {
  // The cached context is kept while the frame's size and format stay the same; release and reset
  // keep it owned by scaler_.
  scaler_.reset(sws_getCachedContext(scaler_.release(), f.width, f.height,
                                     static_cast<AVPixelFormat>(f.format), 16, 16, AV_PIX_FMT_GRAY8, SWS_AREA,
                                     nullptr, nullptr, nullptr));
  uint8_t pixels[16 * 16];
  uint8_t* planes[1] = {pixels};
  const int strides[1] = {16};
  sws_scale(scaler_.get(), f.data, f.linesize, 0, f.height, planes, strides);
  double sum = 0;
  for (uint8_t p : pixels) sum += p;
  return sum / 256;
}

// The resampler is built once from the first frame's layout, format and rate, and is reused for
// every later frame; input and output rates are equal, so only the channels and the sample format
// change.
std::vector<float> MonoMix::Of(const AVFrame& f) {
  if (!resampler_) {
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext* raw = nullptr;
    AVChannelLayout in{};
    av_channel_layout_copy(&in, &f.ch_layout);
    swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, f.sample_rate, &in,
                        static_cast<AVSampleFormat>(f.format), f.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    resampler_.reset(raw);
    swr_init(resampler_.get());
  }
  // Room for 64 more samples than the frame holds; the vector is then cut to what swr_convert
  // returned, and an error leaves it empty.
  std::vector<float> mono(static_cast<size_t>(f.nb_samples) + 64);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(mono.data())};
  const int got = swr_convert(resampler_.get(), out, static_cast<int>(mono.size()),
                              const_cast<const uint8_t**>(f.extended_data), f.nb_samples);
  mono.resize(static_cast<size_t>(std::max(0, got)));
  return mono;
}

Onsets FindOnsets(const std::string& path) {
  Onsets onsets;
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
    onsets.error = "cannot open " + path;
    return onsets;
  }
  ff::InputContext format(raw);
  if (avformat_find_stream_info(raw, nullptr) < 0) {
    onsets.error = "cannot read " + path;
    return onsets;
  }
  // start_time is in microseconds.
  if (raw->start_time != AV_NOPTS_VALUE) onsets.startSec = raw->start_time / 1e6;
  Decoder video, audio;
  if (!OpenDecoder(raw, AVMEDIA_TYPE_VIDEO, video) || !OpenDecoder(raw, AVMEDIA_TYPE_AUDIO, audio)) {
    onsets.error = "cannot decode " + path;
    return onsets;
  }
  Brightness brightness;
  Loudness loudness;
  bool bright = false;
  // Gives an audio frame that has no time stamp a start at the previous frame's end.
  double audioNextSec = 0;
  ff::Frame frame = ff::MakeFrame();
  auto drain = [&](Decoder& d) {
    while (avcodec_receive_frame(d.context.get(), frame.get()) >= 0) {
      const int64_t ts = frame->best_effort_timestamp;
      if (&d == &video) {
        const bool now = brightness.Of(*frame) > kBrightLuma;
        // A frame without a time stamp still updates bright, but it cannot start a flash.
        if (now && !bright && ts != AV_NOPTS_VALUE) onsets.flash.push_back(ts * av_q2d(d.stream->time_base));
        bright = now;
      } else {
        const double start = ts != AV_NOPTS_VALUE ? ts * av_q2d(d.stream->time_base) : audioNextSec;
        loudness.Take(*frame, start, onsets.beep);
        audioNextSec = start + static_cast<double>(frame->nb_samples) / frame->sample_rate;
      }
      av_frame_unref(frame.get());
    }
  };
  ff::Packet packet = ff::MakePacket();
  while (av_read_frame(raw, packet.get()) >= 0) {
    for (Decoder* d : {&video, &audio})
      if (d->stream && packet->stream_index == d->stream->index) {
        avcodec_send_packet(d->context.get(), packet.get());
        drain(*d);
      }
    av_packet_unref(packet.get());
  }
  // A null packet flushes each decoder so that the frames it still holds are drained.
  for (Decoder* d : {&video, &audio})
    if (d->stream) {
      avcodec_send_packet(d->context.get(), nullptr);
      drain(*d);
    }
  return onsets;
}

// Offsets are positive when the beep comes after its flash: a flash at 1.00 s with beeps at 0.96 s
// and 1.50 s gives -0.04.
std::vector<double> FlashToBeep(const Onsets& onsets) {
  std::vector<double> offsets;
  for (double flash : onsets.flash) {
    // Any beep within 2 s is closer than 99, so 99 survives only when no such beep exists.
    double best = 99;
    for (double beep : onsets.beep)
      if (std::fabs(beep - flash) < 2 && std::fabs(beep - flash) < std::fabs(best)) best = beep - flash;
    offsets.push_back(best);
  }
  return offsets;
}

}  // namespace testsync
