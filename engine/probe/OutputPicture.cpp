/*
 * Renders one frame of what a conversion would output at a given time. It builds a conversion's
 * setup: the input plan, the decoders, an output context that is never written, and the video
 * filter stage. It then seeks near the time and decodes until the first frame at or past it.
 * FrameFilter shifts each frame by the conversion window's shift and feeds the filter graph; the
 * first filtered frame becomes the picture. A time past the last frame shows the last decoded
 * frame instead.
 */
#include "engine/probe/OutputPicture.h"

#include "engine/common/FFmpegLog.h"
#include "engine/common/TimeBase.h"
#include "engine/convert/ConversionSetup.h"
#include "engine/convert/EncodeStage.h"
#include "engine/convert/streams/ClipSeek.h"
#include "engine/probe/ProbePicture.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <algorithm>

namespace {

class FrameFilter {
 public:
  FrameFilter(ff::EncodeStage& stage, const AVStream* stream, int64_t shiftUs)
      : stage_(stage), stream_(stream), shiftUs_(shiftUs) {}

  // Sends one decoded frame (nullptr: the end) and takes the first filtered frame, if any yet.
  bool Push(AVFrame* frame, AVFrame* filtered, bool& got, std::string& error) {
    int err;
    if (frame) {
      int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
      // Times are moved by the window's shift before filtering: a shift of 2,000,000 µs in a
      // 1/1000 time base takes 2000 off each pts.
      frame->pts = ts - av_rescale_q(shiftUs_, kMicroseconds, stream_->time_base);
      if (!ff::SendToFilters(stage_, frame, error)) return false;
      err = 0;
    } else {
      // A null frame marks the end of input so the graph releases what it holds back.
      err = av_buffersrc_add_frame(stage_.filters.source, nullptr);
    }
    // An end-of-file answer from the source is not treated as a failure.
    if (err < 0 && err != AVERROR_EOF) {
      error = "Filtering failed: " + ff::ErrorText(err);
      return false;
    }
    err = av_buffersink_get_frame(stage_.filters.sink, filtered);
    // EAGAIN means the graph wants more input: no frame yet and no error.
    got = err >= 0;
    if (err < 0 && err != AVERROR(EAGAIN) && err != AVERROR_EOF) {
      error = "Filtering failed: " + ff::ErrorText(err);
      return false;
    }
    return true;
  }

 private:
  ff::EncodeStage& stage_;
  const AVStream* stream_;
  int64_t shiftUs_;
};

}  // namespace

bool ReadOutputPicture(const TInputOptions& input, const TOutputOptions& output, int64_t timeUs,
                       TFramePicture& picture, std::string& error) {
  // Cleared first, so any failure returns an empty picture.
  picture = TFramePicture{};
  const ff::LogSink* quiet = &ff::QuietLogSink();
  // FFmpeg's log on this thread goes to the quiet sink while the picture is made.
  ff::ScopedLogSink threadSink(quiet);
  const ff::Note note = [](const std::string&) {};
  ff::ConversionSetup setup(input, output);
  ff::InputRequest request;
  request.sink = quiet;
  if (!ff::OpenAndPlan(setup, request, note, error)) return false;
  if (!setup.plan.video) {
    error = "The output has no video";
    return false;
  }
  if (!ff::OpenConvertedDecoders(setup, true, false, 0, quiet, error)) return false;
  // The video stage wants a container to add its stream to; nothing is ever written to it.
  if (!ff::MakeOutputContext(setup, nullptr, quiet, error)) return false;
  ff::EncodeStage stage;
  if (!ff::SetUpVideoStage(ff::StageContextOf(setup, 1, note, quiet), stage, error)) return false;

  ff::InputSource& source = setup.source;
  const AVStream* stream = source.VideoStream();
  AVCodecContext* decoder = source.videoDecoder.get();
  // Counts from the source's start, and a negative time means the start: a start of 1,400,000 µs
  // and a time of 500,000 give 1,900,000.
  const int64_t targetUs = source.StartUs() + std::max<int64_t>(0, timeUs);
  if (ff::SeekBeforeKeyFrame(source, targetUs) < 0)
    avformat_seek_file(source.format.get(), -1, INT64_MIN, source.StartUs(), source.StartUs(), 0);

  FrameFilter filter(stage, stream, setup.window.shiftUs);
  ff::Packet packet = ff::MakePacket();
  ff::Frame decoded = ff::MakeFrame();
  ff::Frame last = ff::MakeFrame();  // the latest frame before the target: the answer at the end
  ff::Frame filtered = ff::MakeFrame();
  bool fed = false, got = false, draining = false;
  while (!got) {
    // Once draining, no packet is read and the decoder is sent the end.
    int err = draining ? AVERROR_EOF : av_read_frame(source.format.get(), packet.get());
    if (err >= 0 && packet->stream_index != stream->index) {
      av_packet_unref(packet.get());
      continue;
    }
    // Any read error, the end of file included, starts draining.
    if (err < 0) draining = true;
    err = avcodec_send_packet(decoder, draining ? nullptr : packet.get());
    av_packet_unref(packet.get());
    // End-of-file and damaged data from the decoder are passed over; other errors fail.
    if (err < 0 && err != AVERROR_EOF && err != AVERROR_INVALIDDATA) {
      error = "Cannot decode the source: " + ff::ErrorText(err);
      return false;
    }
    for (;;) {
      err = avcodec_receive_frame(decoder, decoded.get());
      if (err == AVERROR(EAGAIN)) break;
      if (err == AVERROR_EOF) {
        // The end: a time past the last frame shows the last frame.
        if (!fed && last->width > 0) {
          fed = true;
          if (!filter.Push(last.get(), filtered.get(), got, error)) return false;
        }
        // Flushing the graph releases a frame it may still hold.
        if (!got && fed && !filter.Push(nullptr, filtered.get(), got, error)) return false;
        if (!got) {
          error = "No frame of the source could be decoded";
          return false;
        }
        break;
      }
      if (err < 0) break;  // a damaged frame: go on with the next
      const int64_t ts =
          decoded->best_effort_timestamp != AV_NOPTS_VALUE ? decoded->best_effort_timestamp : decoded->pts;
      // Frames before the target are kept in `last`, each replacing the one before; a frame
      // without a timestamp counts as at or past the target.
      if (!fed && ts != AV_NOPTS_VALUE && av_rescale_q(ts, stream->time_base, kMicroseconds) < targetUs) {
        av_frame_unref(last.get());
        av_frame_move_ref(last.get(), decoded.get());
        continue;
      }
      fed = true;
      const bool ok = filter.Push(decoded.get(), filtered.get(), got, error);
      av_frame_unref(decoded.get());
      if (!ok) return false;
      // A filtered frame ends both loops.
      if (got) break;
    }
    // Draining that yields no filtered frame means nothing could be shown.
    if (draining && !got) {
      error = "No frame of the source could be decoded";
      return false;
    }
  }
  const int64_t filteredUs =
      filtered->pts == AV_NOPTS_VALUE
          ? 0
          : av_rescale_q(filtered->pts, av_buffersink_get_time_base(stage.filters.sink), kMicroseconds);
  FramePictureConverter converter;
  if (!converter.Convert(*filtered, 0, picture)) {
    error = "The filtered picture cannot be shown";
    return false;
  }
  // The time is that of the filtered frame, after the window's shift.
  picture.PtsUs = filteredUs;
  return true;
}
