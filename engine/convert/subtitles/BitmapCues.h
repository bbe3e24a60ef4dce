#pragma once
// The cues of one bitmap subtitle track (PGS, VobSub, DVB), kept as their packets and decoded in
// order as the picture's time moves on: a film's worth of decoded bitmaps would take hundreds of
// megabytes. Reads the whole track at opening, from a reading of the source of its own, since its
// cues may lie anywhere in the file. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/FFmpegPtr.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ff {

struct SubtitleFree {
  void operator()(AVSubtitle* s) const {
    avsubtitle_free(s);
    delete s;
  }
};

struct BitmapCue {
  int64_t startUs = 0, endUs = INT64_MAX;  // source time; the next cue ends it too
  std::unique_ptr<AVSubtitle, SubtitleFree> subtitle;
  uint64_t serial = 0;  // a new number for every cue decoded
};

class BitmapCues {
 public:
  // forcedOnly: only the pictures marked forced are shown.
  bool Open(const AVFormatContext& source, int streamIndex, bool forcedOnly, std::string& error);

  // The cue shown at source time `us` (null: none). Times that go back start the reading again.
  const BitmapCue* At(int64_t us);
  // Whether a picture of a cue is shown.
  bool Shown(const AVSubtitleRect& rect) const;
  // The plane the pictures are placed on; 0 while unknown.
  int PlaneWidth() const { return decoder_ ? decoder_->width : 0; }
  int PlaneHeight() const { return decoder_ ? decoder_->height : 0; }

 private:
  bool Restart();
  bool DecodeNext(BitmapCue& cue);

  bool forcedOnly_ = false;
  std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)> params_{nullptr, nullptr};
  AVRational timeBase_{1, 1};
  std::vector<Packet> packets_;
  CodecContext decoder_;
  size_t next_ = 0;
  BitmapCue current_, upcoming_;
  bool primed_ = false, upcomingValid_ = false;
  int64_t lastUs_ = INT64_MIN;
  uint64_t serial_ = 0;
};

}  // namespace ff
