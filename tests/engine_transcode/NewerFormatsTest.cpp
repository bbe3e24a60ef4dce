// The formats that came after the first 24, judged by what their outputs show beyond codecs and
// length: a GIF's palette, size and rate, the depth HEVC and AV1 keep, an AV1 run that fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

#include "builder/OptionBuilder.h"
#include "formats/OutputFormats.h"
#include "tests/engine_transcode/OutputProbe.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"
#include "tests/support/ColourClips.h"
#include "tests/support/EverydayClips.h"

using namespace transcodetest;

namespace {

// The records the option builder fills for the format's dialog item, `set` applied to the dialog.
void BuilderRecords(std::string_view item, const std::string& source, const std::string& name,
                    TInputOptions& in, TOutputOptions& out,
                    const std::function<void(DialogSnapshot&)>& set = {}) {
  const auto* row = std::find_if(std::begin(formats::kOutputFormats), std::end(formats::kOutputFormats),
                                 [&](const formats::OutputFormat& f) { return f.item == item; });
  ASSERT_NE(row, std::end(formats::kOutputFormats)) << item;
  DialogSnapshot dialog;
  dialog.formatIndex = static_cast<int>(row - formats::kOutputFormats);
  if (set) set(dialog);
  const ProbeView probe{source, "", 0};
  in = BuildInputOptions(dialog, probe);
  out = BuildOutputOptions(dialog, probe, NamingContext{});
  out.FileName = OutPath(name + "_(new)" + out.FileExt);
}

// Mean absolute difference of two RGB pictures of the same size, 0 to 255.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.empty() || a.size() != b.size()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
  return sum / static_cast<double>(a.size());
}

TEST(NewerFormats, GifHasAPaletteOfItsOwnAtAGifsRateAndSize) {
  const std::string source = everydayclips::LandscapeMp4();  // 640x480, 25 fps, 2 s, with sound
  const struct {
    const char* name;
    std::function<void(DialogSnapshot&)> set;
    int width, height;
    double fps;
  } cases[] = {
      {"gif_automatic", {}, 480, 360, 15},
      {"gif_sized", [](DialogSnapshot& d) { d.frameSizeIndex = 6; }, 320, 240, 15},  // 320x240
      {"gif_10fps", [](DialogSnapshot& d) { d.frameRateIndex = 1; }, 480, 360, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TInputOptions in;
    TOutputOptions out;
    BuilderRecords("GIF", source, c.name, in, out, c.set);
    const RunOutcome run = Convert(in, out);
    ASSERT_TRUE(run.result.finished) << run.result.message << run.Log();
    const testprobe::FileFacts facts = testprobe::ProbeOutput(out.FileName);
    ASSERT_TRUE(facts.opened) << facts.error;
    EXPECT_EQ(facts.video.codec, "gif");
    EXPECT_EQ(facts.video.width, c.width);
    EXPECT_EQ(facts.video.height, c.height);
    EXPECT_FALSE(facts.audio.present);
    // A GIF counts in hundredths of a second: 15 fps is shown at 100/7.
    EXPECT_NEAR(facts.video.frameRate, c.fps, 1.0);
    EXPECT_NEAR(facts.video.durationSec, 2.0, 0.2);
    // 256 colours chosen for this picture look like it; a fixed palette would not come close.
    const testprobe::Picture gif = testprobe::FirstFrameRgb(out.FileName, c.width, c.height);
    const testprobe::Picture seen = testprobe::FirstFrameRgb(source, c.width, c.height);
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < gif.rgb.size(); i += 3)
      colours.insert(uint32_t{gif.rgb[i]} << 16 | uint32_t{gif.rgb[i + 1]} << 8 | gif.rgb[i + 2]);
    EXPECT_LE(colours.size(), 256u);
    EXPECT_GT(colours.size(), 16u);
    EXPECT_LT(MeanDifference(gif.rgb, seen.rgb), 8.0);
  }
}

