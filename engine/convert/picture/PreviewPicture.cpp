#include "engine/convert/picture/PreviewPicture.h"

#include <algorithm>

#include "engine/common/RgbFrame.h"

namespace ff {

bool PreviewPicture::Make(const AVFrame& frame, int64_t ptsUs, TFramePicture& picture) {
  if (frame.width <= 0 || frame.height <= 0) return false;
  int width = std::min(frame.width, kMaxWidth);
  // Keep the displayed shape: the sample aspect widens or narrows the picture.
  double aspect = static_cast<double>(frame.width) / frame.height;
  if (frame.sample_aspect_ratio.num > 0 && frame.sample_aspect_ratio.den > 0)
    aspect *= av_q2d(frame.sample_aspect_ratio);
  int height = std::max(1, static_cast<int>(width / aspect + 0.5));
  if (height > frame.height * 2) {
    height = frame.height;
    width = std::max(1, static_cast<int>(height * aspect + 0.5));
  }
  bool fullRange = false;
  const AVPixelFormat format = ScalerInputFormat(frame, fullRange);
  ::SwsContext* cached =
      sws_getCachedContext(scaler_.release(), frame.width, frame.height, format, width, height,
                           AV_PIX_FMT_RGB32, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
  scaler_.reset(cached);
  if (!cached) return false;
  // The output's own colours, as its tags say: the live preview shows what a player will.
  ReadFrameColours(cached, frame, fullRange);
  if (!rgb_ && !(rgb_ = MakeFrame())) return false;
  if (!ScaleToRgbFrame(cached, frame, width, height, *rgb_)) return false;
  picture.Width = width;
  picture.Height = height;
  picture.PtsUs = ptsUs;
  picture.Pixels.resize(static_cast<size_t>(width) * height);
  CopyRgbRows(*rgb_, picture.Pixels.data());
  for (auto& pixel : picture.Pixels) pixel |= 0xFF000000u;
  return true;
}

}  // namespace ff
