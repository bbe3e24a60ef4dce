#pragma once
// Small RGB32 copies of frames for the live preview. Keeps its scaler between frames; one
// thread at a time.

#include "engine/api/Probe.h"
#include "engine/common/FFmpegPtr.h"

namespace ff {

class PreviewPicture {
 public:
  static constexpr int kMaxWidth = 320;

  // False when the frame cannot be converted.
  bool Make(const AVFrame& frame, int64_t ptsUs, TFramePicture& picture);

 private:
  SwsContext scaler_;
  Frame rgb_;  // the scaled picture, in FFmpeg's padded buffer
};

}  // namespace ff
