// Encoders and muxers that take less than a source gives: each gets parameters it accepts, with a
// line in the log, instead of failing the conversion.

#include <gtest/gtest.h>

#include <algorithm>

#include "builder/Choices.h"
#include "builder/OptionBuilder.h"
#include "engine/convert/output/EncoderChoice.h"
#include "tests/engine_transcode/OutputProbe.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"

using namespace transcodetest;

namespace {

// Hi-res FLAC as music downloads come: 24-bit stereo at 96 or 192 kHz.
std::string HiResFlac(int rate) {
  // The rate string names the clip's file, so each rate gets its own file, and it sets the sine
  // generator's sample rate.
  const std::string r = std::to_string(rate);
  return testclips::Make("hires" + r + ".flac", "-f lavfi -i sine=frequency=1000:sample_rate=" + r +
                                                    ":duration=2 -ac 2 -c:a flac -sample_fmt s32");
}

// As phones record: a 90 kHz time scale whose average rate (2790000/92999) has an inverse that
// MPEG-4's 16-bit time base cannot hold.
std::string PhoneRateVideo() {
  return testclips::Make(
      "phonerate.mp4",
      "-f lavfi -i testsrc=size=160x120:rate=1000000/33333:duration=1 -c:v libx264 -preset "
      "ultrafast -pix_fmt yuv420p -video_track_timescale 90000");
}

// A 25 fps video with a 48 kHz tone in MKV, cut by -shortest to the shorter stream; the SWF case
// starts from its 48 kHz audio.
std::string Tone48k() {
  return testclips::Make(
      "tone48k.mkv",
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -f lavfi -i sine=sample_rate=48000:duration=1 "
      "-c:v mpeg4 -c:a aac -shortest");
}

// The records the option builder makes for a format of the dialog's list.
void BuilderRecords(const std::string& format, const std::string& source, int64_t durationUs,
                    TInputOptions& in, TOutputOptions& out) {
  // Only the format and the output folder are set; every other dialog choice stays at its starting
  // value. A format missing from the list fails the test here.
  DialogSnapshot dialog;
  const auto it = std::find(choices::kFormats.begin(), choices::kFormats.end(), format);
  ASSERT_NE(it, choices::kFormats.end()) << format;
  dialog.formatIndex = static_cast<int>(it - choices::kFormats.begin());
  dialog.outPath = OutPath("");
  const ProbeView probe{source, {}, durationUs};
  // The naming callback answers false for every path, so the builder never finds an existing file
  // when it picks the output name.
  out = BuildOutputOptions(dialog, probe, NamingContext{[](const std::string&) { return false; }, {}});
  in = BuildInputOptions(dialog, probe);
}

// Two rates times two formats make four conversions of a 2 s source.
TEST(EncoderLimits, HiResFlacConvertsToWindowsMedia) {
  for (const int rate : {96000, 192000}) {
    for (const char* format : {"WMA", "WMV"}) {
      SCOPED_TRACE(std::string(format) + " from " + std::to_string(rate));
      TInputOptions in;
      TOutputOptions out;
      // 2'000'000 is the source's length in microseconds, matching the generator's duration=2.
      BuilderRecords(format, HiResFlac(rate), 2'000'000, in, out);
      const RunOutcome run = Convert(in, out);
      ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
      EXPECT_TRUE(
          run.Logged("Sample rate " + std::to_string(rate) + " Hz changed to 48000 Hz for encoder \"wmav2\""))
          << run.Log();
      // The probe checks that the codec, the 48 kHz rate and the 2 s length all hold after
      // resampling.
      const auto facts = testprobe::ProbeOutput(out.FileName);
      EXPECT_EQ(facts.audio.codec, "wmav2");
      EXPECT_EQ(facts.audio.sampleRate, 48000);
      EXPECT_NEAR(facts.audio.durationSec, 2.0, 0.1);
    }
  }
}

// Each case pairs an output extension with a source and the MP3 rate expected: 48 kHz becomes
// 44100 for SWF, and 32 kHz becomes 22050 for FLV.
TEST(EncoderLimits, MuxersGetTheMp3RatesTheyHold) {
  const struct {
    const char* ext;
    std::string source;
    int rate;  // chosen for the output
  } cases[] = {
      {".swf", Tone48k(), 44100},
      {".flv", testclips::Make("tone32k.wav", "-f lavfi -i sine=sample_rate=32000:duration=1"), 22050}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ext);
    TOutputOptions out;
    // Apart from the name and overwrite, the record stays at its defaults, so the test depends on
    // the engine picking libmp3lame for these extensions, as the log check expects.
    out.FileName = OutPath(std::string("mp3rate") + c.ext);
    out.Overwrite = true;
    const RunOutcome run = Convert(InputFor(c.source), out);
    ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
    EXPECT_TRUE(run.Logged("changed to " + std::to_string(c.rate) + " Hz for encoder \"libmp3lame\""))
        << run.Log();
    EXPECT_EQ(testprobe::ProbeOutput(out.FileName).audio.sampleRate, c.rate);
  }
}

