// Further conversion cases: clips, option lines, filters, volume, crop and pad, tags, the
// adjustments that the encoders and containers force, bad inputs, no data lost, stop and pause.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/convert/output/TempOutputFile.h"
#include "tests/engine_transcode/OutputProbe.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"

using namespace transcodetest;
namespace fs = std::filesystem;

namespace {

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  // Test names come straight from each case's name field, so those names must be unique and use
  // only letters, digits and '_'.
  return param.param.name;
}

// The output goes in the test folder as <name>_(new)<ext> and may replace an earlier run's file;
// tests that need other behaviour change Overwrite or FileName afterwards.
TOutputOptions OutputFor(const std::string& name, const std::string& ext) {
  TOutputOptions out;
  out.FileExt = ext;
  out.FileName = OutPath(name + "_(new)" + ext);
  out.Overwrite = true;
  return out;
}

// A picture whose top-left quarter is white and the rest black: every flip moves it.
std::string QuarterClip() {
  // 160x120 at 25 fps for 1 s; the white box is 80x60 at the origin, exactly the top-left quarter.
  return testclips::Make(
      "quarter.mp4",
      "-f lavfi -i color=c=black:s=160x120:r=25:d=1,drawbox=x=0:y=0:w=80:h=60:c=white:t=fill "
      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p");
}
std::string LongClip() {
  // 20 s of picture at 25 fps with a 20 s sine; -shortest keeps both streams the same length,
  // which the 20000 ms totals in ClipRange and Running rely on.
  return testclips::Make(
      "long.mkv",
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=20 -f lavfi -i sine=sample_rate=44100:duration=20 "
      "-c:v mpeg4 -q:v 10 -c:a mp2 -shortest");
}
// The same in MPEG-TS, one group of pictures from end to end: a seek lands on any picture.
std::string LongGopTs() {
  // -g 600 at 25 fps puts 24 s between key frames, more than the 20 s clip, so only the first
  // picture is a key frame; the audio is copied from LongClip.
  return testclips::Make("long_gop.ts",
                         "-i '" + LongClip() + "' -c:v libx264 -preset ultrafast -g 600 -c:a copy");
}
// 1 s of picture with no audio stream at all, for the outputs that need sound.
std::string VideoOnlyClip() {
  return testclips::Make(
      "silent.mp4",
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
}
// A source at 30000/1001 fps with sound; ntsc_guessed expects 29.97 fps to be kept.
std::string NtscClip() {
  return testclips::Make(
      "ntsc.mp4",
      "-f lavfi -i testsrc=size=160x120:rate=30000/1001:duration=1 -f lavfi -i sine=duration=1 "
      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest");
}
// A yuv444p source, for the pixel_format case.
std::string Yuv444Clip() {
  return testclips::Make(
      "yuv444.mkv",
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -c:v libx264 -preset ultrafast -pix_fmt yuv444p");
}
std::string CoverArtClip() {
  // An MP3 whose PNG stream is marked attached_pic, so the second stream is cover art rather than
  // video.
  const std::string picture = testclips::StillImage();
  return testclips::Make(
      "cover.mp3",
      "-f lavfi -i sine=duration=1 -i '" + picture +
          "' -map 0 -map 1 -c:a libmp3lame -c:v png -disposition:v attached_pic -id3v2_version 3");
}
std::string TwoAudioClip() {
  // One picture stream and two sound streams, at 440 and 880 Hz.
  return testclips::Make(
      "twoaudio.mkv",
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -f lavfi -i sine=frequency=440:duration=1 "
      "-f lavfi -i sine=frequency=880:duration=1 -map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast "
      "-pix_fmt yuv420p -c:a aac -shortest");
}
// The quarter clip with a display matrix that asks players to turn it a quarter counterclockwise
// (the mov muxer's "rotate" tag writes it so).
std::string TurnedQuarterClip() {
  // Copies the streams unchanged; only the rotate tag is added.
  return testclips::Make("turned.mp4", "-i '" + QuarterClip() + "' -c copy -metadata:s:v rotate=90");
}
std::string ToneWav() { return testclips::AudioOnly(); }

// ---- clip start, duration and time stamps

struct ClipCase {
  const char* name;
  // A negative start or duration sets none: the clip then runs from the source's start, or to its
  // end.
  int startMs;
  int durationMs;
  bool copyTimestamp;
  double expectSec;       // length of each stream
  double expectFirstSec;  // first time stamp
  bool longGopTs = false;
};

class ClipRange : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipRange, CutsAccurately) {
  const ClipCase& c = GetParam();
  TInputOptions in = InputFor(c.longGopTs ? LongGopTs() : LongClip());
  in.StartTime = c.startMs;
  TOutputOptions out = OutputFor(std::string("clip_") + c.name, ".mkv");
  out.Duration = c.durationMs;
  // CopyTimestamp keeps the source's time stamps, so the first picture stays at the clip's start
  // (5.3 s in kept_stamps) instead of 0.
  out.CopyTimestamp = c.copyTimestamp;
  const RunOutcome run = Convert(in, out);
  ASSERT_TRUE(run.result.finished) << run.result.message;
  const auto facts = testprobe::ProbeOutput(out.FileName);
  EXPECT_NEAR(facts.video.durationSec, c.expectSec, 0.08);
  EXPECT_NEAR(facts.audio.durationSec, c.expectSec, 0.08);
  EXPECT_NEAR(facts.video.firstSec, c.expectFirstSec, 0.08);
  // The reported total is the clip's length: the duration when it is set, else 20000 ms less the
  // start. to_end gives 20000 - 18800 = 1200; from_start gives its 700.
  EXPECT_NEAR(static_cast<double>(run.lastTotalMs),
              c.durationMs > 0 ? c.durationMs : 20000 - std::max(0, c.startMs), 50);
  // The last reported position must reach the clip's end, within 120 ms.
  EXPECT_NEAR(static_cast<double>(run.lastPositionMs), c.expectSec * 1000, 120);
}

// ts_one_gop cuts from 5.3 s in a stream whose only key frame is the first, yet it must give the
// same lengths and start as middle.
INSTANTIATE_TEST_SUITE_P(Cases, ClipRange,
                         ::testing::Values(ClipCase{"middle", 5300, 1500, false, 1.5, 0.0},
                                           ClipCase{"from_start", -1, 700, false, 0.7, 0.0},
                                           ClipCase{"to_end", 18800, -1, false, 1.2, 0.0},
                                           ClipCase{"kept_stamps", 5300, 1000, true, 1.0, 5.3},
                                           ClipCase{"ts_one_gop", 5300, 1500, false, 1.5, 0.0, true}),
                         CaseName<ClipCase>);

// ---- the five picture effects, checked on the picture

struct FilterCase {
  const char* name;
  const char* filters;
  int width, height;
  int whiteQuarter;  // 0 top left, 1 top right, 2 bottom left, 3 bottom right
  // When negated, every quarter except the white one must be bright, and the white one dark.
  bool negated;
};

class PictureEffects : public ::testing::TestWithParam<FilterCase> {};

TEST_P(PictureEffects, MoveTheWhiteQuarter) {
  const FilterCase& c = GetParam();
  TOutputOptions out = OutputFor(std::string("fx_") + c.name, ".mp4");
  out.VideoFilters = c.filters;
  const RunOutcome run = Convert(InputFor(QuarterClip()), out);
  ASSERT_TRUE(run.result.finished) << run.result.message << run.Log();
  const testprobe::Luma luma = testprobe::FirstFrameLuma(out.FileName);
  ASSERT_EQ(luma.width, c.width);
  ASSERT_EQ(luma.height, c.height);
  // Each quarter is sampled inside a margin of 1/8 of the size, to keep out edges softened by
  // scaling or chroma subsampling: for 160x120 the top-left quarter is read from (20,15) to
  // (60,45).
  const int w = luma.width, h = luma.height, mx = w / 8, my = h / 8;
  const double quarters[4] = {
      luma.Mean(mx, my, w / 2 - mx, h / 2 - my), luma.Mean(w / 2 + mx, my, w - mx, h / 2 - my),
      luma.Mean(mx, h / 2 + my, w / 2 - mx, h - my), luma.Mean(w / 2 + mx, h / 2 + my, w - mx, h - my)};
  for (int q = 0; q < 4; ++q) {
    // Bright where the white quarter is, or everywhere else when negated; the != acts as an
    // exclusive or.
    const bool bright = (q == c.whiteQuarter) != c.negated;
    if (bright)
      EXPECT_GT(quarters[q], 200) << "quarter " << q;
    else
      EXPECT_LT(quarters[q], 40) << "quarter " << q;
  }
}

TEST(PictureEffects, TheSourcesDisplayRotationIsApplied) {
  TOutputOptions out = OutputFor("fx_turned_source", ".mp4");
  const RunOutcome run = Convert(InputFor(TurnedQuarterClip()), out);
  ASSERT_TRUE(run.result.finished) << run.result.message;
  const testprobe::Luma luma = testprobe::FirstFrameLuma(out.FileName);
  // The quarter turn swaps width and height: 160x120 becomes 120x160.
  ASSERT_EQ(luma.width, 120);
  ASSERT_EQ(luma.height, 160);
  // Turned counterclockwise, the top-left quarter is now at the bottom left.
  EXPECT_GT(luma.Mean(10, 90, 50, 150), 200);
  EXPECT_LT(luma.Mean(10, 10, 50, 70), 40);
  EXPECT_LT(luma.Mean(70, 90, 110, 150), 40);
}

// In all_but_rotate, the two flips move the white to the bottom right (3), negate makes that
// quarter the only dark one, and the scale doubles the size.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureEffects,
    ::testing::Values(FilterCase{"none", "", 160, 120, 0, false},
                      FilterCase{"vflip", "vflip", 160, 120, 2, false},
                      FilterCase{"hflip", "hflip", 160, 120, 1, false},
                      FilterCase{"negate", "negate", 160, 120, 0, true},
                      FilterCase{"scale", "scale=80:60", 80, 60, 0, false},
                      // Degrees: as radians, 180 would turn the picture by about 233 degrees.
                      FilterCase{"rotate", "rotate=180", 160, 120, 3, false},
                      FilterCase{"all_but_rotate", "vflip,hflip,negate,scale=320:240", 320, 240, 3, true}),
    CaseName<FilterCase>);

// ---- crop, pad and the final frame size

struct FrameCase {
  const char* name;
  int cropT, cropB, cropL, cropR;
  int padT, padB, padL, padR;
  const char* frameSize;
  const char* aspect;
  int width, height;
};

class CropAndPad : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CropAndPad, GiveTheFinalSize) {
  const FrameCase& c = GetParam();
  TOutputOptions out = OutputFor(std::string("frame_") + c.name, ".mp4");
  out.CropTop = c.cropT, out.CropBottom = c.cropB, out.CropLeft = c.cropL, out.CropRight = c.cropR;
  out.PadTop = c.padT, out.PadBottom = c.padB, out.PadLeft = c.padL, out.PadRight = c.padR;
  out.PadColor = 0x0000FF;  // red, in 0x00BBGGRR
  out.FrameSize = c.frameSize;
  out.AspectRatio = c.aspect;
  const RunOutcome run = Convert(InputFor(QuarterClip()), out);
  ASSERT_TRUE(run.result.finished) << run.result.message << run.Log();
  const testprobe::Luma luma = testprobe::FirstFrameLuma(out.FileName);
  ASSERT_EQ(luma.width, c.width);
  ASSERT_EQ(luma.height, c.height);
  // The pad colour is checked only with at least 8 pad rows at the top; rows 0 to padT-4 stay
  // clear of the picture's edge.
  if (c.padT >= 8) {
    // Red's luma is about 81; blue's would be about 41, black 16.
    const double pad = luma.Mean(0, 0, luma.width, c.padT - 4);
    EXPECT_GT(pad, 65);
    EXPECT_LT(pad, 100);
  }
  // Only the aspect case sets an aspect string; the display aspect stored in the output must then
  // be 16:9.
  if (*c.aspect) {
    EXPECT_NEAR(testprobe::ProbeOutput(out.FileName).video.displayAspect, 16.0 / 9, 0.01);
  }
}

// Expected sizes: crop takes 20+20 from 160 and 10+10 from 120, giving 120x100; pad adds 16+16 and
// 8+8, giving 192x136; a FrameSize fixes the final size whatever crop and pad do; the negative
// crop is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, CropAndPad,
    ::testing::Values(FrameCase{"crop", 10, 10, 20, 20, 0, 0, 0, 0, "", "", 120, 100},
                      FrameCase{"pad", 0, 0, 0, 0, 8, 8, 16, 16, "", "", 192, 136},
                      FrameCase{"pad_in_size", 0, 0, 0, 0, 20, 20, 0, 0, "320x240", "", 320, 240},
                      FrameCase{"crop_pad_size", 20, 20, 0, 0, 10, 10, 10, 10, "352x288", "", 352, 288},
                      FrameCase{"negative_ignored", -2, 0, 0, 0, 0, 0, 0, 0, "", "", 160, 120},
                      FrameCase{"aspect", 0, 0, 0, 0, 0, 0, 0, 0, "320x240", "16:9", 320, 240}),
    CaseName<FrameCase>);

