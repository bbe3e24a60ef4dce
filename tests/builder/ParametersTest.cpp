// Choices and typed numbers of the dialog as output fields.
#include <gtest/gtest.h>

#include <functional>

#include "builder/Choices.h"
#include "builder/OptionBuilder.h"
#include "builder/TypedNumber.h"
#include "engine/api/OptionFields.h"
#include "tests/builder/BuildFixture.h"

namespace {

// The format index used by every build in this file. The expected record shows it sets FileExt to
// ".avi".
constexpr int kAvi = 4;

// Starts from a default snapshot, fixes the format, then lets the caller change fields. The
// expected names show that kProbe's source is /v/clip, and nothing exists on disk, so the name is
// always the plain marker name.
TOutputOptions BuildAvi(const std::function<void(DialogSnapshot&)>& set) {
  DialogSnapshot d;
  d.formatIndex = kAvi;
  set(d);
  return BuildOutputOptions(d, kProbe, NothingOnDisk());
}

// An optional sign followed by decimal digits is the only accepted form. Blanks at either end, hex
// prefixes, decimals, trailing letters or a lone sign give nullopt. 2147483648 is refused rather
// than wrapped into a negative value.
TEST(TypedNumber, OnlySignedDecimal32BitWholeNumbersCount) {
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"96", 96},
      {"-3", -3},
      {"+5", 5},
      {"0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", {}},
      {"99999999999", {}},
      {"abc", {}},
      {"", {}},
      {"1.5", {}},
      {" 5", {}},
      {"5 ", {}},
      {"$1F", {}},
      {"0x1F", {}},
      {"-", {}},
      {"+", {}},
      {"+-5", {}},
      {"12abc", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInt32(c.text), c.value) << '"' << c.text << '"';
  // Falls back to the given default when the text does not parse.
  EXPECT_EQ(Int32OrDefault("abc", 200), 200);
  // Rounds toward zero to an even number: 7 gives 6, and -7 gives -6, not -8.
  EXPECT_EQ(MakeEven(7), 6);
  EXPECT_EQ(MakeEven(-7), -6);
  EXPECT_EQ(MakeEven(8), 8);
}

// With every box unticked, only the name, extension and overwrite flag differ from a default
// record. Any field the builder starts setting unconditionally will break this equality.
TEST(Parameters, EverythingAutomaticSetsNothingButTheName) {
  TOutputOptions expected;
  expected.FileExt = ".avi";
  expected.FileName = "/v/clip_(new).avi";
  expected.Overwrite = true;
  EXPECT_EQ(BuildAvi([](DialogSnapshot&) {}), expected);
  // Edits behind unticked boxes are not read.
  EXPECT_EQ(BuildAvi([](DialogSnapshot& d) {
              // The texts are set but their boxes stay unticked, so bit rates, volume, crop and
              // pad must keep their default values.
              d.videoBitRateText = d.audioBitRateText = d.audioVolumeText = "5";
              d.cropTopText = d.padTopText = "8";
              // The watermark box reaches neither record.
              d.beforeHookChecked = true;
            }),
            expected);
}

