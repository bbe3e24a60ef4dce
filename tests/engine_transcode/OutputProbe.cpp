#include "tests/engine_transcode/OutputProbe.h"

#include "engine/core/FFmpegPtr.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace testprobe {

namespace {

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
  int err = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  if (err < 0) {
    facts.error = ff::errorText(err);
    return facts;
  }
  ff::InputContext format(raw);
  if ((err = avformat_find_stream_info(raw, nullptr)) < 0) {
    facts.error = ff::errorText(err);
    return facts;
  }
  facts.opened = true;
  facts.container = raw->iformat->name;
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
    if (st->avg_frame_rate.num > 0) s.frameRate = av_q2d(st->avg_frame_rate);
    else if (st->r_frame_rate.num > 0) s.frameRate = av_q2d(st->r_frame_rate);
  };
  fill(v, facts.video);
  fill(a, facts.audio);
  int64_t first[2] = {INT64_MAX, INT64_MAX}, last[2] = {INT64_MIN, INT64_MIN};
  ff::Packet packet = ff::makePacket();
  while (av_read_frame(raw, packet.get()) >= 0) {
    const int which = packet->stream_index == v ? 0 : packet->stream_index == a ? 1 : -1;
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (which >= 0 && ts != AV_NOPTS_VALUE) {
      const AVRational tb = raw->streams[packet->stream_index]->time_base;
      const int64_t startUs = av_rescale_q(ts, tb, {1, 1000000});
      int64_t endUs = av_rescale_q(ts + std::max<int64_t>(0, packet->duration), tb, {1, 1000000});
      // Some containers store no packet durations: a video frame lasts one frame interval.
      const double fps = (which == 0 ? facts.video : facts.audio).frameRate;
      if (packet->duration <= 0 && which == 0 && fps > 0) endUs = startUs + static_cast<int64_t>(1e6 / fps);
      first[which] = std::min(first[which], startUs);
      last[which] = std::max(last[which], endUs);
      StreamFacts& s = which == 0 ? facts.video : facts.audio;
      s.packets++;
      s.longestPacketSec = std::max(s.longestPacketSec, (endUs - startUs) / 1e6);
    }
    av_packet_unref(packet.get());
  }
  for (int i = 0; i < 2; ++i) {
    StreamFacts& s = i == 0 ? facts.video : facts.audio;
    if (first[i] == INT64_MAX) continue;
    s.firstSec = first[i] / 1e6;
    s.durationSec = (last[i] - first[i]) / 1e6;
  }
  return facts;
}

}  // namespace testprobe