// ---- volume

TEST(Volume, ScalesByNOver256AndLeavesOtherValuesAlone) {
  // -1 leaves the level as it is and 0 silences it; any other value scales by N/256, so 128 halves
  // the level and 512 doubles it.
  const struct {
    int volume;
    double ratio;
  } cases[] = {{256, 1.0}, {-1, 1.0}, {128, 0.5}, {512, 2.0}, {0, 0.0}};
  double reference = 0;
  for (const auto& c : cases) {
    TOutputOptions out = OutputFor("volume_" + std::to_string(c.volume), ".wav");
    out.AudioVolume = c.volume;
    // vn=1 in the input options drops any picture, so the WAV holds the sound only.
    const RunOutcome run = Convert(InputFor(ToneWav(), "vn=1"), out);
    ASSERT_TRUE(run.result.finished) << run.result.message;
    const double level = testprobe::AudioLevel(out.FileName);
    if (c.volume == 256) reference = level;
    // The 256 case comes first and sets the reference every later level is divided by; the assert
    // stops the loop if that reference is silent.
    ASSERT_GT(reference, 0.01);
    EXPECT_NEAR(level / reference, c.ratio, 0.03) << "volume " << c.volume;
  }
}

// ---- the encoders' and containers' adjustments, each with its log line

struct AdjustmentCase {
  const char* name;
  std::string (*clip)();
  // setUp changes the options before the run; check then judges the probed output.
  std::function<void(TInputOptions&, TOutputOptions&)> setUp;
  const char* logged;  // part of the Info line that explains it
  std::function<void(const testprobe::FileFacts&)> check;
};

