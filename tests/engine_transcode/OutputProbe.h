#pragma once
// What a converted file holds, read with libavformat: every packet is demuxed so that the
// durations are the streams' real ones, not the container's estimate.

#include <cstdint>
#include <string>
#include <vector>

namespace testprobe {

struct StreamFacts {
  bool present = false;
  std::string codec;
  int width = 0;
  int height = 0;
  int sampleRate = 0;
  int channels = 0;
  std::string tag;  // the stream's four-character code, "" when none
  double frameRate = 0;
  double displayAspect =
      0;  // width / height with the sample aspect applied       // average, frames per second
  double durationSec = 0;  // from the first to the end of the last packet
  double firstSec = 0;     // time stamp of the first packet
  int packets = 0;
  double longestPacketSec = 0;
};

struct FileFacts {
  bool opened = false;
  std::string error;
  std::string container;  // FFmpeg's input format name
  StreamFacts video;
  StreamFacts audio;
};

FileFacts ProbeOutput(const std::string& path);

}  // namespace testprobe

namespace testprobe {

// The luma plane of the first video frame, row by row (width × height bytes); empty on failure.
struct Luma {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> plane;
  int At(int x, int y) const { return plane[static_cast<size_t>(y) * width + x]; }
  // Mean over a rectangle.
  double Mean(int x0, int y0, int x1, int y1) const;
};
Luma FirstFrameLuma(const std::string& path);

// The first video frame as it is seen: RGB24 at the given size, row by row, and its decoded pixel
// format; empty on failure.
struct Picture {
  std::string pixelFormat;
  std::vector<uint8_t> rgb;
};
Picture FirstFrameRgb(const std::string& path, int width, int height);

// Mean absolute sample value of the first audio stream, as a fraction of full scale.
double AudioLevel(const std::string& path);

}  // namespace testprobe
