/*
 * Holds fixed encoding targets for VCD, SVCD and DVD, each in a PAL and an NTSC form. It picks one
 * by target type and TV norm, with the norm taken from the record or guessed from the source's
 * frame rate.
 */
#include "engine/convert/DiscTarget.h"

#include <cmath>
#include <initializer_list>

namespace ff {

namespace {

// In bits: 224 × 1024 × 8.
constexpr int kVbvBits = 1835008;  // 224 KiB, the SVCD and DVD buffer

// Indexed [targetType - 1][norm].
constexpr DiscTarget kTargets[3][2] = {
    {{"vcd",
      "mpeg1video",
      "mp2",
      352,
      288,
      {25, 1},
      15,
      1150000,
      1150000,
      1150000,
      327680,
      224000,
      44100,
      2,
      2324,
      1411200},
     {"vcd",
      "mpeg1video",
      "mp2",
      352,
      240,
      {30000, 1001},
      18,
      1150000,
      1150000,
      1150000,
      327680,
      224000,
      44100,
      2,
      2324,
      1411200}},
    {{"svcd",
      "mpeg2video",
      "mp2",
      480,
      576,
      {25, 1},
      15,
      2040000,
      0,
      2516000,
      kVbvBits,
      224000,
      44100,
      2,
      2324,
      2352 * 75 * 8},
     {"svcd",
      "mpeg2video",
      "mp2",
      480,
      480,
      {30000, 1001},
      18,
      2040000,
      0,
      2516000,
      kVbvBits,
      224000,
      44100,
      2,
      2324,
      2352 * 75 * 8}},
    {{"dvd",
      "mpeg2video",
      "ac3",
      720,
      576,
      {25, 1},
      15,
      6000000,
      0,
      9000000,
      kVbvBits,
      448000,
      48000,
      2,
      2048,
      10080000},
     {"dvd",
      "mpeg2video",
      "ac3",
      720,
      480,
      {30000, 1001},
      18,
      6000000,
      0,
      9000000,
      kVbvBits,
      448000,
      48000,
      2,
      2048,
      10080000}},
};

}  // namespace

const DiscTarget* FindDiscTarget(int targetType, TvNorm norm) {
  // Types 1 to 3 are VCD, SVCD and DVD in table order. Any other value, 0 included, means no disc
  // target.
  if (targetType < 1 || targetType > 3) return nullptr;
  // PAL takes column 0 and NTSC column 1.
  return &kTargets[targetType - 1][norm == TvNorm::Pal ? 0 : 1];
}

TvNorm ChooseNorm(int normType, AVRational sourceFrameRate) {
  if (normType == 1) return TvNorm::Pal;
  if (normType == 2) return TvNorm::Ntsc;
  // normType 1 and 2 force PAL and NTSC. Other values guess, and an unknown rate falls back to
  // PAL.
  if (sourceFrameRate.num <= 0 || sourceFrameRate.den <= 0) return TvNorm::Pal;
  const double fps = av_q2d(sourceFrameRate);
  // A rate within 0.01 fps of one listed picks NTSC: 29.97, 23.976 and 24 give NTSC, while 25 and
  // 50 give PAL.
  for (double ntsc : {30000.0 / 1001, 60000.0 / 1001, 24000.0 / 1001, 30.0, 24.0})
    if (std::fabs(fps - ntsc) < 0.01) return TvNorm::Ntsc;
  return TvNorm::Pal;
}

}  // namespace ff