std::string PlainClip() { return testclips::VideoWithAudio(); }
std::string OddClip() { return testclips::OddVideo(); }
std::string SurroundClip() { return testclips::Surround(); }

// Each case also depends on ExtensionOf for its container, because the same options are adjusted
// differently in .3gp, .rm, .avi, .mpg or .mp4.
const AdjustmentCase kAdjustments[] = {
    {"libfaac_is_aac", PlainClip, [](auto&, auto& o) { o.AudioCodec = "libfaac"; },
     "Audio encoder \"libfaac\" is not in this FFmpeg: using \"aac\"",
     [](const auto& f) { EXPECT_EQ(f.audio.codec, "aac"); }},
    {"amr_default_is_aac", PlainClip, [](auto&, auto& o) { o.FrameSize = "176x144"; },
     "No encoder for the container's default audio codec \"amr_nb\": using \"aac\"",
     [](const auto& f) { EXPECT_EQ(f.audio.codec, "aac"); }},
    {"rv10_grid", OddClip, [](auto&, auto& o) { o.VideoCodec = "rv10"; },
     "Frame size 161x121 changed to 160x112",
     [](const auto& f) {
       // 160x112 is 161x121 brought down to multiples of 16.
       EXPECT_EQ(f.video.width, 160);
       EXPECT_EQ(f.video.height, 112);
     }},
    {"xvid_even", OddClip, [](auto&, auto& o) { o.VideoCodec = "libxvid"; },
     "Frame size 161x121 changed to 160x120",
     [](const auto& f) {
       // libxvid output probes as codec mpeg4; 161 is rounded down to the even 160.
       EXPECT_EQ(f.video.codec, "mpeg4");
       EXPECT_EQ(f.video.width, 160);
     }},
    {"h263_sizes", PlainClip, [](auto&, auto&) {}, "Frame size 160x120 changed to 176x144",
     [](const auto& f) {
       // In .3gp a 160x120 source comes out at 176x144, as the logged line says.
       EXPECT_EQ(f.video.width, 176);
       EXPECT_EQ(f.video.height, 144);
     }},
    {"mpeg1_rate", OddClip, [](auto&, auto&) {}, "Frame rate 15 changed to 24000/1001",
     [](const auto& f) { EXPECT_NEAR(f.video.frameRate, 23.976, 0.01); }},
    {"mpeg2_rate", PlainClip, [](auto&, auto& o) { o.FrameRate = "10"; },
     "Frame rate 10 changed to 24000/1001",
     [](const auto& f) { EXPECT_NEAR(f.video.frameRate, 23.976, 0.01); }},
    {"ac3_rate", OddClip, [](auto& i, auto&) { i.ExtOptions = "vn=1"; },
     "Sample rate 22050 Hz changed to 32000 Hz", [](const auto& f) { EXPECT_EQ(f.audio.sampleRate, 32000); }},
    {"mp2_downmix", SurroundClip, [](auto& i, auto&) { i.ExtOptions = "vn=1"; },
     "changed to stereo for encoder \"mp2\"", [](const auto& f) { EXPECT_EQ(f.audio.channels, 2); }},
    {"pixel_format", Yuv444Clip, [](auto&, auto&) {}, "Pixel format yuv444p changed to yuv420p",
     [](const auto& f) { EXPECT_EQ(f.video.codec, "h264"); }},
    {"divx_in_avi", PlainClip,
     [](auto&, auto& o) {
       // In AVI the DIVX tag is written as asked.
       o.VideoCodec = "mpeg4";
       o.VideoTag = "DIVX";
     },
     "", [](const auto& f) { EXPECT_EQ(f.video.tag, "DIVX"); }},
    {"divx_dropped_in_mp4", PlainClip,
     [](auto&, auto& o) {
       // In MP4 the same tag is not written, and the probe sees the muxer's own mp4v.
       o.VideoCodec = "mpeg4";
       o.VideoTag = "DIVX";
     },
     "Video tag \"DIVX\" does not fit mpeg4 in \"mp4\": not written",
     [](const auto& f) { EXPECT_EQ(f.video.tag, "mp4v"); }},
    {"flac_in_mp4", PlainClip, [](auto&, auto& o) { o.AudioCodec = "flac"; },
     "Audio encoder \"flac\" cannot be written to \"mp4\": using \"aac\"",
     [](const auto& f) { EXPECT_EQ(f.audio.codec, "aac"); }},
    {"cover_art", CoverArtClip, [](auto&, auto&) {}, "is cover art, not video",
     [](const auto& f) {
       // The MP3's PNG is cover art, so the MP4 gets no video stream, only the sound converted to
       // aac.
       EXPECT_FALSE(f.video.present);
       EXPECT_EQ(f.audio.codec, "aac");
     }},
    {"one_audio_stream", TwoAudioClip, [](auto&, auto&) {}, "The source has 2 audio streams",
     [](const auto& f) {
       // Although the source has two audio streams, the output still has a picture and a sound;
       // only the log mentions the second audio stream.
       EXPECT_TRUE(f.video.present);
       EXPECT_TRUE(f.audio.present);
     }},
    {"ntsc_guessed", NtscClip, [](auto&, auto& o) { o.TargetType = 1; }, "",
     [](const auto& f) {
       // TargetType 1 with a 30000/1001 source must give height 240 at 29.97 fps.
       EXPECT_EQ(f.video.height, 240);
       EXPECT_NEAR(f.video.frameRate, 29.97, 0.01);
     }},
    {"ntsc_chosen", PlainClip,
     [](auto&, auto& o) {
       o.TargetType = 3;
       o.NormType = 2;
     },
     "",
     [](const auto& f) {
       EXPECT_EQ(f.video.width, 720);
       EXPECT_EQ(f.video.height, 480);
     }},
    {"user_size_wins", PlainClip,
     [](auto&, auto& o) {
       // An explicit FrameSize wins over the size that TargetType 3 would give, while that
       // target's audio codec, ac3, is still used.
       o.TargetType = 3;
       o.FrameSize = "352x288";
     },
     "",
     [](const auto& f) {
       EXPECT_EQ(f.video.width, 352);
       EXPECT_EQ(f.video.height, 288);
       EXPECT_EQ(f.audio.codec, "ac3");
     }},
    {"audio_source_to_mp4", ToneWav, [](auto&, auto&) {}, "",
     [](const auto& f) {
       EXPECT_FALSE(f.video.present);
       EXPECT_EQ(f.audio.codec, "aac");
     }},
    {"still_image_to_mp4", testclips::StillImage, [](auto&, auto&) {}, "",
     [](const auto& f) {
       // A still image becomes 160 pixels wide video with no sound.
       EXPECT_EQ(f.video.width, 160);
       EXPECT_FALSE(f.audio.present);
     }},
    {"vn_drops_video", PlainClip, [](auto& i, auto&) { i.ExtOptions = "vn=1"; }, "",
     [](const auto& f) {
       // vn=1 on the input drops the picture but keeps the sound.
       EXPECT_FALSE(f.video.present);
       EXPECT_TRUE(f.audio.present);
     }},
};
// The container each case writes, by name.
std::string ExtensionOf(const std::string& name) {
  // Names not listed here write .mp4, so a new case in another container needs a line here.
  if (name == "amr_default_is_aac" || name == "h263_sizes") return ".3gp";
  if (name == "rv10_grid") return ".rm";
  if (name == "mpeg1_rate") return ".m1v";
  if (name == "mpeg2_rate") return ".m2v";
  if (name == "ac3_rate") return ".ac3";
  if (name == "mp2_downmix") return ".mp2";
  if (name == "divx_in_avi" || name == "xvid_even") return ".avi";
  if (name == "pixel_format") return ".mkv";
  // rfind at position 0 tests for the prefix: both ntsc cases write .mpg.
  if (name.rfind("ntsc", 0) == 0 || name == "user_size_wins") return ".mpg";
  return ".mp4";
}

