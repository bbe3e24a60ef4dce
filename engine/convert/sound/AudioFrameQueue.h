#pragma once
// Cuts filtered audio into the frames of an encoder that takes a fixed number of samples per
// frame. Kept outside the filter graph so that a graph rebuilt for new source parameters goes on
// from the samples the old one left. Time stamps count samples: the first frame after the queue
// ran empty takes its time stamp, the others follow on.
//
// One thread at a time.

#include <memory>

#include "engine/common/ChannelLayout.h"
#include "engine/common/FFmpegPtr.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

namespace ff {

class AudioFrameQueue {
 public:
  // For the opened encoder; does nothing when its frames may have any size. The first
  // `skipSamples` pushed are dropped (an encoder's delay that the container cannot tell).
  bool Open(const AVCodecContext& encoder, int skipSamples = 0);
  bool Active() const { return fifo_ != nullptr; }

  // A frame in the encoder's format, time stamped in the encoder's time base.
  bool Push(const AVFrame& frame);
  // The next whole frame; at the end (`final`) the shorter rest. False when none is ready, or
  // when memory runs out (`failed`).
  bool Pop(bool final, AVFrame& out, bool& failed);

 private:
  using Fifo = std::unique_ptr<AVAudioFifo, PtrDeleter<AVAudioFifo, av_audio_fifo_free>>;
  Fifo fifo_;
  int frameSize_ = 0;
  int sampleRate_ = 0;
  AVSampleFormat format_ = AV_SAMPLE_FMT_NONE;
  ChannelLayout layout_;
  int64_t nextPts_ = AV_NOPTS_VALUE;
  int skipLeft_ = 0;
};

}  // namespace ff
