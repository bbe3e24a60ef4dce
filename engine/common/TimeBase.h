#pragma once
// The time base of the engine's own times: the probe's, the clip window's and the shifts applied to
// timestamps are all in microseconds. FFmpeg's AV_TIME_BASE_Q is a C compound literal, which C++
// cannot use.

extern "C" {
#include <libavutil/rational.h>
}

inline constexpr AVRational kMicroseconds{1, 1000000};