class Adjustments : public ::testing::TestWithParam<AdjustmentCase> {};

TEST_P(Adjustments, AreMadeAndLogged) {
  const AdjustmentCase& c = GetParam();
  TInputOptions in = InputFor(c.clip());
  TOutputOptions out = OutputFor(std::string("adjust_") + c.name, ExtensionOf(c.name));
  // The case's options go on top of OutputFor's defaults, just before the run.
  c.setUp(in, out);
  const RunOutcome run = Convert(in, out);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  // An empty logged text means the case checks only the output.
  if (*c.logged) {
    EXPECT_TRUE(run.Logged(c.logged)) << run.Log();
  }
  const auto facts = testprobe::ProbeOutput(out.FileName);
  ASSERT_TRUE(facts.opened) << facts.error;
  c.check(facts);
}

INSTANTIATE_TEST_SUITE_P(Cases, Adjustments, ::testing::ValuesIn(kAdjustments), CaseName<AdjustmentCase>);

// ---- option lines

TEST(OptionLines, GoToTheirObjectsAndUnknownOnesAreWarned) {
  TOutputOptions out = OutputFor("optionlines", ".mp4");
  // g is a codec option and movflags an option of the mp4 muxer, so only the made-up third line
  // may be warned about; the lines end in CRLF, the last one included.
  out.ExtOptions = "g=5\r\nmovflags=+faststart\r\nno_such_option=1\r\n";
  const RunOutcome run = Convert(InputFor(testclips::VideoWithAudio()), out);
  ASSERT_TRUE(run.result.finished) << run.result.message;
  EXPECT_TRUE(run.Logged("Option line \"no_such_option=1\" applies to nothing")) << run.Log();
  EXPECT_FALSE(run.Logged("\"g=5\" applies")) << run.Log();
  EXPECT_FALSE(run.Logged("\"movflags=+faststart\" applies")) << run.Log();
}