// A number is read from its edit only when its box is ticked, and each field has its own fallback.
// Audio "96" is taken as kbit/s and becomes 96000. Video "3000000" would be 3,000,000,000 bit/s,
// which does not fit in int32, so the default 200000 is used. An empty volume gives -1. Crop and
// pad values pass through MakeEven: 7 becomes 6 and -3 becomes -2. Unreadable crop or pad text
// gives 0.
TEST(Parameters, TypedNumbersWithTheirDefaults) {
  const struct {
    const char* what;
    std::function<void(DialogSnapshot&)> set;
    std::function<int32_t(const TOutputOptions&)> field;
    int32_t value;
  } cases[] = {
      {"video bit rate abc", [](auto& d) { d.videoBitRateChecked = true, d.videoBitRateText = "abc"; },
       [](auto& o) { return o.VideoBitrate; }, 200000},
      {"video bit rate too large for bit/s",
       [](auto& d) { d.videoBitRateChecked = true, d.videoBitRateText = "3000000"; },
       [](auto& o) { return o.VideoBitrate; }, 200000},
      {"audio bit rate 96", [](auto& d) { d.audioBitRateChecked = true, d.audioBitRateText = "96"; },
       [](auto& o) { return o.AudioBitrate; }, 96000},
      {"audio bit rate empty", [](auto& d) { d.audioBitRateChecked = true, d.audioBitRateText = ""; },
       [](auto& o) { return o.AudioBitrate; }, 64000},
      {"volume 300", [](auto& d) { d.audioVolumeChecked = true, d.audioVolumeText = "300"; },
       [](auto& o) { return o.AudioVolume; }, 300},
      {"volume empty", [](auto& d) { d.audioVolumeChecked = true, d.audioVolumeText = ""; },
       [](auto& o) { return o.AudioVolume; }, -1},
      {"crop 7", [](auto& d) { d.cropChecked = true, d.cropTopText = "7"; },
       [](auto& o) { return o.CropTop; }, 6},
      {"crop -7", [](auto& d) { d.cropChecked = true, d.cropBottomText = "-7"; },
       [](auto& o) { return o.CropBottom; }, -6},
      {"crop -3", [](auto& d) { d.cropChecked = true, d.cropLeftText = "-3"; },
       [](auto& o) { return o.CropLeft; }, -2},
      {"crop 5", [](auto& d) { d.cropChecked = true, d.cropRightText = "5"; },
       [](auto& o) { return o.CropRight; }, 4},
      {"crop too large", [](auto& d) { d.cropChecked = true, d.cropTopText = "99999999999"; },
       [](auto& o) { return o.CropTop; }, 0},
      {"pad 9", [](auto& d) { d.padChecked = true, d.padTopText = "9"; }, [](auto& o) { return o.PadTop; },
       8},
      {"pad abc", [](auto& d) { d.padChecked = true, d.padBottomText = "abc"; },
       [](auto& o) { return o.PadBottom; }, 0},
      {"pad 3", [](auto& d) { d.padChecked = true, d.padLeftText = "3"; }, [](auto& o) { return o.PadLeft; },
       2},
      {"pad 1.5", [](auto& d) { d.padChecked = true, d.padRightText = "1.5"; },
       [](auto& o) { return o.PadRight; }, 0},
  };
  // Each case builds a fresh record, so one case's settings never reach another.
  for (const auto& c : cases) EXPECT_EQ(c.field(BuildAvi(c.set)), c.value) << c.what;
}

