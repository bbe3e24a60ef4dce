#include "engine/probe/ProbeFrameReader.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <span>

#include "engine/common/TimeBase.h"

namespace {

// When the demuxer lands after the wanted time, seek again this far before it, then from the start.
constexpr int64_t kRetryStepsUs[] = {1000000, 5000000};
// Without an index, decoding on is cheaper than a seek for short steps forward.
constexpr int64_t kDecodeOnWithoutIndexUs = 500000;
// Frames this close to the stream's end may be the last frame, which a seek past the end shows.
constexpr int64_t kEndGuardUs = 500000;

}  // namespace

bool ProbeFrameReader::Open(AVFormatContext* context, int streamIndex, int64_t originUs, std::string& error) {
  context_ = context;
  stream_ = context->streams[streamIndex];
  originUs_ = originUs;
  rotationDegrees_ = DisplayRotationDegrees(stream_);
  converter_.SetSourceGrade(ff::StreamHdrMetadata(*stream_));
  const AVRational rate = stream_->avg_frame_rate.num > 0 ? stream_->avg_frame_rate : stream_->r_frame_rate;
  if (rate.num > 0 && rate.den > 0)
    frameIntervalUs_ = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), kMicroseconds));

  const AVCodec* codec = avcodec_find_decoder(stream_->codecpar->codec_id);
  if (!codec) {
    error = std::string("No decoder for the video codec ") + avcodec_get_name(stream_->codecpar->codec_id);
    return false;
  }
  decoder_.reset(avcodec_alloc_context3(codec));
  if (!decoder_ || !packet_ || !frame_ || !latest_) {
    error = "Out of memory";
    return false;
  }
  int err = avcodec_parameters_to_context(decoder_.get(), stream_->codecpar);
  if (err >= 0) {
    decoder_->pkt_timebase = stream_->time_base;
    decoder_->thread_count = 0;  // FFmpeg's choice: decoding a long GOP is the slow part of a seek
    err = avcodec_open2(decoder_.get(), codec, nullptr);
  }
  if (err < 0) {
    error = std::string("Cannot open the ") + codec->name + " decoder: " + ff::ErrorText(err);
    decoder_.reset();
    return false;
  }
  for (AVStream* stream : std::span(context_->streams, context_->nb_streams))
    if (stream != stream_) stream->discard = AVDISCARD_ALL;
  if (stream_->duration > 0) {
    const int64_t startTs = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
    streamEndUs_ = av_rescale_q(startTs + stream_->duration, stream_->time_base, kMicroseconds) - originUs_;
  }
  return true;
}

void ProbeFrameReader::ResetDecoding() {
  avcodec_flush_buffers(decoder_.get());
  av_frame_unref(latest_.get());
  latestUs_ = AV_NOPTS_VALUE;
  decodedUs_ = AV_NOPTS_VALUE;
  lastPacketDts_ = AV_NOPTS_VALUE;
  inputEnded_ = false;
  justPositioned_ = true;
}

bool ProbeFrameReader::rewind(std::string& error) {
  const AVInputFormat& format = *context_->iformat;
  const bool canSeekBytes = !(format.flags & AVFMT_NO_BYTE_SEEK);
  int err = -1;
  // Streams with timestamp jumps (MPEG-TS) flag more packets as key frames than are: a timestamp
  // seek to the start can land a few frames in. The first byte is the start for certain.
  if (canSeekBytes && (format.flags & AVFMT_TS_DISCONT))
    err = avformat_seek_file(context_, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE);
  const int64_t startTs = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
  if (err < 0) err = avformat_seek_file(context_, stream_->index, INT64_MIN, startTs, startTs, 0);
  if (err < 0) err = avformat_seek_file(context_, stream_->index, INT64_MIN, startTs, INT64_MAX, 0);
  if (err < 0) err = av_seek_frame(context_, stream_->index, startTs, AVSEEK_FLAG_BACKWARD);
  if (err < 0 && canSeekBytes) err = avformat_seek_file(context_, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE);
  if (err < 0) {
    error = "Cannot go back to the start of the source: " + ff::ErrorText(err);
    return false;
  }
  ResetDecoding();
  seekedToStart_ = true;
  return true;
}

bool ProbeFrameReader::DemuxerSeek(int64_t timeUs, std::string& error) {
  if (timeUs <= 0) return rewind(error);
  const int64_t ts = av_rescale_q(originUs_ + timeUs, kMicroseconds, stream_->time_base);
  int err = avformat_seek_file(context_, stream_->index, INT64_MIN, ts, ts, 0);
  if (err < 0) err = av_seek_frame(context_, stream_->index, ts, AVSEEK_FLAG_BACKWARD);
  if (err < 0) return rewind(error);
  ResetDecoding();
  seekedToStart_ = false;
  return true;
}

bool ProbeFrameReader::NearEnoughToDecodeOn(int64_t timeUs) const {
  if (decodedUs_ == AV_NOPTS_VALUE || timeUs <= decodedUs_) return false;
  if (inputEnded_) return true;  // everything left is already in the decoder
  if (lastPacketDts_ == AV_NOPTS_VALUE) return false;
  const int64_t ts = av_rescale_q(originUs_ + timeUs, kMicroseconds, stream_->time_base);
  if (const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(stream_, ts, AVSEEK_FLAG_BACKWARD))
    return key->timestamp <= lastPacketDts_;  // a seek would restart from a key frame already passed
  return timeUs - decodedUs_ <= kDecodeOnWithoutIndexUs;
}

