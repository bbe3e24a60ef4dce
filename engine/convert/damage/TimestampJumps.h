#pragma once
// Mends the time stamp jumps of a source's packets. In containers whose time stamps may restart or
// jump (MPEG-TS, MPEG-PS: recordings put end to end, broadcast captures), as the ffmpeg tool does,
// a packet that lands more than 10 s away from where its stream was due, or goes back before the
// stream's last packet, moves the whole source's timeline so that it follows on where its stream
// was due. In every other container only a jump that the file cannot hold is damage and mended
// so: farther than twice what the whole file holds (its size at the rate read so far once an
// eighth of it is read, its stated duration before that), and at least 10 s.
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

  // The container allows jumps: a jump found is a join rather than damage.
  bool Discontinuous() const { return discontinuous_; }

  // Added to every time stamp read so far (microseconds): negative after jumps ahead.
  int64_t OffsetUs() const { return offsetUs_; }

 private:
  struct Due {
    int64_t nextUs = AV_NOPTS_VALUE;  // where the stream's next packet is expected, offset applied
    int64_t lastUs = AV_NOPTS_VALUE;  // the stream's last packet, offset applied
  };

  int64_t LimitUs(const AVPacket& packet) const;

  bool enabled_ = false;
  bool discontinuous_ = false;  // the container allows jumps
  int64_t fileBytes_ = 0;
  int64_t statedUs_ = 0;
  int64_t firstUs_ = AV_NOPTS_VALUE;     // the first time stamp read, offset applied
  int64_t furthestUs_ = AV_NOPTS_VALUE;  // the furthest any stream was due, offset applied
  int64_t offsetUs_ = 0;
  std::vector<Due> due_;  // by stream index
};

}  // namespace ff
