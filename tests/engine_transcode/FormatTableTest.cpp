// Every output format converts each generated clip, and the file holds what the record and the
// encoders' adjustments say.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "tests/engine_transcode/OutputProbe.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"

using namespace transcodetest;

namespace {

// Per clip: the plain clip (160x120 25 fps, stereo 44.1 kHz), the odd one (161x121 15 fps, mono
// 22.05 kHz) and the 5.1 one (160x120 25 fps, 48 kHz).
using PerClip = std::array<int, 3>;
constexpr PerClip kSourceRates{44100, 22050, 48000};
constexpr PerClip kAc3Rates{44100, 32000, 48000};  // AC-3 has no 22.05 kHz
constexpr PerClip kSourceChannels{2, 1, 6};
constexpr PerClip kUpToStereo{2, 1, 2};  // encoders that take no 5.1
constexpr PerClip kNoAudio{0, 0, 0};

struct FormatCase {
  const char* name;
  // The records as the option builder fills them for this format with everything on automatic.
  const char* fileExt;
  const char* fileFormat;
  const char* videoCodec;
  const char* audioCodec;
  int audioChannels, audioSampleRate, audioBitrate;
  const char* frameSize;
  const char* frameRate;
  bool disableVideo;
  int targetType;
  const char* inputExt;
  // What the output holds.
  const char* container;
  const char* videoOut;  // "" for no video
  int width, height;
  const char* audioOut;  // "" for no audio
  PerClip rates;
  PerClip channels;
};

const FormatCase kFormats[] = {
    {"VCD",
     "_vcd_auto.mpg",
     "",
     "",
     "",
     0,
     0,
     0,
     "",
     "",
     false,
     1,
     "",
     "mpeg",
     "mpeg1video",
     352,
     288,
     "mp2",
     {44100, 44100, 44100},
     {2, 2, 2}},
    {"SVCD",
     "_svcd_auto.mpg",
     "",
     "",
     "",
     0,
     0,
     0,
     "",
     "",
     false,
     2,
     "",
     "mpeg",
     "mpeg2video",
     480,
     576,
     "mp2",
     {44100, 44100, 44100},
     {2, 2, 2}},
    {"DVD",
     "_dvd_auto.mpg",
     "",
     "",
     "",
     0,
     0,
     0,
     "",
     "",
     false,
     3,
     "",
     "mpeg",
     "mpeg2video",
     720,
     576,
     "ac3",
     {48000, 48000, 48000},
     {2, 2, 2}},
    {"3GP",
     ".3gp",
     "",
     "",
     "",
     1,
     8000,
     7400,
     "128x96",
     "",
     false,
     0,
     "",
     "mov,mp4,m4a,3gp,3g2,mj2",
     "h263",
     128,
     96,
     "aac",
     {8000, 8000, 8000},
     {1, 1, 1}},
    {"AVI", ".avi", "", "",    "",      0,   0,   0,     "",           "",
     false, 0,      "", "avi", "mpeg4", 160, 120, "mp3", kSourceRates, kUpToStereo},
    {"FLV",
     ".flv",
     "",
     "",
     "",
     0,
     22050,
     0,
     "",
     "",
     false,
     0,
     "",
     "flv",
     "flv1",
     160,
     120,
     "mp3",
     {22050, 22050, 22050},
     kUpToStereo},
    {"iPod",
     "_ipod.mp4",
     "",
     "mpeg4",
     "libfaac",
     0,
     0,
     0,
     "320x240",
     "",
     false,
     0,
     "",
     "mov,mp4,m4a,3gp,3g2,mj2",
     "mpeg4",
     320,
     240,
     "aac",
     kSourceRates,
     kSourceChannels},
    {"MKV", ".mkv", "", "libx264",       "",     0,   0,   0,        "",           "",
     false, 0,      "", "matroska,webm", "h264", 160, 120, "vorbis", kSourceRates, kSourceChannels},
    {"MOV",
     ".mov",
     "",
     "",
     "",
     0,
     0,
     0,
     "",
     "",
     false,
     0,
     "",
     "mov,mp4,m4a,3gp,3g2,mj2",
     "h264",
     160,
     120,
     "aac",
     kSourceRates,
     kSourceChannels},
    {"MP4",
     ".mp4",
     "",
     "",
     "",
     0,
     0,
     0,
     "",
     "",
     false,
     0,
     "",
     "mov,mp4,m4a,3gp,3g2,mj2",
     "h264",
     160,
     120,
     "aac",
     kSourceRates,
     kSourceChannels},
    {"OGG", ".ogg", "", "libtheora", "flac",   0,   0,   0,      "",           "",
     false, 0,      "", "ogg",       "theora", 160, 120, "flac", kSourceRates, kSourceChannels},
    {"PSP",
     "_psp.mp4",
     "psp",
     "mpeg4",
     "libfaac",
     0,
     24000,
     0,
     "",
     "15000/1001",
     false,
     0,
     "",
     "mov,mp4,m4a,3gp,3g2,mj2",
     "mpeg4",
     160,
     120,
     "aac",
     {24000, 24000, 24000},
     kSourceChannels},
    {"RM10", "_rv10.rm", "", "rv10", "",     0,   0,   0,     "",        "",
     false,  0,          "", "rm",   "rv10", 160, 112, "ac3", kAc3Rates, kSourceChannels},
    {"RM20", "_rv20.rm", "", "rv20", "",     0,   0,   0,     "",        "",
     false,  0,          "", "rm",   "rv20", 160, 120, "ac3", kAc3Rates, kSourceChannels},
    {"SWF",
     ".swf",
     "",
     "",
     "",
     0,
     22050,
     0,
     "",
     "",
     false,
     0,
     "",
     "swf",
     "flv1",
     160,
     120,
     "mp3",
     {22050, 22050, 22050},
     kUpToStereo},
    {"WMV", ".wmv", "", "wmv2", "wmav2", 0,   0,   0,       "",           "",
     false, 0,      "", "asf",  "wmv2",  160, 120, "wmav2", kSourceRates, kUpToStereo},
    {"M1V", ".m1v", "", "",          "",           0,   0,   0,  "",       "",
     false, 0,      "", "mpegvideo", "mpeg1video", 160, 120, "", kNoAudio, kNoAudio},
    {"M2V", ".m2v", "", "",          "",           0,   0,   0,  "",       "",
     false, 0,      "", "mpegvideo", "mpeg2video", 160, 120, "", kNoAudio, kNoAudio},
    {"AAC", ".aac", "",     "",    "", 0, 0, 0,     "",           "",
     false, 0,      "vn=1", "aac", "", 0, 0, "aac", kSourceRates, kSourceChannels},
    {"AC3", ".ac3", "",     "",    "", 0, 0, 0,     "",        "",
     false, 0,      "vn=1", "ac3", "", 0, 0, "ac3", kAc3Rates, kSourceChannels},
    {"MP2", ".mp2", "",     "",    "", 0, 0, 0,     "",           "",
     false, 0,      "vn=1", "mp3", "", 0, 0, "mp2", kSourceRates, kUpToStereo},
    {"MP3", ".mp3", "",     "",    "", 0, 0, 0,     "",           "",
     false, 0,      "vn=1", "mp3", "", 0, 0, "mp3", kSourceRates, kUpToStereo},
    {"WAV", ".wav", "",     "",    "", 0, 0, 0,           "",           "",
     false, 0,      "vn=1", "wav", "", 0, 0, "pcm_s16le", kSourceRates, kSourceChannels},
    {"WMA", ".wma", "",     "",    "wmav2", 0, 0, 0,       "",           "",
     true,  0,      "vn=1", "asf", "",      0, 0, "wmav2", kSourceRates, kUpToStereo},
};

struct Clip {
  const char* name;
  std::string (*make)();
};
const Clip kClips[] = {
    {"plain", testclips::VideoWithAudio}, {"odd", testclips::OddVideo}, {"surround", testclips::Surround}};

using Param = std::tuple<int, int>;  // format, clip

class FormatTable : public ::testing::TestWithParam<Param> {};

TEST_P(FormatTable, ConvertsClipToExpectedStreams) {
  const FormatCase& f = kFormats[std::get<0>(GetParam())];
  const int clip = std::get<1>(GetParam());
  TInputOptions in = InputFor(kClips[clip].make(), f.inputExt);
  TOutputOptions out;
  out.FileExt = f.fileExt;
  out.FileName = OutPath(std::string("table_") + f.name + "_" + kClips[clip].name + "_(new)" + f.fileExt);
  out.FileFormat = f.fileFormat;
  out.VideoCodec = f.videoCodec;
  out.AudioCodec = f.audioCodec;
  out.AudioChannels = f.audioChannels;
  out.AudioSampleRate = f.audioSampleRate;
  out.AudioBitrate = f.audioBitrate;
  out.FrameSize = f.frameSize;
  out.FrameRate = f.frameRate;
  out.DisableVideo = f.disableVideo;
  out.TargetType = f.targetType;
  out.TargetMode = f.targetType ? 1 : 0;
  out.Overwrite = true;

  std::string error;
  ASSERT_TRUE(CheckInput(in, error)) << error;
  ASSERT_TRUE(CheckOutput(in, out, error)) << error;
  const RunOutcome run = Convert(in, out);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  EXPECT_FALSE(run.result.failed);

  const testprobe::FileFacts facts = testprobe::ProbeOutput(out.FileName);
  ASSERT_TRUE(facts.opened) << facts.error;
  EXPECT_EQ(facts.container, f.container);
  // As long as the source's streams, within a frame or two of the slowest stream.
  const testprobe::FileFacts source = testprobe::ProbeOutput(in.FileName);
  const double frameSec = std::max({1.0 / 15, facts.audio.longestPacketSec, source.audio.longestPacketSec});
  if (*f.videoOut) {
    ASSERT_TRUE(facts.video.present);
    EXPECT_EQ(facts.video.codec, f.videoOut);
    EXPECT_EQ(facts.video.width, f.width);
    EXPECT_EQ(facts.video.height, f.height);
    EXPECT_NEAR(facts.video.durationSec, source.video.durationSec, 2 * frameSec);
  } else {
    EXPECT_FALSE(facts.video.present);
  }
  if (*f.audioOut) {
    ASSERT_TRUE(facts.audio.present);
    EXPECT_EQ(facts.audio.codec, f.audioOut);
    EXPECT_EQ(facts.audio.sampleRate, f.rates[clip]);
    EXPECT_EQ(facts.audio.channels, f.channels[clip]);
    EXPECT_NEAR(facts.audio.durationSec, source.audio.durationSec, 2 * frameSec);
  } else {
    EXPECT_FALSE(facts.audio.present);
  }
}

std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
  return std::string(kFormats[std::get<0>(info.param)].name) + "_" + kClips[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FormatTable,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kFormats))),
                                            ::testing::Range(0, static_cast<int>(std::size(kClips)))),
                         ParamName);

}  // namespace
