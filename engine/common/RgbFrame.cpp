#include "engine/common/RgbFrame.h"

#include <cstring>

namespace ff {

bool ScaleToRgbFrame(::SwsContext* scaler, const AVFrame& source, int width, int height, AVFrame& rgb) {
  const bool reusable = rgb.buf[0] && rgb.width == width && rgb.height == height &&
                        rgb.format == AV_PIX_FMT_RGB32 && av_frame_is_writable(&rgb);
  if (!reusable) {
    av_frame_unref(&rgb);
    rgb.format = AV_PIX_FMT_RGB32;
    rgb.width = width;
    rgb.height = height;
    if (av_frame_get_buffer(&rgb, 0) < 0) return false;
  }
  return sws_scale(scaler, source.data, source.linesize, 0, source.height, rgb.data, rgb.linesize) > 0;
}

void CopyRgbRows(const AVFrame& rgb, uint32_t* pixels) {
  const size_t rowBytes = static_cast<size_t>(rgb.width) * 4;
  for (int y = 0; y < rgb.height; ++y)
    std::memcpy(pixels + static_cast<size_t>(y) * rgb.width,
                rgb.data[0] + static_cast<ptrdiff_t>(y) * rgb.linesize[0], rowBytes);
}

}  // namespace ff
