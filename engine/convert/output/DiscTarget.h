#pragma once
// The classic disc targets: what VCD, SVCD and DVD players expect of an MPEG program stream.

extern "C" {
#include <libavutil/rational.h>
}

namespace ff {

enum class TvNorm { Pal, Ntsc };

struct DiscTarget {
  const char* muxer;
  const char* videoEncoder;
  const char* audioEncoder;
  int width;
  int height;
  AVRational frameRate;
  int gopSize;
  int videoBitrate;  // bit/s
  int videoMinRate;  // bit/s; 0: none
  int videoMaxRate;  // bit/s
  int videoBufSize;  // bits
  int audioBitrate;  // bit/s
  int sampleRate;    // Hz
  int channels;
  int packetSize;  // bytes
  int muxRate;     // bit/s
};

// targetType 1 VCD, 2 SVCD, 3 DVD; nullptr for any other value.
const DiscTarget* FindDiscTarget(int targetType, TvNorm norm);

// normType 1 PAL, 2 NTSC; anything else: guessed from the source's frame rate (25 or 50 are PAL;
// 29.97, 59.94, 23.976, 30 and 24 NTSC; an unknown or other rate PAL).
TvNorm ChooseNorm(int normType, AVRational sourceFrameRate);

}  // namespace ff
