#pragma once
// How far a conversion may run before it is taken to run away: a damaged time stamp, or a stream
// that keeps counting after its source ended, must not turn a small file into hours of copied
// pictures. Frames that start later than twice what the source holds, and half a minute more, are
// damage: the task fails there.

#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

namespace ff {

// What the source holds, in microseconds: its stated duration, or where none is stated its size at
// its bit rate (the streams' own, else the container's); the larger when both are known. 0 when
// neither is.
int64_t SourceHoldsUs(const AVFormatContext& format, int64_t fileBytes);

// What the source's bytes hold at its bit rate alone, in microseconds; 0 when the rate is unknown.
// A stated duration can count a gap that damage made; this cannot.
int64_t SourceHoldsAtRateUs(const AVFormatContext& format, int64_t fileBytes);

// The latest source time (microseconds) at which a converted frame may start; INT64_MAX when the
// source's length is unknown.
int64_t RunawayEndUs(const AVFormatContext& format, int64_t fileBytes);

}  // namespace ff
