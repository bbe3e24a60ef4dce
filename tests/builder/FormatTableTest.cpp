// Every format: what each one forces, its final suffix and the input's option line.
#include <gtest/gtest.h>

#include <functional>

#include "builder/Choices.h"
#include "builder/OptionBuilder.h"
#include "engine/api/OptionFields.h"
#include "tests/builder/BuildFixture.h"

namespace {

// With nothing on disk, the output name is always the source stem plus "_(new)" and the format's
// suffix.
TOutputOptions BuildOutput(const DialogSnapshot& d, const ProbeView& probe = kProbe) {
  return BuildOutputOptions(d, probe, NothingOnDisk());
}

// Only the format index is set; every other choice stays on automatic.
DialogSnapshot Format(int index) {
  DialogSnapshot d;
  d.formatIndex = index;
  return d;
}

// forced applies the format's own values to a default TOutputOptions. audioOnly marks formats
// whose input line must carry "vn=1".
struct FormatCase {
  const char* text;
  const char* fileExt;
  std::function<void(TOutputOptions&)> forced;
  bool audioOnly = false;
};

// With every choice on automatic, a format changes exactly the fields it forces.
TEST(FormatTable, EveryFormatForcesOnlyItsOwnFields) {
  // Rows follow choices::kFormats index by index; the loop asserts both the count and each name.
  const FormatCase cases[] = {
      {"VCD", "_vcd_auto.mpg", [](auto& o) { o.TargetType = 1, o.TargetMode = 1; }},
      {"SVCD", "_svcd_auto.mpg", [](auto& o) { o.TargetType = 2, o.TargetMode = 1; }},
      {"DVD", "_dvd_auto.mpg", [](auto& o) { o.TargetType = 3, o.TargetMode = 1; }},
      {"3GP", ".3gp",
       [](auto& o) {
         o.AudioChannels = 1, o.AudioSampleRate = 8000, o.AudioBitrate = 7400, o.FrameSize = "128x96";
       }},
      {"AVI", ".avi", [](auto&) {}},
      {"FLV", ".flv", [](auto& o) { o.AudioSampleRate = 22050; }},
      {"iPod", "_ipod.mp4",
       [](auto& o) { o.VideoCodec = "mpeg4", o.AudioCodec = "libfaac", o.FrameSize = "320x240"; }},
      {"MKV", ".mkv", [](auto& o) { o.VideoCodec = "libx264"; }},
      {"MOV", ".mov", [](auto&) {}},
      {"MP4", ".mp4", [](auto&) {}},
      {"OGG", ".ogg", [](auto& o) { o.VideoCodec = "libtheora", o.AudioCodec = "flac"; }},
      {"PSP", "_psp.mp4",
       [](auto& o) {
         o.FileFormat = "psp", o.VideoCodec = "mpeg4", o.AudioCodec = "libfaac", o.AudioSampleRate = 24000;
         o.FrameRate = "15000/1001";
       }},
      {"RM10", "_rv10.rm", [](auto& o) { o.VideoCodec = "rv10"; }},
      {"RM20", "_rv20.rm", [](auto& o) { o.VideoCodec = "rv20"; }},
      {"SWF", ".swf", [](auto& o) { o.AudioSampleRate = 22050; }},
      {"WMV", ".wmv", [](auto& o) { o.VideoCodec = "wmv2", o.AudioCodec = "wmav2"; }},
      {"M1V", ".m1v", [](auto&) {}},
      {"M2V", ".m2v", [](auto&) {}},
      {"AAC", ".aac", [](auto&) {}, true},
      {"AC3", ".ac3", [](auto&) {}, true},
      {"MP2", ".mp2", [](auto&) {}, true},
      {"MP3", ".mp3", [](auto&) {}, true},
      {"WAV", ".wav", [](auto&) {}, true},
      {"WMA", ".wma", [](auto& o) { o.DisableVideo = true, o.AudioCodec = "wmav2"; }, true},
      {"WebM", ".webm", [](auto& o) { o.VideoCodec = "libvpx-vp9", o.AudioCodec = "libopus"; }},
      {"MP4 (HEVC)", "_hevc.mp4", [](auto& o) { o.VideoCodec = "libx265", o.VideoTag = "hvc1"; }},
      {"MKV (AV1)", "_av1.mkv", [](auto& o) { o.VideoCodec = "libsvtav1", o.AudioCodec = "libopus"; }},
      {"GIF", ".gif", [](auto& o) { o.VideoCodec = "gif", o.FrameRate = "15"; }},
      {"M4A", ".m4a", [](auto& o) { o.AudioCodec = "aac"; }, true},
      {"FLAC", ".flac", [](auto& o) { o.AudioCodec = "flac"; }, true},
      {"Opus", ".opus", [](auto& o) { o.AudioCodec = "libopus"; }, true},
  };
  // A format added to the list but not to this table fails here rather than going untested.
  ASSERT_EQ(std::size(cases), choices::kFormats.size());
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const FormatCase& c = cases[i];
    SCOPED_TRACE(c.text);
    ASSERT_EQ(choices::kFormats[i], c.text);

    // Expected starts default-constructed, so any field a format changes beyond its forced ones
    // breaks the equality. Overwrite is expected true for every format.
    TOutputOptions expected;
    c.forced(expected);
    expected.FileExt = c.fileExt;
    expected.FileName = std::string("/v/clip_(new)") + c.fileExt;
    expected.Overwrite = true;
    EXPECT_EQ(BuildOutput(Format(i)), expected);

    // Only audio-only formats add "vn=1" to the input. The name and container come straight from
    // kProbe.
    const TInputOptions in = BuildInputOptions(Format(i), kProbe);
    EXPECT_EQ(in.ExtOptions, c.audioOnly ? "vn=1" : "");
    EXPECT_EQ(in.FileName, "/v/clip.rmvb");
    EXPECT_EQ(in.FileFormat, "rm");
  }
}

