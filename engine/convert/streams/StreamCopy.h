#pragma once
// Streams that go into the output packet for packet instead of being decoded and encoded again,
// when the record asks for it (CopyCompatible) and nothing it says would change them.
//
// A source stream is compatible when all of these hold:
// - the output has no disc target;
// - the record's codec for the stream is automatic or names an encoder of the source's codec (or,
//   for video, the catalogue's format of that muxer and encoder also takes the source's codec:
//   AV1 into WebM);
// - the output container takes the source's codec, and H.264 or HEVC only goes into the MP4
//   family (MP4, MOV, 3GP, PSP, iPod) or Matroska, which store either form of it;
// - the record has no option lines beyond "vn" and "an";
// - video: no frame size other than the source's, no frame rate, aspect ratio, crop, pad, filter
//   (effects, rotation, scaling, watermark), bit rate or rate limit, and no tag other than one the
//   muxer knows for the source's codec (hvc1 for HEVC in MP4); a clip's in point lies
//   on a key frame of the source's video;
// - audio: no volume, bit rate, sample rate or channel count other than the source's.
//
// One thread at a time; the output stream belongs to the output context.

#include <cstdint>
#include <string>

#include "engine/api/Options.h"
#include "engine/convert/output/EncoderChoice.h"
#include "engine/convert/streams/InputSource.h"
#include "engine/convert/streams/StreamPlan.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace ff {

// Why `stream` cannot be copied into the planned output, the clip's in point aside; empty when it
// can.
std::string CopyBlocker(const TOutputOptions& output, const StreamPlan& plan, const AVStream& stream);

struct CopyChoice {
  bool video = false;
  bool audio = false;
};

// Chooses per planned stream, and logs through `note` which streams are copied and, for a stream
// that the record asked to copy but cannot be, why it is converted. clipStartUs: the clip's in
// point in source time, 0 or less for none; checking it reads the source, which must be sought
// again afterwards. burnsSubtitles: a subtitle track is burned into the picture, which the video's
// copy would leave out.
CopyChoice ChooseStreamCopy(const TOutputOptions& output, const StreamPlan& plan, const InputSource& source,
                            int64_t clipStartUs, bool burnsSubtitles, const Note& note);

// The part of the source that goes into the output, source time in microseconds.
struct CopyWindow {
  int64_t startUs = INT64_MIN;  // INT64_MIN: from the source's beginning
  int64_t endUs = INT64_MAX;
  int64_t shiftUs = 0;  // subtracted from every time stamp
};

class StreamCopy {
 public:
  // Adds the output stream with the source stream's codec parameters, labelled with `tag` where
  // the muxer knows it for the codec (empty: the source's or the muxer's own). False with `error`.
  bool SetUp(AVStream* source, AVFormatContext* output, const std::string& tag, std::string& error);
  // Writes the packet when it belongs to the window (video from the first key frame at or after
  // the in point until the first packet decoded, or key frame shown, at or after the out point;
  // audio every packet that overlaps the window). Takes the packet's data; false with `error` when writing
  // fails.
  bool Write(AVPacket* packet, const CopyWindow& window, AVFormatContext* output, std::string& error);

  AVStream* Source() const { return source_; }
  AVStream* Output() const { return stream_; }
  bool Done() const { return done_; }
  // End of the latest packet read from the source stream, source time; INT64_MIN before any.
  int64_t LastSourceUs() const { return lastSourceUs_; }
  // End of the latest packet written, output time.
  int64_t WrittenUs() const { return writtenUs_; }

 private:
  AVStream* source_ = nullptr;
  AVStream* stream_ = nullptr;
  bool started_ = false;
  bool done_ = false;
  int64_t lastSourceUs_ = INT64_MIN;
  int64_t writtenUs_ = 0;
};

}  // namespace ff
