// Every output format converts each generated clip, and the file holds what the record and the
// encoders' adjustments say.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "builder/OptionBuilder.h"
#include "formats/OutputFormats.h"
#include "tests/engine_transcode/OutputProbe.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"

using namespace transcodetest;

namespace {

// Per clip: the plain clip (160x120 25 fps, stereo 44.1 kHz), the odd one (161x121 15 fps, mono
// 22.05 kHz) and the 5.1 one (160x120 25 fps, 48 kHz).
using PerClip = std::array<int, 3>;
constexpr PerClip kSourceRates{44100, 22050, 48000};
constexpr PerClip kAc3Rates{44100, 32000, 48000};   // AC-3 has no 22.05 kHz
constexpr PerClip kOpusRates{48000, 48000, 48000};  // Opus is always read back at 48 kHz
constexpr PerClip kSourceChannels{2, 1, 6};
constexpr PerClip kUpToStereo{2, 1, 2};  // encoders that take no 5.1
constexpr PerClip kNoAudio{0, 0, 0};

struct FormatCase {
  const char* item;  // the format's dialog item; its records come from the option builder
  // What the output holds.
  const char* container;
  const char* videoOut;  // "" for no video
  int width, height;
  const char* audioOut;  // "" for no audio
  PerClip rates;
  PerClip channels;
};

const FormatCase kFormats[] = {
    {"VCD", "mpeg", "mpeg1video", 352, 288, "mp2", {44100, 44100, 44100}, {2, 2, 2}},
    {"SVCD", "mpeg", "mpeg2video", 480, 576, "mp2", {44100, 44100, 44100}, {2, 2, 2}},
    {"DVD", "mpeg", "mpeg2video", 720, 576, "ac3", {48000, 48000, 48000}, {2, 2, 2}},
    {"3GP", "mov,mp4,m4a,3gp,3g2,mj2", "h263", 128, 96, "aac", {8000, 8000, 8000}, {1, 1, 1}},
    {"AVI", "avi", "mpeg4", 160, 120, "mp3", kSourceRates, kUpToStereo},
    {"FLV", "flv", "flv1", 160, 120, "mp3", {22050, 22050, 22050}, kUpToStereo},
    {"iPod", "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", 320, 240, "aac", kSourceRates, kSourceChannels},
    {"MKV", "matroska,webm", "h264", 160, 120, "vorbis", kSourceRates, kSourceChannels},
    {"MOV", "mov,mp4,m4a,3gp,3g2,mj2", "h264", 160, 120, "aac", kSourceRates, kSourceChannels},
    {"MP4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", 160, 120, "aac", kSourceRates, kSourceChannels},
    {"OGG", "ogg", "theora", 160, 120, "flac", kSourceRates, kSourceChannels},
    {"PSP", "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", 160, 120, "aac", {24000, 24000, 24000}, kSourceChannels},
    {"RM10", "rm", "rv10", 160, 112, "ac3", kAc3Rates, kSourceChannels},
    {"RM20", "rm", "rv20", 160, 120, "ac3", kAc3Rates, kSourceChannels},
    {"SWF", "swf", "flv1", 160, 120, "mp3", {22050, 22050, 22050}, kUpToStereo},
    {"WMV", "asf", "wmv2", 160, 120, "wmav2", kSourceRates, kUpToStereo},
    {"M1V", "mpegvideo", "mpeg1video", 160, 120, "", kNoAudio, kNoAudio},
    {"M2V", "mpegvideo", "mpeg2video", 160, 120, "", kNoAudio, kNoAudio},
    {"AAC", "aac", "", 0, 0, "aac", kSourceRates, kSourceChannels},
    {"AC3", "ac3", "", 0, 0, "ac3", kAc3Rates, kSourceChannels},
    {"MP2", "mp3", "", 0, 0, "mp2", kSourceRates, kUpToStereo},
    {"MP3", "mp3", "", 0, 0, "mp3", kSourceRates, kUpToStereo},
    {"WAV", "wav", "", 0, 0, "pcm_s16le", kSourceRates, kSourceChannels},
    {"WMA", "asf", "", 0, 0, "wmav2", kSourceRates, kUpToStereo},
    {"WebM", "matroska,webm", "vp9", 160, 120, "opus", kOpusRates, kSourceChannels},
    {"MP4 (HEVC)", "mov,mp4,m4a,3gp,3g2,mj2", "hevc", 160, 120, "aac", kSourceRates, kSourceChannels},
    {"MKV (AV1)", "matroska,webm", "av1", 160, 120, "opus", kOpusRates, kSourceChannels},
    {"GIF", "gif", "gif", 160, 120, "", kNoAudio, kNoAudio},
    {"M4A", "mov,mp4,m4a,3gp,3g2,mj2", "", 0, 0, "aac", kSourceRates, kSourceChannels},
    {"FLAC", "flac", "", 0, 0, "flac", kSourceRates, kSourceChannels},
    {"Opus", "ogg", "", 0, 0, "opus", kOpusRates, kSourceChannels},
};

// Every format of the catalogue has its case here.
TEST(FormatTable, CoversEveryFormat) {
  for (const formats::OutputFormat& format : formats::kOutputFormats)
    EXPECT_TRUE(std::any_of(std::begin(kFormats), std::end(kFormats), [&](const FormatCase& c) {
      return format.item == c.item;
    })) << format.item;
}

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
  const formats::OutputFormat* format =
      std::find_if(std::begin(formats::kOutputFormats), std::end(formats::kOutputFormats),
                   [&](const formats::OutputFormat& row) { return row.item == f.item; });
  ASSERT_NE(format, std::end(formats::kOutputFormats)) << f.item;
  // The records as the option builder fills them for this format with everything on automatic.
  DialogSnapshot dialog;
  dialog.formatIndex = static_cast<int>(format - formats::kOutputFormats);
  dialog.outPath = OutPath("");
  const ProbeView probe{kClips[clip].make(), "", 0};
  const TInputOptions in = BuildInputOptions(dialog, probe);
  TOutputOptions out = BuildOutputOptions(dialog, probe, NamingContext{});
  // One name per case, so that cases running at the same time never share a file.
  out.FileName = OutPath(std::string("table_") + f.item + "_" + kClips[clip].name + "_(new)" + out.FileExt);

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
  std::string item = kFormats[std::get<0>(info.param)].item;
  // Test names take letters, digits and underscores only: "MP4 (HEVC)" becomes "MP4_HEVC".
  std::string name;
  for (char ch : item)
    if (std::isalnum(static_cast<unsigned char>(ch)))
      name += ch;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  if (!name.empty() && name.back() == '_') name.pop_back();
  return name + "_" + kClips[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FormatTable,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kFormats))),
                                            ::testing::Range(0, static_cast<int>(std::size(kClips)))),
                         ParamName);

}  // namespace
