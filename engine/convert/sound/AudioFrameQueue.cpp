/*
 * Cuts encoder input into fixed-size frames. Open sizes a FIFO for the encoder's frame size. Push
 * drops the samples still to be skipped and writes the rest. Pop reads whole frames, or the
 * shorter rest when final, and stamps each one with a time stamp counted in samples. Push and Pop
 * need a queue that Open made active.
 */
#include "engine/convert/sound/AudioFrameQueue.h"

#include <algorithm>
#include <vector>

namespace ff {

bool AudioFrameQueue::Open(const AVCodecContext& encoder, int skipSamples) {
  fifo_.reset();
  // A negative skip counts as none.
  skipLeft_ = std::max(0, skipSamples);
  if ((encoder.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || encoder.frame_size <= 0)
    return true;
  frameSize_ = encoder.frame_size;
  sampleRate_ = encoder.sample_rate;
  format_ = encoder.sample_fmt;
  layout_ = ChannelLayout(encoder.ch_layout);
  // The FIFO starts with room for two frames, and av_audio_fifo_write grows it when more is pushed
  // before popping.
  fifo_.reset(av_audio_fifo_alloc(format_, layout_.Channels(), frameSize_ * 2));
  return fifo_ != nullptr;
}

bool AudioFrameQueue::Push(const AVFrame& frame) {
  // Example: with 1024 samples left to skip and a frame of 1152, 1024 are skipped and skipLeft_
  // becomes 0. The remaining 128 samples are written, starting from sample offset 1024.
  const int skipped = std::min(skipLeft_, frame.nb_samples);
  skipLeft_ -= skipped;
  const int count = frame.nb_samples - skipped;
  if (count == 0) return true;
  // A time stamp is taken only when the FIFO is empty. It is moved on by the skipped samples so
  // that it belongs to the first sample kept.
  if (av_audio_fifo_size(fifo_.get()) == 0)
    nextPts_ = frame.pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : frame.pts + skipped;
  const bool planar = av_sample_fmt_is_planar(format_);
  // A packed format keeps every channel interleaved in one plane, so one sample step covers all
  // channels. A planar format steps each channel's plane by one sample.
  const int bytesPerSample = av_get_bytes_per_sample(format_) * (planar ? 1 : layout_.Channels());
  std::vector<void*> data(planar ? layout_.Channels() : 1);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = frame.extended_data[i] + static_cast<ptrdiff_t>(skipped) * bytesPerSample;
  return av_audio_fifo_write(fifo_.get(), data.data(), count) == count;
}

bool AudioFrameQueue::Pop(bool final, AVFrame& out, bool& failed) {
  failed = false;
  const int available = av_audio_fifo_size(fifo_.get());
  // Less than a full frame stays queued until the final call.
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
  // Frames follow on in sample units: 1024-sample frames starting at pts 0 get 0, 1024, 2048.
  out.pts = nextPts_;
  if (nextPts_ != AV_NOPTS_VALUE) nextPts_ += count;
  return true;
}

}  // namespace ff
