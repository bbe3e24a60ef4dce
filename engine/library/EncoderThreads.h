#pragma once
// Threads per encoder when `concurrent` conversions run at the same time. Measured with
// bench/engine_bench.sh on two cores, four 720p x264 files two at a time: one thread per encoder
// was 3-5% faster on a quiet machine (often slower on a busy one), and it leaves a core idle whenever one
// conversion runs alone at the end of a batch or beside a shorter one. FFmpeg's own choice (0)
// adapts to both, so it is kept for every count.

inline int EncoderThreadsFor(int /*concurrent*/) { return 0; }