// Each list index maps to the text the engine receives. For example, sample-rate index 1 gives
// 8000 and index 4 gives 44100. Only the DivX item also sets VideoTag. An index outside its list,
// such as 99 or -1, leaves the field empty.
TEST(Parameters, ChoicesByItem) {
  const struct {
    const char* what;
    std::function<void(DialogSnapshot&)> set;
    std::function<std::string(const TOutputOptions&)> field;
    // Values are compared as strings so that numeric and text fields fit in one table.
    std::string value;
  } cases[] = {
      {"mono", [](auto& d) { d.audioChannelsIndex = 1; },
       [](auto& o) { return std::to_string(o.AudioChannels); }, "1"},
      {"stereo", [](auto& d) { d.audioChannelsIndex = 2; },
       [](auto& o) { return std::to_string(o.AudioChannels); }, "2"},
      {"8000 Hz", [](auto& d) { d.audioSampleRateIndex = 1; },
       [](auto& o) { return std::to_string(o.AudioSampleRate); }, "8000"},
      {"44100 Hz", [](auto& d) { d.audioSampleRateIndex = 4; },
       [](auto& o) { return std::to_string(o.AudioSampleRate); }, "44100"},
      {"hd720", [](auto& d) { d.frameSizeIndex = 27; }, [](auto& o) { return o.FrameSize; }, "1280x720"},
      {"sqcif", [](auto& d) { d.frameSizeIndex = 1; }, [](auto& o) { return o.FrameSize; }, "128x96"},
      {"hd1080", [](auto& d) { d.frameSizeIndex = 28; }, [](auto& o) { return o.FrameSize; }, "1920x1080"},
      {"15 fps", [](auto& d) { d.frameRateIndex = 2; }, [](auto& o) { return o.FrameRate; }, "15"},
      {"30 fps", [](auto& d) { d.frameRateIndex = 4; }, [](auto& o) { return o.FrameRate; }, "30"},
      {"4:3", [](auto& d) { d.aspectRatioIndex = 1; }, [](auto& o) { return o.AspectRatio; }, "4:3"},
      {"47:20", [](auto& d) { d.aspectRatioIndex = 4; }, [](auto& o) { return o.AspectRatio; }, "47:20"},
      {"DivX", [](auto& d) { d.videoCodecIndex = 1; },
       [](auto& o) { return o.VideoCodec + "/" + o.VideoTag; }, "mpeg4/DIVX"},
      {"XviD", [](auto& d) { d.videoCodecIndex = 2; },
       [](auto& o) { return o.VideoCodec + "/" + o.VideoTag; }, "libxvid/"},
      {"X264", [](auto& d) { d.videoCodecIndex = 3; },
       [](auto& o) { return o.VideoCodec + "/" + o.VideoTag; }, "libx264/"},
      {"AAC", [](auto& d) { d.audioCodecIndex = 1; }, [](auto& o) { return o.AudioCodec; }, "libfaac"},
      {"AC3", [](auto& d) { d.audioCodecIndex = 2; }, [](auto& o) { return o.AudioCodec; }, "ac3"},
      {"FLAC", [](auto& d) { d.audioCodecIndex = 3; }, [](auto& o) { return o.AudioCodec; }, "flac"},
      {"MP3", [](auto& d) { d.audioCodecIndex = 4; }, [](auto& o) { return o.AudioCodec; }, "libmp3lame"},
      {"copy timestamps", [](auto& d) { d.copyTimestampChecked = true; },
       [](auto& o) { return std::string(o.CopyTimestamp ? "yes" : "no"); }, "yes"},
      {"copy compatible streams", [](auto& d) { d.copyCompatibleChecked = true; },
       [](auto& o) { return std::string(o.CopyCompatible ? "yes" : "no"); }, "yes"},
      {"index outside a list", [](auto& d) { d.frameSizeIndex = 99, d.audioCodecIndex = -1; },
       [](auto& o) { return o.FrameSize + o.AudioCodec; }, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.field(BuildAvi(c.set)), c.value) << c.what;
}

// Starts at 1, because index 0 leaves FrameSize empty, as the automatic-record check shows. Each
// size must be the item's text before " - ", so "1280x720 - hd720" gives "1280x720". rfind with
// position 0 works as a starts-with check.
TEST(Parameters, EveryFrameSizeIsTheTextBeforeItsFirstBlank) {
  for (int i = 1; i < static_cast<int>(choices::kFrameSizes.size()); ++i) {
    const std::string size = BuildAvi([&](DialogSnapshot& d) { d.frameSizeIndex = i; }).FrameSize;
    EXPECT_EQ(std::string(choices::kFrameSizes[i]).rfind(size + " - ", 0), 0u) << size;
    EXPECT_EQ(size.find(' '), std::string::npos);
  }
}

// Ticking pad without typing anything gives zero on every edge and a PadColor of 0. The crop texts
// 7 and 5 are evened to 6 and 4.
TEST(Parameters, PaddingWritesZeroEdgesAndBlackAllTheSame) {
  const TOutputOptions out = BuildAvi([](DialogSnapshot& d) {
    d.padChecked = true;
    d.cropChecked = true, d.cropTopText = "7", d.cropBottomText = "7", d.cropLeftText = "5",
    d.cropRightText = "5";
  });
  EXPECT_EQ(std::tie(out.CropTop, out.CropBottom, out.CropLeft, out.CropRight), std::make_tuple(6, 6, 4, 4));
  EXPECT_EQ(std::tie(out.PadTop, out.PadBottom, out.PadLeft, out.PadRight, out.PadColor),
            std::make_tuple(0, 0, 0, 0, 0));
}

// A build reads only the snapshot, probe and naming context, so repeating it gives equal records.
// The cut passes its start to the input record (100) and its length to the output record (900 -
// 100 = 800).
TEST(Parameters, BuildingTwiceFromAnUnchangedDialogGivesEqualRecords) {
  DialogSnapshot d;
  d.formatIndex = 11;
  d.videoCodecIndex = 1, d.audioSampleRateIndex = 2, d.frameSizeIndex = 5;
  d.videoBitRateChecked = true, d.cropChecked = true, d.cropTopText = "3";
  // A rotate text that is not a number is included to show that even unreadable input builds the
  // same way twice.
  d.vertFlipChecked = true, d.rotateChecked = true, d.rotateText = "x";
  d.cutClipEnabled = d.cutClipChecked = true, d.clipStartMs = 100, d.clipEndMs = 900;
  // Nothing exists on disk, and the one taken name has another base name, so it cannot move this
  // source's output to a numbered name.
  const NamingContext naming{[](const std::string&) { return false; }, {"/v/other_(new).mp4"}};
  const TOutputOptions out1 = BuildOutputOptions(d, kProbe, naming);
  const TInputOptions in1 = BuildInputOptions(d, kProbe);
  const TOutputOptions out2 = BuildOutputOptions(d, kProbe, naming);
  const TInputOptions in2 = BuildInputOptions(d, kProbe);
  EXPECT_EQ(out1, out2);
  EXPECT_EQ(in1, in2);
  EXPECT_EQ(in1.StartTime, 100);
  EXPECT_EQ(out1.Duration, 800);
}

}  // namespace
