#pragma once
// Mends the time stamp jumps of sources whose containers allow them (MPEG-TS, MPEG-PS): recordings
// put end to end restart their time stamps, broadcast captures jump ahead. As the ffmpeg tool
// does, a packet that lands more than 10 s away from where its stream was due, or goes back
// before the stream's last packet, moves the whole source's timeline so that it follows on where
// its stream was due. Other containers' time stamps are taken as they are.
//
// One thread at a time.

#include <cstdint>
#include <vector>

#include "engine/common/FFmpegPtr.h"

namespace ff {

class TimestampJumps {
 public:
  // Off when the time stamps are to be kept as the source has them.
  void Start(const AVFormatContext& format, bool keepTimestamps);

  // Checks a packet of a converted stream for a jump, then moves it by the offset found so far.
  // Returns true when this packet found a jump.
  bool Mend(AVPacket& packet, const AVStream& stream);

  // Added to every time stamp read so far (microseconds): negative after jumps ahead.
  int64_t OffsetUs() const { return offsetUs_; }

 private:
  struct Due {
    int64_t nextUs = AV_NOPTS_VALUE;  // where the stream's next packet is expected, offset applied
    int64_t lastUs = AV_NOPTS_VALUE;  // the stream's last packet, offset applied
  };

  bool enabled_ = false;
  int64_t offsetUs_ = 0;
  std::vector<Due> due_;  // by stream index
};

}  // namespace ff
