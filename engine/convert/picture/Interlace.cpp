#include "engine/convert/picture/Interlace.h"

#include "engine/common/FilterPipe.h"
#include "engine/convert/streams/ClipSeek.h"
#include "engine/convert/streams/InputSource.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/dict.h>
}

#include <cstdlib>

namespace ff {

namespace {

// How much of the source the check looks at: enough frames with motion for idet's history to
// settle, few enough that a progressive source pays little for being looked at.
constexpr int kMostFrames = 48;
constexpr int64_t kMostSpanUs = 3000000;
// Frames that all carry the field flags settle the question without the comb check's verdict.
constexpr int kFlaggedFramesEnough = 8;
// A progressive picture with motion settles it as well: telecined film would have combed two of
// every five of these frames, interlaced video each of them.
constexpr int kProgressiveFramesEnough = 8;

int MetadataCount(const AVFrame& frame, const char* key) {
  const AVDictionaryEntry* entry = av_dict_get(frame.metadata, key, nullptr, 0);
  return entry ? static_cast<int>(std::strtod(entry->value, nullptr)) : 0;
}

// The comb check: FFmpeg's idet over the decoded frames, its counts read from the frames it gives.
class CombCheck {
 public:
  bool Push(AVFrame* frame) {
    if (!ready_) {
      const std::string args = "video_size=" + std::to_string(frame->width) + "x" +
                               std::to_string(frame->height) + ":pix_fmt=" + std::to_string(frame->format) +
                               ":time_base=1/25:pixel_aspect=1/1";
      std::string error;
      if (!BuildFilterPipe(AVMEDIA_TYPE_VIDEO, args, "idet", &QuietLogSink(), pipe_, error)) return false;
      ready_ = true;
      width_ = frame->width;
      height_ = frame->height;
      format_ = frame->format;
    }
    if (frame && (frame->width != width_ || frame->height != height_ || frame->format != format_))
      return false;
    if (frame) frame->pts = next_++;
    if (av_buffersrc_add_frame(pipe_.source, frame) < 0) return false;
    while (av_buffersink_get_frame(pipe_.sink, out_.get()) >= 0) {
      tff_ = MetadataCount(*out_, "lavfi.idet.multiple.tff");
      bff_ = MetadataCount(*out_, "lavfi.idet.multiple.bff");
      progressive_ = MetadataCount(*out_, "lavfi.idet.multiple.progressive");
      av_frame_unref(out_.get());
    }
    return true;
  }
  void Finish() {
    if (ready_) Push(nullptr);
  }
  int Tff() const { return tff_; }
  int Bff() const { return bff_; }
  int Progressive() const { return progressive_; }

 private:
  FilterPipe pipe_;
  Frame out_ = MakeFrame();
  bool ready_ = false;
  int width_ = 0, height_ = 0, format_ = -1;
  int64_t next_ = 0;
  int tff_ = 0, bff_ = 0, progressive_ = 0;
};

struct FrameTally {
  int frames = 0;
  int flagged = 0;     // interlaced_frame set
  int flaggedTop = 0;  // of those, top field first
  int64_t firstUs = AV_NOPTS_VALUE;
  int64_t lastUs = AV_NOPTS_VALUE;

