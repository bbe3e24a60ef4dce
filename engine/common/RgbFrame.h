#pragma once
// Scaling decoded frames to 0xAARRGGBB pixels for pictures shown by the window.
//
// swscale's SIMD paths write whole vector blocks, past the end of a row whose width is not a
// multiple of their block, so its destination must be a buffer laid out by FFmpeg's own rules
// (aligned, padded linesize). The scaled frame is FFmpeg's; CopyRgbRows packs it afterwards.

#include <cstdint>

#include "engine/common/FFmpegPtr.h"

namespace ff {

// Scales `source` with `scaler` (set up for RGB32 at width x height) into `rgb`, which is
// (re)allocated by FFmpeg when its size differs or another reference holds it. False when the
// buffer cannot be had or the scaler fails.
bool ScaleToRgbFrame(::SwsContext* scaler, const AVFrame& source, int width, int height, AVFrame& rgb);

// The pixel format to give a scaler for `frame`: the JPEG formats as their plain ones, with
// fullRange set, as swscale wants them said.
AVPixelFormat ScalerInputFormat(const AVFrame& frame, bool& fullRange);
// Sets the scaler's YUV matrix and range to RGB from the frame's tags; an untagged frame is read as
// a player reads it (BT.601 under 720 lines, BT.709 from 720). Harmless for RGB frames.
void ReadFrameColours(::SwsContext* scaler, const AVFrame& frame, bool fullRange);

// The rows of an RGB32 frame, packed into width * height pixels.
void CopyRgbRows(const AVFrame& rgb, uint32_t* pixels);

}  // namespace ff