// Every frame of a GIF waits for its palette. Made from the whole clip, a long clip would hold all
// of its frames (half a megabyte each) until its end; made from its first 30 s, frames reach the
// file from then on, and the GIF still looks like its source throughout.
TEST(NewerFormats, ALongGifWritesFramesBeforeItsClipEnds) {
  const std::string source = testclips::Make(
      "long_small.avi", "-f lavfi -i testsrc2=size=320x240:rate=5:duration=65 -c:v mpeg4 -q:v 2");
  TInputOptions in;
  TOutputOptions out;
  BuilderRecords("GIF", source, "gif_long", in, out);
  int64_t writtenBefore50s = 0;
  TranscodeCallbacks callbacks;
  callbacks.progress = [&](int64_t positionMs, int64_t, int, int64_t outputBytes) {
    if (positionMs < 50000) writtenBefore50s = std::max(writtenBefore50s, outputBytes);
  };
  PauseStop control;
  const TranscodeResult result = RunTranscode(in, out, TranscodeSettings{}, control, callbacks);
  ASSERT_TRUE(result.finished) << result.message;
  EXPECT_GT(writtenBefore50s, 100000) << "the frames waited for the clip's end";
  const testprobe::FileFacts facts = testprobe::ProbeOutput(out.FileName);
  ASSERT_TRUE(facts.opened) << facts.error;
  EXPECT_EQ(facts.video.codec, "gif");
  EXPECT_NEAR(facts.video.durationSec, 65.0, 0.5);
  const testprobe::Picture gif = testprobe::FirstFrameRgb(out.FileName, 320, 240);
  const testprobe::Picture seen = testprobe::FirstFrameRgb(source, 320, 240);
  EXPECT_LT(MeanDifference(gif.rgb, seen.rgb), 8.0);
}

// A phone's 10-bit video stays 10-bit where the output is meant to keep it, an HLG one as HLG;
// VP9 in WebM and x264 in MKV are 8-bit outputs, which show HDR mapped to SDR.
TEST(NewerFormats, TenBitSourcesStayTenBitInHevcAndAv1) {
  const std::string hlg = colourclips::HdrHevcMov(true);
  const struct {
    const char* item;
    const char* pixelFormat;
  } hlgCases[] = {{"MP4 (HEVC)", "yuv420p10le"}, {"MKV (AV1)", "yuv420p10le"}, {"WebM", "yuv420p"}};
  for (const auto& c : hlgCases) {
    SCOPED_TRACE(std::string("HLG to ") + c.item);
    TInputOptions in;
    TOutputOptions out;
    BuilderRecords(c.item, hlg, "hlg", in, out);
    const RunOutcome run = Convert(in, out);
    ASSERT_TRUE(run.result.finished) << run.result.message << run.Log();
    EXPECT_EQ(testprobe::FirstFrameRgb(out.FileName, 32, 24).pixelFormat, c.pixelFormat);
    EXPECT_NEAR(testprobe::ProbeOutput(out.FileName).video.durationSec, 1.0, 0.15);
  }

  const std::string source = testclips::Make(
      "tenbit.mkv",
      "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -pix_fmt yuv420p10le -c:v libx265 -preset "
      "ultrafast -x265-params log-level=error");
  const struct {
    const char* item;
    const char* pixelFormat;
  } cases[] = {
      {"MP4 (HEVC)", "yuv420p10le"}, {"MKV (AV1)", "yuv420p10le"}, {"WebM", "yuv420p"}, {"MKV", "yuv420p"}};
  const testprobe::Picture seen = testprobe::FirstFrameRgb(source, 160, 120);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    TInputOptions in;
    TOutputOptions out;
    BuilderRecords(c.item, source, "tenbit", in, out);
    const RunOutcome run = Convert(in, out);
    ASSERT_TRUE(run.result.finished) << run.result.message << run.Log();
    const testprobe::Picture picture = testprobe::FirstFrameRgb(out.FileName, 160, 120);
    EXPECT_EQ(picture.pixelFormat, c.pixelFormat);
    EXPECT_LT(MeanDifference(picture.rgb, seen.rgb), 12.0);
  }
}

// SVT-AV1 waits for ever when it is freed before being told that its stream ended: a conversion
// that fails after opening it (here the sound's encoder refuses its option) must still end.
TEST(NewerFormats, AnAv1ConversionThatFailsAfterOpeningTheEncoderEnds) {
  TInputOptions in;
  TOutputOptions out;
  BuilderRecords("MKV (AV1)", testclips::VideoWithAudio(), "av1_failing", in, out);
  out.ExtOptions = "frame_duration=7";  // Opus takes 2.5 to 120 ms frames of fixed lengths only
  const RunOutcome run = Convert(in, out);
  EXPECT_FALSE(run.result.finished);
  EXPECT_TRUE(run.result.failed);
  EXPECT_NE(run.result.message.find("libopus"), std::string::npos) << run.result.message;
}

}  // namespace
