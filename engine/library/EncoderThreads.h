#pragma once
// Threads per encoder for a conversion about to start, from the machine's cores and the batch
// around it. Measured with bench/engine_bench.sh on two cores: while every core has a conversion
// of its own, one thread per encoder wastes nothing on hand-overs between threads and was ~5%
// faster than FFmpeg's choice; a conversion that will run mostly alone gets FFmpeg's choice, or it
// would leave cores idle (the last task of a batch, a single file).
//
// Plain data in, a number out; no threads or state.

#include <algorithm>

struct BatchLoad {
  int cores = 1;       // the machine's
  int concurrent = 1;  // conversions the run allows at the same time
  // Other conversions running now that will go on for much of this one's life (less than half
  // done, or of unknown progress); one near its end frees its core soon.
  int runningAlong = 0;
  int waiting = 0;  // tasks queued behind this one
};

// 0 is FFmpeg's own choice.
inline int EncoderThreadsFor(const BatchLoad& load) {
  const int sharing = std::min(std::max(load.concurrent, 1), 1 + load.runningAlong + load.waiting);
  if (sharing <= 1) return 0;
  return std::max(1, load.cores / sharing);
}