// For VCD, SVCD and DVD (indices 0..2), norm index 0, 1, 2 picks the auto, pal and ntsc suffix.
// NormType equals the norm index, and TargetType is the format index plus one.
TEST(FormatTable, DiscTargetsTakeTheirNorm) {
  const struct {
    int format;
    int norm;
    const char* fileExt;
    int targetType;
    int normType;
  } cases[] = {
      {0, 0, "_vcd_auto.mpg", 1, 0},  {0, 1, "_vcd_pal.mpg", 1, 1},  {0, 2, "_vcd_ntsc.mpg", 1, 2},
      {1, 0, "_svcd_auto.mpg", 2, 0}, {1, 1, "_svcd_pal.mpg", 2, 1}, {1, 2, "_svcd_ntsc.mpg", 2, 2},
      {2, 0, "_dvd_auto.mpg", 3, 0},  {2, 1, "_dvd_pal.mpg", 3, 1},  {2, 2, "_dvd_ntsc.mpg", 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileExt);
    DialogSnapshot d = Format(c.format);
    d.normIndex = c.norm;
    const TOutputOptions out = BuildOutput(d);
    EXPECT_EQ(out.FileExt, c.fileExt);
    EXPECT_EQ(out.FileName, std::string("/v/clip_(new)") + c.fileExt);
    EXPECT_EQ(out.TargetType, c.targetType);
    EXPECT_EQ(out.NormType, c.normType);
    EXPECT_EQ(out.TargetMode, 1);
  }
  // The norm is read for the disc formats only.
  DialogSnapshot mp4 = Format(9);
  // MP4 is index 9; its norm choice must leave NormType at 0.
  mp4.normIndex = 1;
  EXPECT_EQ(BuildOutput(mp4).NormType, 0);
}

