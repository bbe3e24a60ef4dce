/*
 * Opens the finished file and judges it in a fixed order: empty on disk, unreadable, wanted stream
 * missing, then stream empty or too short. The first non-cover video and audio streams are tracked
 * in a Found each; packets are read only until every wanted stream is Seen, then the lengths are
 * judged. A stream's length is the container's stated duration where one is given and not
 * estimated from the bit rate, else the span of its packets' time stamps. The first failure found
 * is returned as text.
 */
#include "engine/convert/output/OutputCheck.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "engine/common/FFmpegLog.h"
#include "engine/common/FFmpegPtr.h"
#include "engine/common/SourceFile.h"
#include "engine/common/TimeBase.h"

namespace ff {

namespace {

std::string Seconds(int64_t us) {
  char text[32];
  // Negative lengths show as 0.00 s.
  std::snprintf(text, sizeof text, "%.2f s", std::max<int64_t>(0, us) / 1e6);
  return text;
}

// What reading the file back finds of one kind of stream.
struct Found {
  const char* name = "";
  int index = -1;
  int64_t enoughUs = 0;   // long enough once this is reached
  int64_t statedUs = -1;  // the length the container states for it; -1 when none
  int packets = 0;
  int64_t firstUs = INT64_MAX;
  int64_t endUs = INT64_MIN;
  // Stated length wins; else the span, e.g. first 0 and end 2.5 s gives 2.5 s; with no
  // time-stamped packet firstUs and endUs stay at their extremes and the length is 0.
  int64_t LengthUs() const { return statedUs >= 0 ? statedUs : endUs > firstUs ? endUs - firstUs : 0; }
  // A stream not wanted (index -1) counts as seen, so the read loop never waits for it.
  bool Seen() const { return index < 0 || (packets > 0 && LengthUs() >= enoughUs); }
};

int StreamOf(const AVFormatContext& format, AVMediaType type) {
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVStream* st = format.streams[i];
    // Attached pictures (cover art) are skipped, so a sound file with a cover does not count as
    // holding a picture.
    if (st->codecpar->codec_type == type && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
      return static_cast<int>(i);
  }
  return -1;
}

void Count(const AVPacket& packet, const AVStream& stream, Found& found) {
  ++found.packets;
  // A packet with neither pts nor dts still counts as a packet but adds nothing to the length.
  const int64_t ts = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
  if (ts == AV_NOPTS_VALUE) return;
  const int64_t startUs = av_rescale_q(ts, stream.time_base, kMicroseconds);
  const int64_t durationUs =
      packet.duration > 0 ? av_rescale_q(packet.duration, stream.time_base, kMicroseconds) : 0;
  found.firstUs = std::min(found.firstUs, startUs);
  found.endUs = std::max(found.endUs, startUs + durationUs);
}

// A stream's own length as the container states it (not guessed from the bit rate); -1 when none.
int64_t StatedUs(const AVFormatContext& format, int index) {
  const AVStream* st = format.streams[index];
  // A duration estimated from the bit rate is ignored, as is a missing or non-positive one.
  if (format.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE || st->duration <= 0 ||
      st->duration == AV_NOPTS_VALUE)
    return -1;
  return av_rescale_q(st->duration, st->time_base, kMicroseconds);
}

}  // namespace

std::string CheckFinishedOutput(const std::string& path, const OutputExpectation& expected,
                                AVMediaType* lacking) {
  AVMediaType unused;
  if (!lacking) lacking = &unused;
  *lacking = AVMEDIA_TYPE_UNKNOWN;
  ScopedLogSink threadSink(&QuietLogSink());
  std::error_code sizeError;
  // The path is read as UTF-8; if the size cannot be read, the check goes on and opening the file
  // reports the problem.
  if (std::filesystem::file_size(std::filesystem::path(std::u8string(path.begin(), path.end())), sizeError) ==
          0 &&
      !sizeError)
    return "The output is empty: nothing of the source could be converted";
  AVFormatContext* raw = nullptr;
  int err = avformat_open_input(&raw, FileUrl(path).c_str(), nullptr, nullptr);
  if (err < 0) return "The output cannot be read back: " + ErrorText(err);
  // From here InputContext owns the context and closes it on every return.
  InputContext format(raw);
  err = avformat_find_stream_info(raw, nullptr);
  if (err < 0) return "The output's streams cannot be read back: " + ErrorText(err);

  Found video{"picture"}, audio{"sound"};
  video.index = expected.video ? StreamOf(*raw, AVMEDIA_TYPE_VIDEO) : -1;
  audio.index = expected.audio ? StreamOf(*raw, AVMEDIA_TYPE_AUDIO) : -1;
  if (expected.video && video.index < 0) {
    *lacking = AVMEDIA_TYPE_VIDEO;
    return "The output holds no picture";
  }
  if (expected.audio && audio.index < 0) {
    *lacking = AVMEDIA_TYPE_AUDIO;
    return "The output holds no sound";
  }
  const std::pair<Found*, int64_t> kinds[] = {{&video, expected.videoUs}, {&audio, expected.audioUs}};
  for (auto [found, convertedUs] : kinds) {
    if (found->index < 0) continue;
    // For example, 10 s converted with a 1 s tolerance needs 4 s; a tolerance of half or more
    // gives 0, so one packet suffices.
    found->enoughUs = convertedUs > 0 ? std::max<int64_t>(0, convertedUs / 2 - expected.toleranceUs) : 0;
    found->statedUs = StatedUs(*raw, found->index);
  }
  // Packets are read until each stream has shown one and, where the container states no length
  // for it, has lasted long enough.
  Packet packet = MakePacket();
  // The loop also ends at the end of the file or on a read error; packets of other streams are
  // only unreferenced.
  while (!(video.Seen() && audio.Seen()) && av_read_frame(raw, packet.get()) >= 0) {
    for (Found* found : {&video, &audio})
      if (packet->stream_index == found->index) Count(*packet, *raw->streams[found->index], *found);
    av_packet_unref(packet.get());
  }
  for (auto [found, convertedUs] : kinds) {
    if (found->index < 0) continue;
    if (found->packets == 0) {
      *lacking = found == &video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
      return std::string("The output holds no ") + found->name + ": its stream is empty";
    }
    // A short stated length fails here too, even when the packets would last longer.
    if (found->LengthUs() < found->enoughUs)
      return std::string("The output's ") + found->name + " lasts " + Seconds(found->LengthUs()) +
             " of the " + Seconds(convertedUs) + " converted";
  }
  return {};
}

}  // namespace ff
