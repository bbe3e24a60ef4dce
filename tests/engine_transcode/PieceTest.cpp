// The media core's tables, checked without running a conversion: the container for a name and
// the television norm guessed from a frame rate.

#include "engine/core/DiscTarget.h"
#include "engine/core/OutputContainer.h"

#include <gtest/gtest.h>

namespace {

TEST(MuxerNameFor, FollowsTheDiscTargetTheForcedFormatOrTheExtension) {
  const struct {
    const char* fileName;
    const char* fileFormat;
    int targetType;
    const char* muxer;
  } cases[] = {
      {"/v/a_(new)_vcd_pal.mpg", "", 1, "vcd"},   {"/v/a_(new)_svcd_auto.mpg", "", 2, "svcd"},
      {"/v/a_(new)_dvd_ntsc.mpg", "", 3, "dvd"},  {"/v/a_(new)_psp.mp4", "psp", 0, "psp"},
      {"/v/a_(new)_rv10.rm", "", 0, "rm"},        {"/v/a_(new).m1v", "", 0, "mpeg1video"},
      {"/v/a_(new).m2v", "", 0, "mpeg2video"},    {"/v/a_(new).aac", "", 0, "adts"},
      {"/v/a_(new).wma", "", 0, "asf"},           {"/v/a_(new).WMV", "", 0, "asf"},
      {"/v/a_(new).mkv", "", 0, "matroska"},      {"/v/a_(new)_ipod.mp4", "", 0, "mp4"},
      {"/v/a_(new).mpg", "", 0, "mpeg"},          {"/v/a_(new).3gp", "", 0, "3gp"},
      {"/v.d/no_extension", "", 0, ""},           {"/v/a_(new).unknownext", "", 0, ""},
  };
  for (const auto& c : cases) {
    TOutputOptions out;
    out.FileName = c.fileName;
    out.FileFormat = c.fileFormat;
    out.TargetType = c.targetType;
    EXPECT_EQ(ff::MuxerNameFor(out), c.muxer) << c.fileName;
  }
}

TEST(ChooseNorm, GuessesFromTheFrameRateWhenAutomatic) {
  const struct {
    int normType;
    AVRational rate;
    ff::TvNorm norm;
  } cases[] = {
      {0, {25, 1}, ff::TvNorm::Pal},           {0, {50, 1}, ff::TvNorm::Pal},
      {0, {30000, 1001}, ff::TvNorm::Ntsc},    {0, {60000, 1001}, ff::TvNorm::Ntsc},
      {0, {24000, 1001}, ff::TvNorm::Ntsc},    {0, {30, 1}, ff::TvNorm::Ntsc},
      {0, {24, 1}, ff::TvNorm::Ntsc},          {0, {15, 1}, ff::TvNorm::Pal},
      {0, {0, 1}, ff::TvNorm::Pal},            {1, {30000, 1001}, ff::TvNorm::Pal},
      {2, {25, 1}, ff::TvNorm::Ntsc},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ff::ChooseNorm(c.normType, c.rate), c.norm) << c.normType << " " << c.rate.num << "/" << c.rate.den;
}

}  // namespace