// A format's forced values win over the user's; everything else the user chose stays.
TEST(FormatTable, FormatWinsOverTheUser) {
  // Starts from one format and applies the user's choices through set before building.
  auto user = [](int format, auto&& set) {
    DialogSnapshot d = Format(format);
    set(d);
    return BuildOutput(d);
  };
  // 3GP overrides the user's channels, sample rate, audio bitrate and frame size. The video
  // bitrate 300 survives as 300000, and aspect index 2 survives as "16:9".
  const TOutputOptions threeGp = user(3, [](DialogSnapshot& d) {
    d.audioChannelsIndex = 2, d.audioSampleRateIndex = 4, d.frameSizeIndex = 27;
    d.audioBitRateChecked = true, d.audioBitRateText = "96";
    d.videoBitRateChecked = true, d.videoBitRateText = "300";
    d.aspectRatioIndex = 2;
  });
  EXPECT_EQ(threeGp.AudioChannels, 1);
  EXPECT_EQ(threeGp.AudioSampleRate, 8000);
  EXPECT_EQ(threeGp.AudioBitrate, 7400);
  EXPECT_EQ(threeGp.FrameSize, "128x96");
  EXPECT_EQ(threeGp.VideoBitrate, 300000);
  EXPECT_EQ(threeGp.AspectRatio, "16:9");

  const TOutputOptions psp =
      user(11, [](DialogSnapshot& d) { d.audioSampleRateIndex = 4, d.frameRateIndex = 3; });
  EXPECT_EQ(psp.AudioSampleRate, 24000);
  EXPECT_EQ(psp.FrameRate, "15000/1001");
  EXPECT_EQ(psp.FileFormat, "psp");

  // FLV (5) and SWF (14): sample-rate indices 0, 1 and 3 yield 22050, index 2 passes 11025 and
  // index 4 passes 44100.
  const struct {
    int format;
    int rateIndex;
    int32_t rate;
  } flash[] = {{5, 0, 22050},  {5, 1, 22050},  {5, 2, 11025},  {5, 3, 22050}, {5, 4, 44100},
               {14, 0, 22050}, {14, 1, 22050}, {14, 2, 11025}, {14, 4, 44100}};
  for (const auto& c : flash)
    EXPECT_EQ(
        user(c.format, [&](DialogSnapshot& d) { d.audioSampleRateIndex = c.rateIndex; }).AudioSampleRate,
        c.rate)
        << choices::kFormats[c.format] << " " << c.rateIndex;

  // iPod (6) keeps 320x240 whatever frame size the user picks.
  EXPECT_EQ(user(6, [](DialogSnapshot& d) { d.frameSizeIndex = 27; }).FrameSize, "320x240");

  const TOutputOptions wmvDivx =
      user(15, [](DialogSnapshot& d) { d.videoCodecIndex = 1, d.audioCodecIndex = 4; });
  EXPECT_EQ(wmvDivx.VideoCodec, "wmv2");
  EXPECT_EQ(wmvDivx.VideoTag, "DIVX");
  EXPECT_EQ(wmvDivx.AudioCodec, "wmav2");

  // For every codec pair, OGG (10) forces theora and flac; the tag comes only from video index 1.
  for (int video = 0; video < 4; ++video)
    for (int audio = 0; audio < 5; ++audio) {
      const TOutputOptions ogg =
          user(10, [&](DialogSnapshot& d) { d.videoCodecIndex = video, d.audioCodecIndex = audio; });
      EXPECT_EQ(ogg.VideoCodec, "libtheora");
      EXPECT_EQ(ogg.AudioCodec, "flac");
      EXPECT_EQ(ogg.VideoTag, video == 1 ? "DIVX" : "");
    }

  // A GIF's own frame rate fills only an automatic choice; the HEVC tag wins over DivX's.
  EXPECT_EQ(user(27, [](DialogSnapshot& d) { d.frameRateIndex = 3; }).FrameRate, "25");
  // MP4 (HEVC) is index 25; its hvc1 tag replaces the DIVX tag from video index 1.
  const TOutputOptions hevcDivx = user(25, [](DialogSnapshot& d) { d.videoCodecIndex = 1; });
  EXPECT_EQ(hevcDivx.VideoCodec, "libx265");
  EXPECT_EQ(hevcDivx.VideoTag, "hvc1");

  // Effects, cropping and padding apply to every format, the audio-only ones included.
  const TOutputOptions mp3 = user(21, [](DialogSnapshot& d) {
    d.vertFlipChecked = true, d.cropChecked = true, d.cropTopText = "8", d.padChecked = true,
    d.padLeftText = "4";
  });
  // MP3 is index 21, audio-only; filters, crop and pad values still reach the record.
  EXPECT_EQ(mp3.VideoFilters, "vflip");
  EXPECT_EQ(mp3.CropTop, 8);
  EXPECT_EQ(mp3.PadLeft, 4);
}

}  // namespace

namespace {

// The engine reads the container, the picture limit and the copies a format allows from the
// catalogue by muxer; formats that share a muxer or an extension must not blur into each other.
TEST(FormatCatalogue, MuxerLookupsKeepFormatsApart) {
  // Extension lookup ignores case (".MP4"). M4A maps to the audio-only ipod muxer. WMA maps to
  // asf, which is not audio-only because WMV shares it.
  const struct {
    const char* extension;
    const char* muxer;
    bool audioOnly;
  } extensions[] = {{".webm", "webm", false}, {".MP4", "mp4", false}, {".mkv", "matroska", false},
                    {".gif", "gif", false},   {".m4a", "ipod", true}, {".flac", "flac", true},
                    {".opus", "opus", true},  {".wma", "asf", false}};
  for (const auto& c : extensions) {
    SCOPED_TRACE(c.extension);
    EXPECT_EQ(formats::MuxerForExtension(c.extension), c.muxer);
    EXPECT_EQ(formats::MuxerIsAudioOnly(c.muxer), c.audioOnly);
  }
  // GIF has a width limit of 480, while webm returns 0.
  EXPECT_EQ(formats::MaxWidthForMuxer("gif"), 480);
  EXPECT_EQ(formats::MaxWidthForMuxer("webm"), 0);

  // The encoder decides what a source codec may be copied as. WebM's VP9 setting also admits av1,
  // and the AV1 MKV admits vp9. Partial or empty codec names and mp4 with x265 match nothing.
  EXPECT_TRUE(formats::AlsoCopiesVideo("webm", "libvpx-vp9", "av1"));
  EXPECT_TRUE(formats::AlsoCopiesVideo("matroska", "libsvtav1", "vp9"));
  // The plain MKV forces x264: nothing but H.264 is copied into it.
  EXPECT_FALSE(formats::AlsoCopiesVideo("matroska", "libx264", "vp9"));
  EXPECT_FALSE(formats::AlsoCopiesVideo("webm", "libvpx-vp9", "av"));
  EXPECT_FALSE(formats::AlsoCopiesVideo("webm", "libvpx-vp9", ""));
  EXPECT_FALSE(formats::AlsoCopiesVideo("mp4", "libx265", "av1"));

  // Every name here must find an entry, including forms whose case differs from the format list,
  // such as "webm" and "m4a".
  for (const std::string_view name : {"webm", "HEVC", "av1", "gif", "m4a", "flac", "Opus"})
    EXPECT_NE(formats::FindByName(name), nullptr) << name;
}

}  // namespace
