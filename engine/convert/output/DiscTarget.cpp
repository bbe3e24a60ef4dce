/*
 * Holds fixed settings for VCD, SVCD and DVD in PAL and NTSC. ChooseNorm settles the norm, either
 * as asked or from the source's frame rate, and FindDiscTarget then returns a pointer into the
 * static table. That pointer stays valid for the whole program and is never freed.
 */
#include "engine/convert/output/DiscTarget.h"

#include <cmath>
#include <initializer_list>

namespace ff {

namespace {

// Shared by the four MPEG-2 entries; VCD uses its own 327680.
constexpr int kVbvBits = 1835008;  // 224 KiB, the SVCD and DVD buffer

// Indexed [targetType - 1][norm].
constexpr DiscTarget kTargets[3][2] = {
    {{.muxer = "vcd",
      .videoEncoder = "mpeg1video",
      .audioEncoder = "mp2",
      .width = 352,
      .height = 288,
      .frameRate = {25, 1},
      .gopSize = 15,
      .videoBitrate = 1150000,
      .videoMinRate = 1150000,
      .videoMaxRate = 1150000,
      .videoBufSize = 327680,
      .audioBitrate = 224000,
      .sampleRate = 44100,
      .channels = 2,
      .packetSize = 2324,
      .muxRate = 1411200},
     {.muxer = "vcd",
      .videoEncoder = "mpeg1video",
      .audioEncoder = "mp2",
      .width = 352,
      .height = 240,
      .frameRate = {30000, 1001},
      .gopSize = 18,
      .videoBitrate = 1150000,
      .videoMinRate = 1150000,
      .videoMaxRate = 1150000,
      .videoBufSize = 327680,
      .audioBitrate = 224000,
      .sampleRate = 44100,
      .channels = 2,
      .packetSize = 2324,
      .muxRate = 1411200}},
    {{.muxer = "svcd",
      .videoEncoder = "mpeg2video",
      .audioEncoder = "mp2",
      .width = 480,
      .height = 576,
      .frameRate = {25, 1},
      .gopSize = 15,
      .videoBitrate = 2040000,
      .videoMinRate = 0,
      .videoMaxRate = 2516000,
      .videoBufSize = kVbvBits,
      .audioBitrate = 224000,
      .sampleRate = 44100,
      .channels = 2,
      .packetSize = 2324,
      .muxRate = 2352 * 75 * 8},
     {.muxer = "svcd",
      .videoEncoder = "mpeg2video",
      .audioEncoder = "mp2",
      .width = 480,
      .height = 480,
      .frameRate = {30000, 1001},
      .gopSize = 18,
      .videoBitrate = 2040000,
      .videoMinRate = 0,
      .videoMaxRate = 2516000,
      .videoBufSize = kVbvBits,
      .audioBitrate = 224000,
      .sampleRate = 44100,
      .channels = 2,
      .packetSize = 2324,
      .muxRate = 2352 * 75 * 8}},
    {{.muxer = "dvd",
      .videoEncoder = "mpeg2video",
      .audioEncoder = "ac3",
      .width = 720,
      .height = 576,
      .frameRate = {25, 1},
      .gopSize = 15,
      .videoBitrate = 6000000,
      .videoMinRate = 0,
      .videoMaxRate = 9000000,
      .videoBufSize = kVbvBits,
      .audioBitrate = 448000,
      .sampleRate = 48000,
      .channels = 2,
      .packetSize = 2048,
      .muxRate = 10080000},
     {.muxer = "dvd",
      .videoEncoder = "mpeg2video",
      .audioEncoder = "ac3",
      .width = 720,
      .height = 480,
      .frameRate = {30000, 1001},
      .gopSize = 18,
      .videoBitrate = 6000000,
      .videoMinRate = 0,
      .videoMaxRate = 9000000,
      .videoBufSize = kVbvBits,
      .audioBitrate = 448000,
      .sampleRate = 48000,
      .channels = 2,
      .packetSize = 2048,
      .muxRate = 10080000}},
};

}  // namespace

const DiscTarget* FindDiscTarget(int targetType, TvNorm norm) {
  // Checked before indexing, so 0 or 4 returns nullptr rather than reading outside the table.
  if (targetType < 1 || targetType > 3) return nullptr;
  // Any norm other than Pal takes column 1.
  return &kTargets[targetType - 1][norm == TvNorm::Pal ? 0 : 1];
}

TvNorm ChooseNorm(int normType, AVRational sourceFrameRate) {
  if (normType == 1) return TvNorm::Pal;
  if (normType == 2) return TvNorm::Ntsc;
  // An unknown or invalid rate falls back to PAL.
  if (sourceFrameRate.num <= 0 || sourceFrameRate.den <= 0) return TvNorm::Pal;
  const double fps = av_q2d(sourceFrameRate);
  // The rate must be within 0.01 fps: 29.97 matches 30000/1001, while 25 and 50 match none and
  // give PAL.
  for (double ntsc : {30000.0 / 1001, 60000.0 / 1001, 24000.0 / 1001, 30.0, 24.0})
    if (std::fabs(fps - ntsc) < 0.01) return TvNorm::Ntsc;
  return TvNorm::Pal;
}

}  // namespace ff