TEST(EncoderLimits, Mpeg4GetsARateItsHeaderHolds) {
  TOutputOptions out;
  out.FileName = OutPath("phonerate.avi");
  out.Overwrite = true;
  const RunOutcome run = Convert(InputFor(PhoneRateVideo()), out);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  EXPECT_TRUE(run.Logged("for encoder \"mpeg4\"")) << run.Log();
  const auto facts = testprobe::ProbeOutput(out.FileName);
  EXPECT_EQ(facts.video.codec, "mpeg4");
  EXPECT_NEAR(facts.video.frameRate, 30.0, 0.1);
}

// Disc players need the video buffer size in the program stream's headers.
TEST(EncoderLimits, DiscOutputsCarryTheEncodersBufferSize) {
  TOutputOptions out;
  out.FileName = OutPath("disc_vcd_pal.mpg");
  out.Overwrite = true;
  out.TargetType = 1;
  out.NormType = 1;
  const RunOutcome run = Convert(InputFor(testclips::VideoWithAudio()), out);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  // The run must finish without either of these two log messages.
  EXPECT_FALSE(run.Logged("VBV buffer size not set")) << run.Log();
  EXPECT_FALSE(run.Logged("buffer underflow")) << run.Log();
}

// These checks call the engine's choosing functions directly, with no conversion.
TEST(EncoderLimits, TablesFillWhatFFmpegDoesNotList) {
  const AVCodec* wma = avcodec_find_encoder_by_name("wmav2");
  const AVCodec* mp3 = avcodec_find_encoder_by_name("libmp3lame");
  ASSERT_TRUE(wma && mp3);
  // A rate wmav2 takes, such as 22050, passes unchanged; 192000 is brought down to 48000.
  EXPECT_EQ(ff::ChooseSampleRate(wma, 192000), 48000);
  EXPECT_EQ(ff::ChooseSampleRate(wma, 22050), 22050);
  // The muxer argument narrows the rates: the same 48 kHz MP3 becomes 44100 for SWF but stays
  // 48000 for FLV and plain MP3.
  EXPECT_EQ(ff::ChooseSampleRate(mp3, 48000, av_guess_format("swf", nullptr, nullptr)), 44100);
  EXPECT_EQ(ff::ChooseSampleRate(mp3, 48000, av_guess_format("flv", nullptr, nullptr)), 48000);
  EXPECT_EQ(ff::ChooseSampleRate(mp3, 48000, av_guess_format("mp3", nullptr, nullptr)), 48000);
  // Unsnapped, 1920x1080 has 120 * 67 = 8040 blocks of 16x16, so rv10's size must shrink below
  // 4096 blocks while keeping 16:9 within 0.05.
  const ff::FrameSize rv10 =
      ff::SnapFrameSize(avcodec_find_encoder_by_name("rv10"), AV_PIX_FMT_YUV420P, {1920, 1080});
  EXPECT_LT(rv10.width / 16 * (rv10.height / 16), 4096);
  EXPECT_NEAR(double(rv10.width) / rv10.height, 16.0 / 9, 0.05);
  // 2790000/92999 is about 30.0003; the chosen rate must keep its denominator within 16 bits and
  // stay within 0.01 of 30.
  const AVRational rate = ff::ChooseFrameRate(avcodec_find_encoder_by_name("mpeg4"), {2790000, 92999});
  EXPECT_LE(rate.den, 65535);
  EXPECT_NEAR(av_q2d(rate), 30.0, 0.01);
}

}  // namespace
