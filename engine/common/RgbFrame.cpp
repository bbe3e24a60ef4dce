/*
 * Prepares an swscale context for a decoded frame, scales the frame into a 32-bit RGB frame, then
 * packs that frame's padded rows into a caller's pixel array. A caller asks ScalerInputFormat for
 * the input format and range, creates the scaler with them, calls ReadFrameColours to set the
 * matrix, then calls ScaleToRgbFrame and CopyRgbRows.
 */
#include "engine/common/RgbFrame.h"

#include <cstring>

namespace ff {

namespace {

// swscale's table of YUV coefficients is indexed by the SWS_CS_* numbers, which follow AVColorSpace.
int SwsColorspace(AVColorSpace space, int height) {
  // Each tagged space listed passes through as its own number. Any other value, unspecified
  // included, is chosen by height: 1080 lines give SWS_CS_ITU709 and 576 give SWS_CS_DEFAULT.
  switch (space) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return space;
    default:
      return height >= 720 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
  }
}

}  // namespace

AVPixelFormat ScalerInputFormat(const AVFrame& frame, bool& fullRange) {
  // A full-range tag sets the flag, and the YUVJ formats below set it whatever the tag says.
  fullRange = frame.color_range == AVCOL_RANGE_JPEG;
  switch (frame.format) {
    case AV_PIX_FMT_YUVJ420P:
      fullRange = true;
      return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
      fullRange = true;
      return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
      fullRange = true;
      return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
      fullRange = true;
      return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
      fullRange = true;
      return AV_PIX_FMT_YUV411P;
    default:
      return static_cast<AVPixelFormat>(frame.format);
  }
}

void ReadFrameColours(::SwsContext* scaler, const AVFrame& frame, bool fullRange) {
  // The output side uses SWS_CS_DEFAULT coefficients at full range (1), brightness 0, and contrast
  // and saturation of 1 in 16.16 fixed point.
  const int* coefficients = sws_getCoefficients(SwsColorspace(frame.colorspace, frame.height));
  // Fails harmlessly for RGB sources, where there are no YUV coefficients to set.
  sws_setColorspaceDetails(scaler, coefficients, fullRange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                           1 << 16, 1 << 16);
}

bool ScaleToRgbFrame(::SwsContext* scaler, const AVFrame& source, int width, int height, AVFrame& rgb) {
  // The old buffer is kept only when it has this size and format and no other reference shares it.
  // Otherwise it is released and a new one of FFmpeg's alignment is taken.
  const bool reusable = rgb.buf[0] && rgb.width == width && rgb.height == height &&
                        rgb.format == AV_PIX_FMT_RGB32 && av_frame_is_writable(&rgb);
  if (!reusable) {
    av_frame_unref(&rgb);
    rgb.format = AV_PIX_FMT_RGB32;
    rgb.width = width;
    rgb.height = height;
    if (av_frame_get_buffer(&rgb, 0) < 0) return false;
  }
  // sws_scale returns the number of rows written, so zero or an error counts as failure.
  return sws_scale(scaler, source.data, source.linesize, 0, source.height, rgb.data, rgb.linesize) > 0;
}

void CopyRgbRows(const AVFrame& rgb, uint32_t* pixels) {
  // Each row copies width * 4 bytes from starts linesize[0] apart, which leaves out the padding
  // past each row. `pixels` must hold width * height values.
  const size_t rowBytes = static_cast<size_t>(rgb.width) * 4;
  for (int y = 0; y < rgb.height; ++y)
    std::memcpy(pixels + static_cast<size_t>(y) * rgb.width,
                rgb.data[0] + static_cast<ptrdiff_t>(y) * rgb.linesize[0], rowBytes);
}

}  // namespace ff
