#pragma once
// Colour bars as people's files hold them, made at test time with Debian's ffmpeg tool into the
// clips' temporary folder (see MediaClips.h), each once per process. Every clip shows the eight
// bars of kBars side by side, each an eighth of the width, and has a short sine tone.

#include <array>
#include <cstdint>
#include <string>

namespace colourclips {

struct Bar {
  const char* name;
  uint8_t r, g, b;
};
// 75 % bars: white, yellow, cyan, green, magenta, red, blue, black.
extern const std::array<Bar, 8> kBars;

// 1 s, 1280x720 10 fps H.264 tagged BT.709 (matrix, primaries, transfer, limited range) + AAC, mp4.
std::string HdBt709Mp4();
// 1 s, 320x240 10 fps MPEG-4 Part 2 ("XVID") in BT.601 limited range, no colour tags + MP3, avi.
std::string SdUntaggedAvi();
// 1 s, 320x240 10 fps full-range MJPEG (yuvj422p) + PCM, mov: a camera's file.
std::string FullRangeMjpegMov();
// The grade of the PQ clip (HDR10): a P3 mastering display of 1000 to 0.005 cd/m², and the
// brightest pixel and frame average of the clip as its maker states them.
struct Hdr10Grade {
  double primaries[3][2];  // x, y of red, green, blue
  double whitePoint[2];
  double maxLuminance, minLuminance;  // cd/m²
  unsigned maxCll, maxFall;           // cd/m²
};
extern const Hdr10Grade kPqGrade;

// 1 s, 320x240 10 fps 10-bit HEVC in BT.2020 with the HLG (hlg true) or PQ transfer, tagged in the
// stream and the container + AAC, mov: a phone's HDR video. The bars' SDR white sits at 203 cd/m².
// The PQ clip is HDR10: kPqGrade in the stream's SEI messages only, as x265 writes them (the
// container says nothing of it).
std::string HdrHevcMov(bool hlg);
// The PQ clip without its grade.
std::string UngradedPqMov();
// The PQ clip graded for a 4000 cd/m² display, its brightest pixel at 4000, in its SEI messages
// only: a master brighter than the usual 1000.
std::string BrightGradedPqMov();
// 0.5 s, 160x120 10-bit RGB (FFV1 gbrp10) tagged as HLG BT.2020, mkv: HDR in a pixel format that
// is not YCbCr.
std::string HlgRgbMkv();

}  // namespace colourclips
