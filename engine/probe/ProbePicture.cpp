/*
 * Turns a decoded frame into a packed 32-bit picture. An HDR frame is tone-mapped first. The
 * result is converted to RGB32 at its own size by a cached swscale context, then copied or rotated
 * into the picture's pixel vector, and alpha is forced opaque for formats that carry it. The tone
 * mapper is rebuilt only when the colour description, pixel format or peak brightness changes.
 * DisplayRotationDegrees turns the stream's display matrix into the clockwise turn that Convert
 * takes.
 */
#include "engine/probe/ProbePicture.h"

#include "engine/common/RgbFrame.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>

namespace {

// Writes each source pixel (x, y) into a row-major destination. For 90, a source 4 wide and 2 high
// gives a destination 2 wide, and (0,0) lands at 0*2 + (2-1-0) = 1, the top-right corner. Any
// value other than 90 or 270 is handled as 180.
void rotate(const AVFrame& src, int degrees, uint32_t* dst) {
  // dst is height x width for quarter turns, width x height for a half turn.
  const int width = src.width, height = src.height;
  for (int y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(src.data[0] + static_cast<ptrdiff_t>(y) * src.linesize[0]);
    for (int x = 0; x < width; ++x) {
      size_t to = 0;
      if (degrees == 90) {
        to = static_cast<size_t>(x) * height + (height - 1 - y);
      } else if (degrees == 270) {
        to = static_cast<size_t>(width - 1 - x) * height + y;
      } else {
        to = static_cast<size_t>(height - 1 - y) * width + (width - 1 - x);
      }
      dst[to] = row[x];
    }
  }
}

}  // namespace

// av_display_rotation_get reports counterclockwise degrees. Negating the value and rounding to the
// nearest quarter turn gives a clockwise turn, which is then folded into 0 to 359: a reading of 90
// becomes -90, then 270. A NaN reading means no turn.
int DisplayRotationDegrees(const AVStream* stream) {
  const auto* matrix =
      reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
  if (!matrix) return 0;
  const double counterClockwise = av_display_rotation_get(matrix);
  if (std::isnan(counterClockwise)) return 0;
  int clockwise = static_cast<int>(std::lround(-counterClockwise / 90.0)) * 90;
  clockwise %= 360;
  if (clockwise < 0) clockwise += 360;
  return clockwise;
}

// Only the pixel format changes, never the size. sws_getCachedContext takes the old context back
// and returns it again while the frame's size and format stay the same.
bool FramePictureConverter::scale(const AVFrame& frame) {
  bool fullRange = false;
  const AVPixelFormat format = ff::ScalerInputFormat(frame, fullRange);
  sws_.reset(sws_getCachedContext(sws_.release(), frame.width, frame.height, format, frame.width,
                                  frame.height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!sws_) return false;
  ff::ReadFrameColours(sws_.get(), frame, fullRange);
  // The RGB frame is created once and reused by later calls.
  if (!rgb_ && !(rgb_ = ff::MakeFrame())) return false;
  return ff::ScaleToRgbFrame(sws_.get(), frame, frame.width, frame.height, *rgb_);
}

// Null for SDR frames and whenever the mapper cannot open or map, so Convert then uses the frame
// as it was decoded.
const AVFrame* FramePictureConverter::ToneMapped(const AVFrame& frame) {
  const ff::ColourDescription colour = ff::FrameColour(frame);
  if (!colour.IsHdr()) return nullptr;
  const auto format = static_cast<AVPixelFormat>(frame.format);
  // The frame's metadata is added to grade_ before the peak is read from it, so a change there
  // reaches the comparison below.
  ff::AddFrameHdrMetadata(frame, grade_);
  const double peakNits = ff::ToneMap::SourcePeakNits(&grade_);
  if (!toneMap_ || !(mappedColour_ == colour) || toneMap_->InputFormat() != format ||
      mappedPeakNits_ != peakNits) {
    toneMap_ = std::make_unique<ff::ToneMap>();
    mappedColour_ = colour;
    mappedPeakNits_ = peakNits;
    std::string error;
    // A failed Open leaves no mapper, so the next HDR frame tries again.
    if (!toneMap_->Open(colour, format, peakNits, error)) {
      toneMap_.reset();
      return nullptr;
    }
  }
  if (!mapped_ && !(mapped_ = ff::MakeFrame())) return nullptr;
  return toneMap_->Map(frame, *mapped_) ? mapped_.get() : nullptr;
}

bool FramePictureConverter::Convert(const AVFrame& source, int rotationDegrees, TFramePicture& picture) {
  picture.Width = 0;
  picture.Height = 0;
  const AVFrame* mapped = ToneMapped(source);
  const AVFrame& frame = mapped ? *mapped : source;
  if (frame.width <= 0 || frame.height <= 0 || !scale(frame)) {
    picture.Pixels.clear();
    return false;
  }
  // Sized from the unrotated frame: a rotation only reorders pixels, and the count is width times
  // height either way.
  picture.Pixels.resize(static_cast<size_t>(frame.width) * frame.height);
  if (rotationDegrees == 0)
    ff::CopyRgbRows(*rgb_, picture.Pixels.data());
  else
    rotate(*rgb_, rotationDegrees, picture.Pixels.data());
  // A source with transparency would otherwise leave see-through pixels in an opaque picture.
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
  // 0xFF000000 sets the top byte, the alpha of each 0xAARRGGBB pixel.
  if (desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA))
    for (uint32_t& pixel : picture.Pixels) pixel |= 0xFF000000u;
  // Quarter turns swap the reported width and height, while 180 keeps them.
  const bool quarterTurn = rotationDegrees == 90 || rotationDegrees == 270;
  picture.Width = quarterTurn ? frame.height : frame.width;
  picture.Height = quarterTurn ? frame.width : frame.height;
  return true;
}