  bool Enough(const CombCheck& comb) const {
    if (frames >= kMostFrames) return true;
    if (firstUs != AV_NOPTS_VALUE && lastUs - firstUs >= kMostSpanUs) return true;
    if (frames >= kFlaggedFramesEnough && flagged == frames) return true;
    return flagged == 0 && comb.Progressive() >= kProgressiveFramesEnough && comb.Tff() + comb.Bff() == 0;
  }
};

// The display order of the fields that the stream's parameters name; Progressive when they name none.
FieldOrder StatedOrder(AVFieldOrder order) {
  switch (order) {
    case AV_FIELD_TT:
    case AV_FIELD_BT:
      return FieldOrder::TopFirst;
    case AV_FIELD_BB:
    case AV_FIELD_TB:
      return FieldOrder::BottomFirst;
    default:
      return FieldOrder::Progressive;
  }
}

// stated: the order the stream's parameters name. The frames' own top-field-first flag is read
// only where they name none: H.264 without picture timing flags MBAFF frames bottom first whatever
// their order.
InterlaceFinding Judge(const FrameTally& tally, const CombCheck& comb, FieldOrder stated) {
  InterlaceFinding found;
  found.checked = tally.frames > 0;
  found.frames = tally.frames;
  found.combed = comb.Tff() + comb.Bff();
  found.progressive = comb.Progressive();
  if (tally.frames > 0 && tally.flagged * 2 >= tally.frames) {
    found.flagged = true;
    found.order = stated != FieldOrder::Progressive       ? stated
                  : tally.flaggedTop * 2 >= tally.flagged ? FieldOrder::TopFirst
                                                          : FieldOrder::BottomFirst;
    return found;
  }
  // Telecined film combs two frames of five: deinterlaced too, rather than left combed.
  if (found.combed >= 4 && found.combed * 2 >= found.progressive)
    found.order = comb.Tff() >= comb.Bff() ? FieldOrder::TopFirst : FieldOrder::BottomFirst;
  return found;
}

const char* OrderText(FieldOrder order) {
  return order == FieldOrder::TopFirst ? "top field first" : "bottom field first";
}

}  // namespace

std::string InterlaceFinding::Text() const {
  if (!Interlaced())
    return "progressive (" + std::to_string(combed) + " of " + std::to_string(frames) + " frames combed)";
  return std::string("interlaced, ") + OrderText(order) +
         (flagged ? " (its frames say so)"
                  : " (its frames say progressive, but " + std::to_string(combed) + " of " +
                        std::to_string(frames) + " are combed)");
}

InterlaceFinding FindInterlace(InputSource& source, const std::vector<OptionLine>& inputLines,
                               std::optional<int64_t> clipStartUs) {
  AVStream* stream = source.VideoStream();
  if (!stream || !source.readAhead.empty()) return {};
  const LogSink* quiet = &QuietLogSink();
  std::vector<OptionLine> lines = inputLines;
  std::vector<ScopedLogOwner> logOwners;  // outlive the decoder
  CodecContext decoderContext;
  std::string error;
  // One thread: a frame-threaded decoder would first fill its threads, for a look at a few frames.
  if (!OpenStreamDecoder(stream, lines, 'v', 1, quiet, logOwners, decoderContext, error)) return {};
  // From the clip's start, which the conversion seeks to again; otherwise what is read here is
  // what the conversion reads first, and it takes it from the read-ahead.
  if (clipStartUs) SeekBeforeKeyFrame(source, *clipStartUs);
  const bool keep = !clipStartUs;

  AVCodecContext* decoder = decoderContext.get();
  CombCheck comb;
  FrameTally tally;
  Packet packet = MakePacket();
  Frame frame = MakeFrame();
  bool draining = false, done = false;
  while (!done) {
    if (!draining) {
      const int err = av_read_frame(source.format.get(), packet.get());
      if (keep && err >= 0) {
        Packet kept = MakePacket();
        if (!kept || av_packet_ref(kept.get(), packet.get()) < 0) {
          source.readAhead.clear();  // the conversion cannot read on from here: it starts over
          SeekBeforeKeyFrame(source, source.StartUs());
          return {};
        }
        source.readAhead.push_back(std::move(kept));
      }
      if (keep && err < 0) source.readAheadEnd = err;
      if (err >= 0 && packet->stream_index != stream->index) {
        av_packet_unref(packet.get());
        continue;
      }
      draining = err < 0;
    }
    const int sent = avcodec_send_packet(decoder, draining ? nullptr : packet.get());
    av_packet_unref(packet.get());
    if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) break;
    for (;;) {
      const int err = avcodec_receive_frame(decoder, frame.get());
      if (err == AVERROR_EOF) done = true;
      if (err < 0) break;
      int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
      if (ts != AV_NOPTS_VALUE) {
        ts = av_rescale_q(ts, stream->time_base, AVRational{1, 1000000});
        // Frames before the clip's start, decoded from the key frame before it, are not the clip.
        if (clipStartUs && ts < *clipStartUs) {
          av_frame_unref(frame.get());
          continue;
        }
        if (tally.firstUs == AV_NOPTS_VALUE) tally.firstUs = ts;
        tally.lastUs = ts;
      }
      ++tally.frames;
      if (frame->interlaced_frame) {
        ++tally.flagged;
        if (frame->top_field_first) ++tally.flaggedTop;
      }
      const bool taken = comb.Push(frame.get());
      av_frame_unref(frame.get());
      if (!taken || tally.Enough(comb)) {
        done = true;
        break;
      }
    }
    if (draining && !done) break;
  }
  comb.Finish();
  return Judge(tally, comb, StatedOrder(stream->codecpar->field_order));
}

InterlacePlan PlanInterlace(const InterlaceFinding& found, DeinterlaceChoice choice, bool keepsFields) {
  InterlacePlan plan;
  if (choice == DeinterlaceChoice::Never) return plan;
  plan.order = found.order;
  plan.flagged = found.flagged;
  if (choice == DeinterlaceChoice::Always) {
    // A source found progressive is still taken as fields, the usual top field first.
    if (!found.Interlaced()) plan.order = FieldOrder::TopFirst;
    plan.flagged = false;
    plan.action = FieldAction::Deinterlace;
    return plan;
  }
  if (!found.Interlaced()) return plan;
  plan.action = keepsFields ? FieldAction::KeepFields : FieldAction::Deinterlace;
  return plan;
}

std::string DeinterlaceFilter(const InterlacePlan& plan) {
  if (plan.action != FieldAction::Deinterlace) return {};
  // One frame per frame, so that the frame rate stays the one the user set. Frames that carry the
  // flags say themselves whether they are interlaced (a broadcast mixes progressive stretches in);
  // frames that claim to be progressive are all combed.
  return std::string("bwdif=mode=send_frame:parity=") +
         (plan.order == FieldOrder::BottomFirst ? "bff" : "tff") +
         (plan.flagged ? ":deint=interlaced" : ":deint=all");
}

std::string FieldFlagFilter(const InterlacePlan& plan) {
  if (plan.action != FieldAction::KeepFields) return {};
  return plan.order == FieldOrder::BottomFirst ? "setfield=bff" : "setfield=tff";
}

void EncodeFields(const InterlacePlan& plan, AVCodecContext& encoder) {
  if (plan.action != FieldAction::KeepFields) return;
  encoder.flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
  encoder.field_order = plan.order == FieldOrder::BottomFirst ? AV_FIELD_BB : AV_FIELD_TT;
}

std::string InterlaceNote(const InterlaceFinding& found, const InterlacePlan& plan) {
  switch (plan.action) {
    case FieldAction::Deinterlace:
      return "The source is " + found.Text() + ": deinterlaced" +
             (found.Interlaced() ? std::string()
                                 : std::string(" as ") + OrderText(plan.order) + ", as asked");
    case FieldAction::KeepFields:
      return "The source is " + found.Text() + ": kept interlaced, " + OrderText(plan.order);
    case FieldAction::None:
      break;
  }
  return {};
}

}  // namespace ff