// ---- bad inputs, and no data lost on failure

void WriteFile(const std::string& path, const std::string& content) {
  // Replaces the file's whole content; the unnamed stream is flushed and closed at the end of the
  // statement.
  std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // Reads the whole file as bytes; a missing file gives an empty string.
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string TruncatedClip() {
  const std::string whole =
      testclips::Make("four.mkv",
                      "-f lavfi -i testsrc=size=160x120:rate=25:duration=4 -f lavfi -i sine=duration=4 "
                      "-c:v mpeg4 -c:a mp2 -shortest");
  // The half-length copy is made only when absent, so later runs reuse it; it keeps the first half
  // of the bytes of the 4 s file.
  const std::string cut = OutPath("four_cut.mkv");
  if (!fs::exists(cut)) {
    const std::string bytes = ReadFile(whole);
    WriteFile(cut, bytes.substr(0, bytes.size() / 2));
  }
  return cut;
}

struct BadInputCase {
  const char* name;
  std::function<std::string()> make;
  const char* message;  // part of the failure text
  // Whether CheckInput must already reject the source; the truncated file is judged only by the
  // conversion.
  bool checkInputFails;
};

class BadInputs : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInputs, FailWithAMessageAndKeepTheExistingOutput) {
  const BadInputCase& c = GetParam();
  const TInputOptions in = InputFor(c.make());
  TOutputOptions out = OutputFor(std::string("bad_") + c.name, ".mp4");
  // An earlier output at the target path, which the failed run must leave as it is.
  WriteFile(out.FileName, "an earlier result");
  std::string error;
  if (c.checkInputFails) {
    EXPECT_FALSE(CheckInput(in, error));
    EXPECT_FALSE(error.empty());
  }
  const RunOutcome run = Convert(in, out);
  EXPECT_TRUE(run.result.failed);
  EXPECT_FALSE(run.result.finished);
  EXPECT_NE(run.result.message.find(c.message), std::string::npos) << run.result.message;
  EXPECT_TRUE(ReadFile(out.FileName) == "an earlier result") << "the existing output was changed";
  // A failed run must leave nothing named after the output's temporary file.
  EXPECT_TRUE(FilesLike(std::string(".bad_") + c.name).empty()) << "a temporary file was left";
}

// missing, empty and text already fail in CheckInput; the 4000 bytes of 'x' hold no container that
// can be opened.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputs,
                         ::testing::Values(BadInputCase{"missing", [] { return OutPath("no_such_file.avi"); },
                                                        "No such file", true},
                                           BadInputCase{"empty",
                                                        [] {
                                                          WriteFile(OutPath("empty.avi"), "");
                                                          return OutPath("empty.avi");
                                                        },
                                                        "Cannot open", true},
                                           BadInputCase{"text",
                                                        [] {
                                                          WriteFile(OutPath("notes.avi"),
                                                                    std::string(4000, 'x'));
                                                          return OutPath("notes.avi");
                                                        },
                                                        "Cannot open", true},
                                           BadInputCase{"truncated", TruncatedClip,
                                                        "The source ended with errors at 00:00:0", false}),
                         CaseName<BadInputCase>);

