/*
 * Keeps one bitmap subtitle track's packets in memory, sorted by time, and decodes them one cue
 * ahead as At is asked for later and later times. Open reads the whole track from a reading of its
 * own, then calls Restart, which makes a fresh decoder and empties the current and upcoming cues.
 * At keeps the cue on screen in current_ and the next decoded one in upcoming_, and calls Restart
 * again when the time goes back. Serials keep counting across restarts, so each decoded cue gets a
 * number not used before.
 */
#include "engine/convert/subtitles/BitmapCues.h"

#include <algorithm>

#include "engine/common/TimeBase.h"

namespace ff {

namespace {

// PGS and DVB cues say nothing of their end: the next cue (an empty one clears the screen) ends them.
constexpr uint32_t kOpenEnd = UINT32_MAX / 2;

// Adapts avcodec_parameters_free, which takes the pointer's address, to the one-argument deleter
// that params_ holds.
void FreeParameters(AVCodecParameters* p) { avcodec_parameters_free(&p); }

}  // namespace

bool BitmapCues::Open(const AVFormatContext& source, int streamIndex, bool forcedOnly, std::string& error) {
  forcedOnly_ = forcedOnly;
  AVFormatContext* raw = nullptr;
  Dictionary options;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // A second opening of the source's URL, its format already known, limited to the file protocol.
  const int err = avformat_open_input(&raw, source.url, source.iformat, &options);
  if (err < 0) {
    error = "Cannot read the subtitles to burn: " + ErrorText(err);
    return false;
  }
  InputContext format(raw);
  if (streamIndex < 0 || streamIndex >= static_cast<int>(format->nb_streams)) {
    error = "Cannot find the subtitle track to burn";
    return false;
  }
  // Discarding the other streams lets the demuxer drop their packets while the whole file is read.
  for (unsigned i = 0; i < format->nb_streams; ++i)
    if (static_cast<int>(i) != streamIndex) format->streams[i]->discard = AVDISCARD_ALL;
  const AVStream* stream = format->streams[streamIndex];
  params_ = {avcodec_parameters_alloc(), FreeParameters};
  if (!params_ || avcodec_parameters_copy(params_.get(), stream->codecpar) < 0) {
    error = "Out of memory";
    return false;
  }
  timeBase_ = stream->time_base;
  Packet packet = MakePacket();
  while (packet && av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == streamIndex && packet->pts != AV_NOPTS_VALUE) {
      packets_.push_back(std::move(packet));
      packet = MakePacket();
    } else {
      av_packet_unref(packet.get());
    }
  }
  if (!packet) {
    error = "Out of memory";
    return false;
  }
  // Stable, so cues with the same pts keep the file's order.
  std::stable_sort(packets_.begin(), packets_.end(),
                   [](const Packet& a, const Packet& b) { return a->pts < b->pts; });
  if (!Restart()) {
    error = "Cannot open the decoder of the subtitles to burn";
    return false;
  }
  return true;
}

bool BitmapCues::Restart() {
  decoder_.reset(avcodec_alloc_context3(avcodec_find_decoder(params_->codec_id)));
  if (!decoder_ || avcodec_parameters_to_context(decoder_.get(), params_.get()) < 0) return false;
  // With the packet time base set, the decoder gives each subtitle's pts in microseconds.
  decoder_->pkt_timebase = timeBase_;
  if (avcodec_open2(decoder_.get(), decoder_->codec, nullptr) < 0) return false;
  next_ = 0;
  current_ = {};
  upcoming_ = {};
  primed_ = upcomingValid_ = false;
  return true;
}

bool BitmapCues::DecodeNext(BitmapCue& cue) {
  while (next_ < packets_.size()) {
    AVPacket& packet = *packets_[next_++];
    std::unique_ptr<AVSubtitle, SubtitleFree> subtitle(new AVSubtitle{});
    int got = 0;
    // A damaged cue is left out; the next one goes on.
    if (avcodec_decode_subtitle2(decoder_.get(), subtitle.get(), &got, &packet) < 0 || !got ||
        subtitle->pts == AV_NOPTS_VALUE)
      continue;
    // Display times are milliseconds after pts: pts 10,000,000 with end_display_time 2500 gives a
    // cue from 10,000,000 to 12,500,000.
    cue.startUs = subtitle->pts + int64_t{subtitle->start_display_time} * 1000;
    if (subtitle->end_display_time > subtitle->start_display_time && subtitle->end_display_time < kOpenEnd)
      cue.endUs = subtitle->pts + int64_t{subtitle->end_display_time} * 1000;
    else if (packet.duration > 0)
      cue.endUs = cue.startUs + av_rescale_q(packet.duration, timeBase_, kMicroseconds);
    else
      cue.endUs = INT64_MAX;
    cue.subtitle = std::move(subtitle);
    cue.serial = ++serial_;
    return true;
  }
  return false;
}

bool BitmapCues::Shown(const AVSubtitleRect& rect) const {
  return rect.type == SUBTITLE_BITMAP && rect.w > 0 && rect.h > 0 && rect.data[0] && rect.data[1] &&
         (!forcedOnly_ || (rect.flags & AV_SUBTITLE_FLAG_FORCED));
}

const BitmapCue* BitmapCues::At(int64_t us) {
  // Cues are decoded only forward, so an earlier time decodes again from the first packet.
  if (us < lastUs_ && !Restart()) return nullptr;
  lastUs_ = us;
  if (!primed_) {
    upcomingValid_ = DecodeNext(upcoming_);
    primed_ = true;
  }
  while (upcomingValid_ && upcoming_.startUs <= us) {
    current_ = std::move(upcoming_);
    upcoming_ = {};
    upcomingValid_ = DecodeNext(upcoming_);
  }
  if (!current_.subtitle) return nullptr;
  // A cue ends at its own end or where the next begins: current at 10 s with no end and upcoming
  // at 14 s is shown until 14 s.
  const int64_t endUs = std::min(current_.endUs, upcomingValid_ ? upcoming_.startUs : INT64_MAX);
  if (us < current_.startUs || us >= endUs) return nullptr;
  const AVSubtitle& s = *current_.subtitle;
  // A cue with no picture to show, such as an empty one that clears the screen, gives null.
  const bool shows =
      std::any_of(s.rects, s.rects + s.num_rects, [this](const AVSubtitleRect* r) { return Shown(*r); });
  return shows ? &current_ : nullptr;
}

}  // namespace ff