bool ProbeFrameReader::Seek(int64_t timeUs, std::string& error) {
  seekTargetUs_ = std::max<int64_t>(timeUs, 0);
  seekPending_ = true;
  if (NearEnoughToDecodeOn(seekTargetUs_)) return true;
  return DemuxerSeek(seekTargetUs_, error);
}

ProbeFrameReader::Received ProbeFrameReader::ReceiveFrame(std::string& error) {
  while (true) {
    int err = avcodec_receive_frame(decoder_.get(), frame_.get());
    if (err == 0) {
      const int64_t pts = frame_->best_effort_timestamp;
      if (pts != AV_NOPTS_VALUE)
        frameUs_ = av_rescale_q(pts, stream_->time_base, kMicroseconds) - originUs_;
      else
        frameUs_ = decodedUs_ == AV_NOPTS_VALUE ? 0 : decodedUs_ + frameIntervalUs_;
      decodedUs_ = frameUs_;
      return Received::Frame;
    }
    if (err == AVERROR_EOF) return Received::End;
    if (err != AVERROR(EAGAIN)) {
      error = "Cannot decode the video: " + ff::ErrorText(err);
      return Received::Failed;
    }
    if (inputEnded_) return Received::End;

    err = av_read_frame(context_, packet_.get());
    if (err < 0) {
      // The end, or a read error that ends the source early: what was read still shows.
      inputEnded_ = true;
      avcodec_send_packet(decoder_.get(), nullptr);
      continue;
    }
    if (packet_->stream_index != stream_->index) {
      av_packet_unref(packet_.get());
      continue;
    }
    if (packet_->dts != AV_NOPTS_VALUE) lastPacketDts_ = packet_->dts;
    // Frames that nothing refers to and that come before the wanted one need not be decoded.
    const bool skippable =
        packet_->pts != AV_NOPTS_VALUE &&
        av_rescale_q(packet_->pts, stream_->time_base, kMicroseconds) - originUs_ < skipBeforeUs_;
    decoder_->skip_frame = skippable ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    err = avcodec_send_packet(decoder_.get(), packet_.get());
    av_packet_unref(packet_.get());
    // A damaged packet is skipped, as players do; the next key frame repairs the picture.
    if (err < 0 && err != AVERROR_INVALIDDATA) {
      error = "Cannot decode the video: " + ff::ErrorText(err);
      return Received::Failed;
    }
  }
}

bool ProbeFrameReader::deliver(AVFrame& frame, int64_t frameUs, TFramePicture& picture, std::string& error) {
  if (!converter_.Convert(frame, rotationDegrees_, picture)) {
    error = "Cannot convert the decoded picture to RGB";
    return false;
  }
  picture.PtsUs = frameUs;
  return true;
}

ProbeFrameReader::Outcome ProbeFrameReader::DecodeTowards(int64_t targetUs, bool acceptLate,
                                                          TFramePicture& picture, std::string& error) {
  while (true) {
    const Received received = ReceiveFrame(error);
    if (received == Received::Failed) return Outcome::Failed;
    if (received == Received::End) {
      if (!latest_->buf[0]) {
        if (!acceptLate) return Outcome::LandedLate;
        error = "No picture could be decoded at this position";
        return Outcome::Failed;
      }
      return deliver(*latest_, latestUs_, picture, error) ? Outcome::Found : Outcome::Failed;
    }
    const bool firstAfterSeek = justPositioned_;
    justPositioned_ = false;
    if (frameUs_ > targetUs && firstAfterSeek && !acceptLate) return Outcome::LandedLate;
    const bool found = frameUs_ >= targetUs;
    if (found && !deliver(*frame_, frameUs_, picture, error)) return Outcome::Failed;
    av_frame_unref(latest_.get());
    av_frame_move_ref(latest_.get(), frame_.get());
    latestUs_ = frameUs_;
    if (found) return Outcome::Found;
  }
}

bool ProbeFrameReader::Read(TFramePicture& picture, std::string& error) {
  // The pixel buffer keeps its capacity: the next picture of the same size reuses it.
  picture.Width = picture.Height = 0;
  picture.PtsUs = 0;
  if (!decoder_) {
    picture.Pixels.clear();
    error = "No video stream is open";
    return false;
  }
  int64_t targetUs = INT64_MIN;
  if (seekPending_) {
    targetUs = seekTargetUs_;
  } else if (latestUs_ != AV_NOPTS_VALUE) {
    targetUs = latestUs_ + 1;
  }
  seekPending_ = false;
  skipBeforeUs_ = streamEndUs_ == AV_NOPTS_VALUE ? INT64_MIN : std::min(targetUs, streamEndUs_ - kEndGuardUs);

  size_t retries = 0;
  while (true) {
    const bool acceptLate = seekedToStart_ || !justPositioned_ || targetUs == INT64_MIN;
    const Outcome outcome = DecodeTowards(targetUs, acceptLate, picture, error);
    if (outcome == Outcome::Found) return true;
    if (outcome == Outcome::Failed) {
      picture.Pixels.clear();
      picture.Width = picture.Height = 0;
      return false;
    }
    // The demuxer put us after the wanted frame: start further back.
    const int64_t backUs = retries < std::size(kRetryStepsUs) ? targetUs - kRetryStepsUs[retries] : 0;
    ++retries;
    if (!DemuxerSeek(backUs, error)) {
      picture.Pixels.clear();
      return false;
    }
  }
}