TEST(NoDataLost, AnExistingOutputIsNotReplacedWithoutOverwrite) {
  TOutputOptions out = OutputFor("keep", ".mp4");
  // Without Overwrite, an existing output is refused both by CheckOutput and by the run itself.
  out.Overwrite = false;
  WriteFile(out.FileName, "precious");
  std::string error;
  EXPECT_FALSE(CheckOutput(InputFor(testclips::VideoWithAudio()), out, error));
  EXPECT_NE(error.find("already exists"), std::string::npos) << error;
  const RunOutcome run = Convert(InputFor(testclips::VideoWithAudio()), out);
  EXPECT_TRUE(run.result.failed);
  EXPECT_TRUE(ReadFile(out.FileName) == "precious") << "the existing output was changed";
}

// Where the end of a conversion puts its file, with what lies in the folder by then.
struct CommitCase {
  const char* name;
  std::string finalName;  // in the test folder
  std::string fileExt;
  bool replaceExisting;
  bool stopped;
  std::vector<std::string> existing;     // made during the conversion, before its end
  std::vector<std::string> untouchable;  // the batch's sources
  std::string expected;                  // where the output lands
};

class CommitRules : public ::testing::TestWithParam<CommitCase> {};

TEST_P(CommitRules, NeverReplaceWhatTheUserDidNotAskToReplace) {
  const CommitCase& c = GetParam();
  // A fresh folder per case, so it holds only the files the case makes.
  const std::string folder = OutPath(std::string("commit_") + c.name + "/");
  fs::remove_all(folder);
  fs::create_directories(folder);
  ff::TempOutputFile temp;
  std::string error;
  // Prepare is called with overwrite set; the replace rule that counts is the one later passed to
  // Commit.
  ASSERT_TRUE(temp.Prepare(folder + c.finalName, /*overwrite=*/true, error)) << error;
  // The temporary name must fit within a 255-byte file name, even for the 250-byte longName cases.
  EXPECT_LE(fs::path(temp.Path()).filename().string().size(), 255u);
  WriteFile(temp.Path(), "converted");
  // These files appear after Prepare, as if made while the conversion ran, so only Commit can
  // notice them.
  for (const std::string& name : c.existing) WriteFile(folder + name, "precious " + name);
  std::vector<std::string> untouchable;
  for (const std::string& name : c.untouchable) untouchable.push_back(folder + name);
  // Files in untouchable are never replaced, even when replaceExisting allows it, as in
  // anotherTasksSource.
  const ff::CommitRule rule{c.replaceExisting, c.fileExt, &untouchable};
  // A stop keeps the output through KeepPartial under a _(partial) name; otherwise Commit applies
  // the rule.
  ASSERT_TRUE(c.stopped ? temp.KeepPartial(error) : temp.Commit(rule, error)) << error;
  EXPECT_EQ(temp.NamedPath(), folder + c.expected);
  EXPECT_TRUE(ReadFile(folder + c.expected) == "converted");
  for (const std::string& name : c.existing) {
    if (name != c.expected) {
      EXPECT_TRUE(ReadFile(folder + name) == "precious " + name) << name << " was replaced";
    }
  }
  // Only the expected file and the existing ones may remain, so no temporary file is left behind.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == c.expected ||
                std::find(c.existing.begin(), c.existing.end(), name) != c.existing.end())
        << "left behind: " << name;
  }
}

const std::string kLongStem(240, 'n');  // with "_(new).mp4" the name is 250 bytes: it fits

// In appearedTwice the number goes before the extension "_psp.mp4"; _(new_1) and _(new_2) are
// taken, so _(new_3) is used. A stopped output never replaces a file, even with replaceExisting: a
// second stop becomes _(partial_2). In longNameStopped the full name would be 240 + 20 = 260
// bytes, so "_(new)" gives way and 240 + 15 = 255 bytes remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommitRules,
    ::testing::Values(
        CommitCase{"free", "a_(new).mp4", ".mp4", false, false, {}, {}, "a_(new).mp4"},
        CommitCase{"replaced", "a_(new).mp4", ".mp4", true, false, {"a_(new).mp4"}, {}, "a_(new).mp4"},
        CommitCase{"appeared", "a_(new).mp4", ".mp4", false, false, {"a_(new).mp4"}, {}, "a_(new_1).mp4"},
        CommitCase{"appearedTwice",
                   "a_(new_1)_psp.mp4",
                   "_psp.mp4",
                   false,
                   false,
                   {"a_(new_1)_psp.mp4", "a_(new_1)_psp.mp4.txt", "a_(new_2)_psp.mp4"},
                   {},
                   "a_(new_3)_psp.mp4"},
        CommitCase{"anotherTasksSource",
                   "x_(new).wmv",
                   ".wmv",
                   true,
                   false,
                   {"x_(new).wmv"},
                   {"x_(new).wmv"},
                   "x_(new_1).wmv"},
        CommitCase{
            "stopped", "a_(new).mp4", ".mp4", true, true, {"a_(new).mp4"}, {}, "a_(new)_(partial).mp4"},
        CommitCase{"stoppedAgain",
                   "a_(new).mp4",
                   ".mp4",
                   true,
                   true,
                   {"a_(new).mp4", "a_(new)_(partial).mp4"},
                   {},
                   "a_(new)_(partial_2).mp4"},
        CommitCase{
            "longName", kLongStem + "_(new).mp4", ".mp4", false, false, {}, {}, kLongStem + "_(new).mp4"},
        CommitCase{"longNameStopped",
                   kLongStem + "_(new).mp4",
                   ".mp4",
                   false,
                   true,
                   {},
                   {},
                   kLongStem + "__(partial).mp4"}),  // shortened to fit
    CaseName<CommitCase>);

