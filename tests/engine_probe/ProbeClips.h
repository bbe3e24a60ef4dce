#pragma once
// Clips for the probe's tests, on top of the shared ones in tests/support.

#include <string>

#include "engine/api/Probe.h"

namespace probeclips {

// 2 s at 25 fps, 64x48, key frames every 30 frames (1.2 s), each frame a flat grey whose level
// tells its number (see FrameNumberOf). extension picks the container and codec: "mp4" (h264 with
// B-frames), "ts" (mpeg2video with B-frames, non-zero start time), "avi" (mpeg4), "mkv" (h264).
std::string NumberedFrames(const std::string& extension);
constexpr int kNumberedFrameCount = 50;
constexpr int64_t kNumberedFrameUs = 40000;

// The frame number shown by a NumberedFrames picture, -1 when the picture is empty.
int FrameNumberOf(const TFramePicture& picture);

// 64x48 blue picture with a red 16x16 square in its top-left corner, as an mp4 whose display
// matrix reads as displayMatrixDegrees: ffprobe's "rotation of N degrees", the value of
// av_display_rotation_get. A phone held upright records -90.
std::string RedCornerRotated(int displayMatrixDegrees);

// A copy of the first bytes of a file.
std::string TruncatedCopy(const std::string& source, const std::string& name, double keptFraction);

// A file with the given bytes.
std::string FileWithText(const std::string& name, const std::string& text);

}  // namespace probeclips
