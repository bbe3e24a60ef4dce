/*
 * Cuts audio into frames of exactly the encoder's frame size, for encoders that take no other
 * size. Samples are pushed into an FFmpeg audio FIFO and popped frame by frame. The last, short
 * frame comes out only when the caller says the input has ended.
 */
#include "engine/convert/AudioFrameQueue.h"

#include <algorithm>

namespace ff {

bool AudioFrameQueue::Open(const AVCodecContext& encoder) {
  fifo_.reset();
  // An encoder that accepts any frame size, or states none, gets no FIFO, and Open still succeeds.
  if ((encoder.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || encoder.frame_size <= 0)
    return true;
  frameSize_ = encoder.frame_size;
  sampleRate_ = encoder.sample_rate;
  format_ = encoder.sample_fmt;
  layout_ = ChannelLayout(encoder.ch_layout);
  fifo_.reset(av_audio_fifo_alloc(format_, layout_.Channels(), frameSize_ * 2));
  return fifo_ != nullptr;
}

bool AudioFrameQueue::Push(const AVFrame& frame) {
  // Only a push into an empty FIFO sets the time; later pushes' pts are ignored.
  if (av_audio_fifo_size(fifo_.get()) == 0) nextPts_ = frame.pts;
  return av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(frame.extended_data), frame.nb_samples) ==
         frame.nb_samples;
}

bool AudioFrameQueue::Pop(bool final, AVFrame& out, bool& failed) {
  failed = false;
  const int available = av_audio_fifo_size(fifo_.get());
  // Without `final`, a partial frame waits for more samples.
  if (available == 0 || (available < frameSize_ && !final)) return false;
  const int count = std::min(available, frameSize_);
  out.nb_samples = count;
  out.format = format_;
  out.sample_rate = sampleRate_;
  if (av_channel_layout_copy(&out.ch_layout, &layout_.get()) < 0 || av_frame_get_buffer(&out, 0) < 0 ||
      av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(out.extended_data), count) != count) {
    failed = true;
    return false;
  }
  out.pts = nextPts_;
  // The time advances by the samples popped, which matches the encoder's 1/sample_rate time base.
  // Example: with frame size 1024, a 1152-sample frame at pts 0 gives a frame at 0 and leaves 128
  // samples. The next frame then gets pts 1024.
  if (nextPts_ != AV_NOPTS_VALUE) nextPts_ += count;
  return true;
}

}  // namespace ff