TEST(NoDataLost, AFailureWhileSettingUpKeepsTheExistingOutput) {
  TOutputOptions out = OutputFor("late_failure", ".mp4");
  WriteFile(out.FileName, "precious");
  out.FrameSize = "160x120";
  out.PadLeft = 200;  // leaves no picture: fails while setting up the filters
  const RunOutcome run = Convert(InputFor(testclips::VideoWithAudio()), out);
  EXPECT_TRUE(run.result.failed);
  EXPECT_NE(run.result.message.find("padding"), std::string::npos) << run.result.message;
  EXPECT_TRUE(ReadFile(out.FileName) == "precious") << "the existing output was changed";
  // Nothing named after ".late_failure" may be left behind.
  EXPECT_TRUE(FilesLike(".late_failure").empty());
}

TEST(NoDataLost, AMissingOutputFolderFailsUpFront) {
  TOutputOptions out = OutputFor("unused", ".mp4");
  out.FileName = OutPath("no_such_folder/clip_(new).mp4");
  std::string error;
  // The missing folder is reported before converting by CheckOutput, and again by the run.
  EXPECT_FALSE(CheckOutput(InputFor(testclips::VideoWithAudio()), out, error));
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  const RunOutcome run = Convert(InputFor(testclips::VideoWithAudio()), out);
  EXPECT_TRUE(run.result.failed);
  EXPECT_NE(run.result.message.find("does not exist"), std::string::npos) << run.result.message;
}

TEST(NoDataLost, NamesOutsideAsciiAreWritten) {
  // A name with characters outside ASCII, given in UTF-8.
  TOutputOptions out = OutputFor("\u89c6\u9891 clip", ".avi");
  const RunOutcome run = Convert(InputFor(testclips::VideoWithAudio()), out);
  ASSERT_TRUE(run.result.finished) << run.result.message;
  // std::u8string makes std::filesystem read the bytes as UTF-8 rather than in the narrow
  // encoding, so the check looks for the same name that was written.
  EXPECT_TRUE(fs::exists(fs::path(std::u8string(out.FileName.begin(), out.FileName.end()))));
  EXPECT_TRUE(testprobe::ProbeOutput(out.FileName).video.present);
}

// Outputs that need a sound from a source without one: an audio-only format, and PSP, whose muxer
// takes only a video and an audio stream together.
TEST(NoDataLost, AnOutputThatNeedsSoundFromASourceWithoutItFailsUpFront) {
  struct Case {
    const char* name;
    const char* ext;
    const char* fileFormat;
    const char* inputExt;
  };
  // Both cases share one name: the first drops sound with vn=1 from a source that has none anyway,
  // and the second asks for the psp file format.
  for (const Case& c : {Case{"noaudio", ".mp3", "", "vn=1"}, Case{"noaudio", "_psp.mp4", "psp", ""}}) {
    SCOPED_TRACE(c.ext);
    TOutputOptions out = OutputFor(c.name, c.ext);
    out.FileFormat = c.fileFormat;
    const TInputOptions in = InputFor(VideoOnlyClip(), c.inputExt);
    std::string error;
    EXPECT_FALSE(CheckOutput(in, out, error));
    const RunOutcome run = Convert(in, out);
    EXPECT_TRUE(run.result.failed);
    EXPECT_NE(run.result.message.find("no audio stream"), std::string::npos) << run.result.message;
    // Failing up front means no output file is created at all.
    EXPECT_FALSE(fs::exists(out.FileName));
  }
}

// ---- progress, preview, stop and pause

TEST(Running, ReportsProgressAndPreviewPictures) {
  TOutputOptions out = OutputFor("progress", ".mp4");
  int previews = 0, widest = 0;
  PauseStop control;
  TranscodeCallbacks callbacks;
  int64_t lastPos = -1, lastTotal = -1, lastBytes = -1;
  // Keeps only the last report; the checks below compare it with the finished clip and file.
  callbacks.progress = [&](int64_t pos, int64_t total, int, int64_t bytes) {
    lastPos = pos, lastTotal = total, lastBytes = bytes;
  };
  callbacks.wantPreview = [] { return true; };
  // A preview picture holds one 32-bit value per pixel, and its first pixel must have 0xFF in the
  // top byte; no preview may be wider than 320.
  callbacks.previewFrame = [&](const TFramePicture& p) {
    ++previews;
    widest = std::max(widest, p.Width);
    EXPECT_EQ(p.Pixels.size(), static_cast<size_t>(p.Width) * p.Height);
    EXPECT_EQ(p.Pixels[0] >> 24, 0xFFu);
  };
  bool ffmpegLineSeen = false;
  callbacks.log = [&](TLogLevel, const std::string& line) {
    // Lines tagged "[libx264 @" come from FFmpeg itself, not from the conversion's own messages.
    ffmpegLineSeen |= line.find("[libx264 @") != std::string::npos;
  };
  const TranscodeResult result =
      RunTranscode(InputFor(LongClip()), out, TranscodeSettings{}, control, callbacks);
  ASSERT_TRUE(result.finished) << result.message;
  // Both the total and the last position are near the clip's 20000 ms, and the last byte count
  // equals the finished file's size.
  EXPECT_NEAR(static_cast<double>(lastTotal), 20000, 50);
  EXPECT_NEAR(static_cast<double>(lastPos), 20000, 100);
  EXPECT_EQ(lastBytes, static_cast<int64_t>(fs::file_size(out.FileName)));
  EXPECT_GT(previews, 0);
  EXPECT_LE(widest, 320);
  EXPECT_TRUE(ffmpegLineSeen) << "FFmpeg's own lines reach the conversion's log";
}

