#pragma once
// Turns decoded frames into the probe's 0xAARRGGBB pictures, upright as the source asks to be
// shown. Keeps its scaler and its scaled frame (FFmpeg's buffer, which swscale may write past a
// row's end into) between calls so that a preview seek allocates nothing once the first frame is
// through.
//
// Threading: one thread at a time.

#include <cstdint>
#include <memory>

#include "engine/api/Probe.h"
#include "engine/common/FFmpegPtr.h"
#include "engine/convert/picture/ColourDescription.h"
#include "engine/convert/picture/ToneMap.h"

// Clockwise quarter turns (0, 90, 180 or 270 degrees) that a stream's display matrix asks for.
int DisplayRotationDegrees(const AVStream* stream);

class FramePictureConverter {
 public:
  // False when the frame's pixel format cannot be converted; picture is then left empty.
  bool Convert(const AVFrame& frame, int rotationDegrees, TFramePicture& picture);
  // The source's grade as its container states it; its frames complete it. An HDR source is
  // tone-mapped for the brightest light that grade gives, as the conversion maps it.
  void SetSourceGrade(const ff::HdrMetadata& grade) { grade_ = grade; }

 private:
  bool scale(const AVFrame& frame);
  // An HDR frame as the conversion shows it: tone-mapped to SDR. Null when the frame is SDR or its
  // pixel format cannot be mapped (then it is shown as it is).
  const AVFrame* ToneMapped(const AVFrame& frame);

  ff::SwsContext sws_;
  std::unique_ptr<ff::ToneMap> toneMap_;  // for the description and pixel format last mapped
  ff::ColourDescription mappedColour_;
  ff::HdrMetadata grade_;  // kept once a frame has given it: the frames between keep the mapping
  double mappedPeakNits_ = 0;
  ff::Frame mapped_;
  ff::Frame rgb_;  // the scaled, unrotated picture
};
