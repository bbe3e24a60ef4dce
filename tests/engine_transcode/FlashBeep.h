#pragma once
// Where a file's white flashes and beeps fall when it is played: every frame and sample decoded
// with libavformat and libavcodec and placed by its time stamp, as a player places them.

#include <string>
#include <vector>

#include "engine/common/FFmpegPtr.h"

namespace testsync {

// Mean luma of a frame, through swscale so that any pixel format reads alike.
class Brightness {
 public:
  double Of(const AVFrame& frame);

 private:
  ff::SwsContext scaler_;
};

// A sound's decoded frames mixed to one channel of floats.
class MonoMix {
 public:
  std::vector<float> Of(const AVFrame& frame);

 private:
  ff::SwrContext resampler_;
};

struct Onsets {
  std::string error;          // empty when the file was read
  double startSec = 0;        // the file's first instant: where a player's clock starts
  std::vector<double> flash;  // seconds: the first frame of each flash (mean brightness above half)
  std::vector<double> beep;   // seconds: the first loud sample of each beep after a quiet stretch
};

Onsets FindOnsets(const std::string& path);

// Beep less flash at each flash, seconds; a flash without a beep within two seconds gives 99.
std::vector<double> FlashToBeep(const Onsets& onsets);

}  // namespace testsync