TEST(Running, AStopKeepsAPlayableFileUnderItsPartialNameAndTheExistingOutput) {
  TOutputOptions out = OutputFor("stopped", ".mp4");
  const std::string finished(40000, 'f');
  WriteFile(out.FileName, finished);  // a complete earlier result, to be replaced only when finished
  PauseStop control;
  TranscodeCallbacks callbacks;
  callbacks.progress = [&](int64_t pos, int64_t, int, int64_t) {
    // Asks for a stop at the first position past 0, long before the 20 s end.
    if (pos > 0) control.RequestStop();
  };
  const TranscodeResult result =
      RunTranscode(InputFor(LongClip()), out, TranscodeSettings{}, control, callbacks);
  EXPECT_FALSE(result.finished);
  EXPECT_FALSE(result.failed) << result.message;
  EXPECT_TRUE(ReadFile(out.FileName) == finished) << "the stop replaced the finished file";
  // The stopped output is named after the target, with _(partial) added.
  const std::string partial = OutPath("stopped_(new)_(partial).mp4");
  EXPECT_EQ(result.outputFile, partial);
  EXPECT_NE(result.message.find(partial), std::string::npos) << result.message;
  const auto facts = testprobe::ProbeOutput(partial);
  ASSERT_TRUE(facts.opened) << facts.error;
  EXPECT_GT(facts.video.durationSec, 0.1);
  // It holds some picture, but less than the whole 20 s clip.
  EXPECT_LT(facts.video.durationSec, 19.0);
  EXPECT_GT(testprobe::FirstFrameLuma(partial).width, 0);
  EXPECT_TRUE(FilesLike(".stopped").empty()) << "a temporary file was left";
}

TEST(Running, FFmpegLinesReachOnlyTheConversionThatCausedThem) {
  TOutputOptions x264 = OutputFor("parallel_x264", ".mp4");
  TOutputOptions mpeg4 = OutputFor("parallel_mpeg4", ".avi");
  RunOutcome first, second;
  // Two conversions at once; FFmpeg's logging is process-wide, yet the x264 lines must reach only
  // the first conversion's log.
  std::thread a([&] { first = Convert(InputFor(testclips::VideoWithAudio()), x264); });
  std::thread b([&] { second = Convert(InputFor(testclips::VideoWithAudio()), mpeg4); });
  a.join();
  b.join();
  ASSERT_TRUE(first.result.finished && second.result.finished);
  EXPECT_TRUE(first.Logged("[libx264 @")) << first.Log();
  EXPECT_FALSE(second.Logged("[libx264 @")) << second.Log();
}

// The pauses that PauseStop reports to have stopped the work, as they come.
class ParkedReports {
 public:
  explicit ParkedReports(PauseStop& control) {
    // The callback can run on the conversion's thread; the lock guards pauses_, and the notify,
    // sent after the lock is released, wakes WaitFor.
    control.OnParked([this](int pause) {
      {
        std::lock_guard lock(mutex_);
        pauses_.push_back(pause);
      }
      changed_.notify_all();
    });
  }
  // Waits (generously) until the pause numbered `pause` has been reported.
  bool WaitFor(int pause) {
    std::unique_lock lock(mutex_);
    // Waits for that number rather than a count, so the order of reports does not matter; gives
    // false after 60 s.
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
      return std::find(pauses_.begin(), pauses_.end(), pause) != pauses_.end();
    });
  }
  // Returns a copy taken under the lock, so callers never read pauses_ while it changes.
  std::vector<int> Pauses() const {
    std::lock_guard lock(mutex_);
    return pauses_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> pauses_;
};

TEST(Running, PauseHoldsTheConversionUntilResumed) {
  TOutputOptions out = OutputFor("paused", ".avi");
  PauseStop control;
  ParkedReports parked(control);
  // The control is paused before the run starts: the conversion must park before writing anything,
  // so no output exists while it waits.
  control.Pause();
  TranscodeResult result;
  std::thread worker([&] {
    result = RunTranscode(InputFor(testclips::VideoWithAudio()), out, TranscodeSettings{}, control, {});
  });
  EXPECT_TRUE(parked.WaitFor(1)) << "the conversion did not stop at the pause";
  EXPECT_FALSE(fs::exists(out.FileName));
  control.Resume();
  worker.join();
  EXPECT_TRUE(result.finished) << result.message;
  EXPECT_TRUE(fs::exists(out.FileName));
  // There was only one pause, so only number 1 may be reported.
  EXPECT_EQ(parked.Pauses(), std::vector<int>{1});
}

// A pause is reported once, when it holds the work, even when it follows a resume so closely
// that the waiting thread never saw the work free.
TEST(Running, EachPauseIsReportedOnceWhenItHoldsTheWork) {
  PauseStop control;
  ParkedReports parked(control);
  // A minimal worker that loops on WaitWhilePaused until the stop makes it return false.
  std::thread work([&] {
    while (control.WaitWhilePaused()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  control.Pause();
  EXPECT_TRUE(parked.WaitFor(1));
  control.Pause();  // already paused: no new pause
  control.Resume();
  // Follows the resume at once, so the worker may never see itself free between the two pauses.
  control.Pause();
  EXPECT_TRUE(parked.WaitFor(2)) << "a pause right after a resume was never reported";
  control.RequestStop();
  work.join();
  // Exactly two reports: the repeated Pause added no number.
  EXPECT_EQ(parked.Pauses(), (std::vector<int>{1, 2}));
}

}  // namespace
