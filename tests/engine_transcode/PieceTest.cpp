// The media core's tables, checked without running a conversion: the container for a name, the
// television norm guessed from a frame rate and the encoders' grids and rates.

#include <gtest/gtest.h>

#include "engine/convert/output/DiscTarget.h"
#include "engine/convert/output/EncoderChoice.h"
#include "engine/convert/output/OutputContainer.h"

namespace {

// Disc target types 1, 2 and 3 expect vcd, svcd and dvd, and a forced format is taken as the
// muxer. Otherwise the extension decides, regardless of case as .WMV shows, and no extension or an
// unknown one yields an empty name.
TEST(MuxerNameFor, FollowsTheDiscTargetTheForcedFormatOrTheExtension) {
  const struct {
    const char* fileName;
    const char* fileFormat;
    int targetType;
    const char* muxer;
  } cases[] = {
      {"/v/a_(new)_vcd_pal.mpg", "", 1, "vcd"},  {"/v/a_(new)_svcd_auto.mpg", "", 2, "svcd"},
      {"/v/a_(new)_dvd_ntsc.mpg", "", 3, "dvd"}, {"/v/a_(new)_psp.mp4", "psp", 0, "psp"},
      {"/v/a_(new)_rv10.rm", "", 0, "rm"},       {"/v/a_(new).m1v", "", 0, "mpeg1video"},
      {"/v/a_(new).m2v", "", 0, "mpeg2video"},   {"/v/a_(new).aac", "", 0, "adts"},
      {"/v/a_(new).wma", "", 0, "asf"},          {"/v/a_(new).WMV", "", 0, "asf"},
      {"/v/a_(new).mkv", "", 0, "matroska"},     {"/v/a_(new)_ipod.mp4", "", 0, "mp4"},
      {"/v/a_(new).mpg", "", 0, "mpeg"},         {"/v/a_(new).3gp", "", 0, "3gp"},
      {"/v.d/no_extension", "", 0, ""},          {"/v/a_(new).unknownext", "", 0, ""},
  };
  for (const auto& c : cases) {
    TOutputOptions out;
    out.FileName = c.fileName;
    out.FileFormat = c.fileFormat;
    out.TargetType = c.targetType;
    EXPECT_EQ(ff::MuxerNameFor(out), c.muxer) << c.fileName;
  }
}

// With normType 0 the norm is guessed: rates near 30, 60 or 24 (1001-based or whole) give NTSC,
// while 25, 50, 15 and a zero rate give PAL. Types 1 and 2 force PAL and NTSC whatever the rate.
TEST(ChooseNorm, GuessesFromTheFrameRateWhenAutomatic) {
  const struct {
    int normType;
    AVRational rate;
    ff::TvNorm norm;
  } cases[] = {
      {0, {25, 1}, ff::TvNorm::Pal},        {0, {50, 1}, ff::TvNorm::Pal},
      {0, {30000, 1001}, ff::TvNorm::Ntsc}, {0, {60000, 1001}, ff::TvNorm::Ntsc},
      {0, {24000, 1001}, ff::TvNorm::Ntsc}, {0, {30, 1}, ff::TvNorm::Ntsc},
      {0, {24, 1}, ff::TvNorm::Ntsc},       {0, {15, 1}, ff::TvNorm::Pal},
      {0, {0, 1}, ff::TvNorm::Pal},         {1, {30000, 1001}, ff::TvNorm::Pal},
      {2, {25, 1}, ff::TvNorm::Ntsc},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ff::ChooseNorm(c.normType, c.rate), c.norm)
        << c.normType << " " << c.rate.num << "/" << c.rate.den;
}

// A missing encoder is recorded as a test failure but still returned as null, so the calling test
// goes on.
const AVCodec* Encoder(const char* name) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  EXPECT_NE(codec, nullptr) << name;
  return codec;
}

// The expected sizes show each grid. Most encoders round down to even sizes. rv10 goes to
// multiples of 16 with 16 as the least (120 becomes 112, 8 becomes 16). rv20 turns 162x122 into
// 160x120. h263 moves to one of its fixed picture sizes, such as 100x80 to 128x96. mpeg1video caps
// 5000x3001 at 4094x3000.
TEST(SnapFrameSize, FitsEachEncodersGrid) {
  const struct {
    const char* encoder;
    ff::FrameSize in, out;
  } cases[] = {
      {"libx264", {161, 121}, {160, 120}},
      {"mpeg4", {161, 121}, {160, 120}},
      {"libxvid", {161, 121}, {160, 120}},
      {"wmv2", {161, 121}, {160, 120}},
      {"rv10", {160, 120}, {160, 112}},
      {"rv10", {8, 8}, {16, 16}},
      {"rv20", {162, 122}, {160, 120}},
      {"h263", {160, 120}, {176, 144}},
      {"h263", {100, 80}, {128, 96}},
      {"h263", {1920, 1080}, {1408, 1152}},
      {"mpeg1video", {5000, 3001}, {4094, 3000}},
      {"libx264", {320, 240}, {320, 240}},
  };
  for (const auto& c : cases) {
    const ff::FrameSize got = ff::SnapFrameSize(Encoder(c.encoder), AV_PIX_FMT_YUV420P, c.in);
    EXPECT_EQ(got.width, c.out.width) << c.encoder << " " << c.in.width << "x" << c.in.height;
    EXPECT_EQ(got.height, c.out.height) << c.encoder << " " << c.in.width << "x" << c.in.height;
  }
}

// Frame rates must match exactly as fractions, because av_cmp_q returns 0 only for equal values.
// mpeg1video lifts 10 and 15 to 24000/1001, mpeg2video moves 48 to 50, and mpeg4 keeps 15.
TEST(ChooseRates, TakeTheNearestTheEncoderCanCode) {
  const struct {
    const char* encoder;
    AVRational in, out;
  } rates[] = {
      {"mpeg1video", {15, 1}, {24000, 1001}}, {"mpeg1video", {10, 1}, {24000, 1001}},
      {"mpeg2video", {25, 1}, {25, 1}},       {"mpeg2video", {30000, 1001}, {30000, 1001}},
      {"mpeg2video", {48, 1}, {50, 1}},       {"mpeg4", {15, 1}, {15, 1}},
  };
  for (const auto& c : rates)
    EXPECT_EQ(av_cmp_q(ff::ChooseFrameRate(Encoder(c.encoder), c.in), c.out), 0)
        << c.encoder << " " << c.in.num;
  // Sample rates move to one the encoder accepts: ac3 raises 22050 to 32000 and lowers 96000 to
  // 48000, mp2 raises 8000 to 16000, and libmp3lame keeps 8000.
  const struct {
    const char* encoder;
    int in, out;
  } sampleRates[] = {
      {"ac3", 22050, 32000}, {"ac3", 44100, 44100}, {"ac3", 96000, 48000},
      {"mp2", 8000, 16000},  {"mp2", 22050, 22050}, {"libmp3lame", 8000, 8000},
  };
  for (const auto& c : sampleRates)
    EXPECT_EQ(ff::ChooseSampleRate(Encoder(c.encoder), c.in), c.out) << c.encoder << " " << c.in;
}

}  // namespace
