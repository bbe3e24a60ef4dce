#pragma once
// What a converted file holds, read with libavformat: every packet is demuxed so that the
// durations are the streams' real ones, not the container's estimate.

#include <string>

namespace testprobe {

struct StreamFacts {
  bool present = false;
  std::string codec;
  int width = 0;
  int height = 0;
  int sampleRate = 0;
  int channels = 0;
  std::string tag;            // the stream's four-character code, "" when none
  double frameRate = 0;       // average, frames per second
  double durationSec = 0;     // from the first to the end of the last packet
  double firstSec = 0;        // time stamp of the first packet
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
