#pragma once
// Threads per encoder when `concurrent` conversions run at the same time. Measured with
// bench/engine_bench.sh: FFmpeg's own choice (0) was never slower than splitting the cores between
// the conversions, also with two x264 encodes at once.

inline int EncoderThreadsFor(int /*concurrent*/) { return 0; }
