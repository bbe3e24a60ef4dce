// Copying what needs no conversion: packets identical to the source's, per stream, and every
// setting that changes a stream sending that stream (and only that one) through the encoder.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "builder/OptionBuilder.h"
#include "engine/common/FFmpegPtr.h"
#include "formats/OutputFormats.h"
#include "tests/engine_transcode/OutputProbe.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/md5.h>
}

using namespace transcodetest;

namespace {

// H.264 with B-frames and a key frame every second, AAC stereo: what a phone or a camera writes.
std::string CameraClip() {
  // At 25 fps, -g 25 with -keyint_min 25 and no scene-cut key frames puts a key frame at every
  // whole second, which the clipping test relies on. Three seconds give about 75 video packets.
  return testclips::Make(
      "camera.mp4",
      "-f lavfi -i testsrc2=size=320x240:rate=25:duration=3 -f lavfi -i "
      "sine=frequency=440:sample_rate=48000:duration=3 -ac 2 -c:v libx264 -preset veryfast "
      "-g 25 -keyint_min 25 -sc_threshold 0 -pix_fmt yuv420p -c:a aac -b:a 96k -shortest");
}

// Two files carry the same stream packet for packet when both the digests and the counts match.
struct StreamHashes {
  std::string video;  // MD5 of every packet's data in order, with each packet's size
  std::string audio;
  int videoPackets = 0;
  int audioPackets = 0;
  bool firstVideoKey = false;
};

// Memory from av_md5_alloc is released with av_free, so the unique_ptr uses this deleter.
struct Md5Free {
  void operator()(AVMD5* md5) const { av_free(md5); }
};

// Writes the 16-byte digest as 32 lowercase hex digits, high nibble first, so a byte 0xa7 becomes
// "a7".
std::string Finish(AVMD5* md5) {
  uint8_t digest[16];
  av_md5_final(md5, digest);
  std::string hex;
  for (uint8_t b : digest) {
    const char* digits = "0123456789abcdef";
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

// Each packet's size goes into the digest before its data, so packets cut at other places give
// another digest even when the bytes run together the same. If the file cannot be opened, the
// digests are empty strings and the counts are 0. A missing stream's index matches no packet, so
// its digest covers no input.
StreamHashes PacketHashes(const std::string& path) {
  StreamHashes hashes;
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return hashes;
  ff::InputContext format(raw);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) return hashes;
  const int video = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audio = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  std::unique_ptr<AVMD5, Md5Free> videoMd5(av_md5_alloc()), audioMd5(av_md5_alloc());
  av_md5_init(videoMd5.get());
  av_md5_init(audioMd5.get());
  ff::Packet packet = ff::MakePacket();
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    const bool isVideo = packet->stream_index == video;
    if (isVideo || packet->stream_index == audio) {
      AVMD5* md5 = isVideo ? videoMd5.get() : audioMd5.get();
      // The size is hashed in the machine's byte order; both files in a comparison are hashed by
      // this same code, so they are treated alike.
      const uint32_t size = static_cast<uint32_t>(packet->size);
      av_md5_update(md5, reinterpret_cast<const uint8_t*>(&size), sizeof size);
      av_md5_update(md5, packet->data, packet->size);
      // Only the first video packet decides firstVideoKey.
      if (isVideo && hashes.videoPackets == 0) hashes.firstVideoKey = packet->flags & AV_PKT_FLAG_KEY;
      ++(isVideo ? hashes.videoPackets : hashes.audioPackets);
    }
    av_packet_unref(packet.get());
  }
  hashes.video = Finish(videoMd5.get());
  hashes.audio = Finish(audioMd5.get());
  return hashes;
}

// CopyCompatible asks the converter to copy streams that need no conversion, and Overwrite lets
// repeated runs reuse the same output name.
TOutputOptions CopyingOutput(const std::string& name, const std::string& ext) {
  TOutputOptions out;
  out.FileExt = ext;
  out.FileName = OutPath(name + "_(new)" + ext);
  out.Overwrite = true;
  out.CopyCompatible = true;
  if (ext == ".mkv") out.VideoCodec = "libx264";  // as the MKV format row asks
  return out;
}

TEST(StreamCopy, CompatibleStreamsGoIntoMkvMovAndMp4PacketForPacket) {
  const StreamHashes source = PacketHashes(CameraClip());
  // These lower bounds make sure the source really holds three seconds of both streams before
  // anything is compared.
  ASSERT_GT(source.videoPackets, 70);
  ASSERT_GT(source.audioPackets, 100);
  for (const char* ext : {".mkv", ".mov", ".mp4"}) {
    SCOPED_TRACE(ext);
    const TOutputOptions out = CopyingOutput("copied", ext);
    const RunOutcome run = Convert(InputFor(CameraClip()), out);
    ASSERT_TRUE(run.result.finished) << run.result.message << run.Log();
    EXPECT_TRUE(run.Logged("Video is copied without converting")) << run.Log();
    EXPECT_TRUE(run.Logged("Audio is copied without converting")) << run.Log();
    // Equal digests and counts mean every packet went through unchanged, in each of the three
    // containers.
    const StreamHashes copy = PacketHashes(out.FileName);
    EXPECT_EQ(copy.video, source.video);
    EXPECT_EQ(copy.audio, source.audio);
    EXPECT_EQ(copy.videoPackets, source.videoPackets);
    EXPECT_EQ(copy.audioPackets, source.audioPackets);
    const testprobe::FileFacts facts = testprobe::ProbeOutput(out.FileName);
    EXPECT_NEAR(facts.video.durationSec, 3.0, 0.1);
    EXPECT_NEAR(facts.audio.durationSec, 3.0, 0.1);
    EXPECT_NEAR(facts.video.firstSec, facts.audio.firstSec, 0.05);  // still in step
    // Progress must have reached the end of the three-second clip.
    EXPECT_GE(run.lastPositionMs, 2900);
  }
}

// Each setting that changes a stream converts that stream; the other is still copied.
TEST(StreamCopy, ASettingThatChangesAStreamConvertsOnlyThatStream) {
  // Each row gives the change, whether video and audio are expected to be copied, and a phrase the
  // log must contain for the converted stream; an empty phrase is not checked. Rows that set a
  // value leaving the stream as it is (volume 256, 48000 Hz, 320x240) keep both streams copied.
  const struct {
    const char* name;
    std::function<void(TOutputOptions&)> set;
    const char* ext;
    bool videoCopied;
    bool audioCopied;
    const char* reason;  // in the log line of the converted stream
  } cases[] = {
      {"volume", [](auto& o) { o.AudioVolume = 512; }, ".mp4", true, false, "the volume changes"},
      {"volume unchanged", [](auto& o) { o.AudioVolume = 256; }, ".mp4", true, true, ""},
      {"audio bit rate", [](auto& o) { o.AudioBitrate = 64000; }, ".mp4", true, false, "the bit rate is set"},
      {"sample rate", [](auto& o) { o.AudioSampleRate = 44100; }, ".mp4", true, false,
       "the sample rate changes"},
      {"same sample rate", [](auto& o) { o.AudioSampleRate = 48000; }, ".mp4", true, true, ""},
      {"channels", [](auto& o) { o.AudioChannels = 1; }, ".mp4", true, false, "the channel count changes"},
      {"other audio codec", [](auto& o) { o.AudioCodec = "libmp3lame"; }, ".mkv", true, false, "libmp3lame"},
      {"frame size", [](auto& o) { o.FrameSize = "160x120"; }, ".mp4", false, true, "frame size"},
      {"same frame size", [](auto& o) { o.FrameSize = "320x240"; }, ".mp4", true, true, ""},
      {"frame rate", [](auto& o) { o.FrameRate = "25"; }, ".mp4", false, true, "frame rate"},
      {"aspect", [](auto& o) { o.AspectRatio = "16:9"; }, ".mp4", false, true, "aspect ratio"},
      {"crop", [](auto& o) { o.CropTop = 8; }, ".mp4", false, true, "cropped"},
      {"pad", [](auto& o) { o.PadLeft = 8; }, ".mp4", false, true, "padded"},
      {"effect", [](auto& o) { o.VideoFilters = "hflip"; }, ".mp4", false, true, "effect"},
      {"watermark text", [](auto& o) { o.WatermarkText = "Brelvane"; }, ".mp4", false, true, "watermark"},
      {"video bit rate", [](auto& o) { o.VideoBitrate = 300000; }, ".mp4", false, true, "bit rate"},
      {"other video codec", [](auto& o) { o.VideoCodec = "mpeg4"; }, ".mp4", false, true, "\"mpeg4\""},
      {"encoder option line", [](auto& o) { o.ExtOptions = "crf=30"; }, ".mp4", false, false, "crf=30"},
      {"muxer option line", [](auto& o) { o.ExtOptions = "movflags=+faststart"; }, ".mp4", true, true, ""},
      {"H.264 into AVI", [](auto&) {}, ".avi", false, true, "cannot store h264"},
      {"device limits of iPod", [](auto& o) { o.VideoCodec = "mpeg4", o.FrameSize = "320x240"; }, ".mp4",
       false, true, "\"mpeg4\""},
      {"disc target", [](auto& o) { o.TargetType = 3, o.TargetMode = 1, o.FileExt = "_dvd_pal.mpg"; }, ".mpg",
       false, false, "disc target"},
      {"not asked", [](auto& o) { o.CopyCompatible = false; }, ".mp4", false, false, ""},
  };
  // The source's digests are computed once and compared with every output.
  const StreamHashes source = PacketHashes(CameraClip());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TOutputOptions out = CopyingOutput("partly", c.ext);
    c.set(out);
    const RunOutcome run = Convert(InputFor(CameraClip()), out);
    ASSERT_TRUE(run.result.finished) << run.result.message << run.Log();
    EXPECT_EQ(run.Logged("Video is copied"), c.videoCopied) << run.Log();
    EXPECT_EQ(run.Logged("Audio is copied"), c.audioCopied) << run.Log();
    if (*c.reason) {
      EXPECT_TRUE(run.Logged(c.reason)) << run.Log();
    }
    // When copying is not asked for, no reason for a conversion may be logged.
    if (!out.CopyCompatible) {
      EXPECT_FALSE(run.Logged("converted:")) << "nothing to explain when not asked";
    }
    const StreamHashes written = PacketHashes(out.FileName);
    // A copied stream must match the source's digest, and a converted one must not.
    EXPECT_EQ(written.video == source.video, c.videoCopied);
    EXPECT_EQ(written.audio == source.audio, c.audioCopied);
    // Both streams must still be present after conversion, with a plausible number of packets.
    EXPECT_GT(written.videoPackets, 70);
    EXPECT_GT(written.audioPackets, 50);
  }
}

// The clip's video is copied only when its first frame is a key frame (every second here).
TEST(StreamCopy, AClipCopiesVideoOnlyFromAKeyFrame) {
  // 1000 ms falls on the second key frame of CameraClip. 1200 ms is frame 30, five frames after
  // that key frame, so the video is converted instead.
  const struct {
    int32_t startMs;
    bool videoCopied;
  } cases[] = {{1000, true}, {1200, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startMs);
    TInputOptions in = InputFor(CameraClip());
    in.StartTime = c.startMs;
    TOutputOptions out = CopyingOutput("clipped", ".mkv");
    // One second is kept from the start point.
    out.Duration = 1000;
    const RunOutcome run = Convert(in, out);
    ASSERT_TRUE(run.result.finished) << run.result.message << run.Log();
    EXPECT_EQ(run.Logged("Video is copied"), c.videoCopied) << run.Log();
    if (!c.videoCopied) {
      EXPECT_TRUE(run.Logged("the clip does not start on a key frame")) << run.Log();
    }
    EXPECT_TRUE(run.Logged("Audio is copied")) << run.Log();
    // Whether copied or converted, the output's first video packet must be a key frame.
    EXPECT_TRUE(PacketHashes(out.FileName).firstVideoKey);
    const testprobe::FileFacts facts = testprobe::ProbeOutput(out.FileName);
    // Both streams are expected to start at zero and last about one second, so the clip's time
    // stamps must be shifted to its start.
    EXPECT_NEAR(facts.video.firstSec, 0.0, 0.05);
    EXPECT_NEAR(facts.video.durationSec, 1.0, 0.15);
    EXPECT_NEAR(facts.audio.durationSec, 1.0, 0.1);
    EXPECT_NEAR(facts.audio.firstSec, 0.0, 0.05);
  }
}

// Today's containers take what they are made for as it is: the records as the option builder fills
// them for each format with the copy box ticked.
TEST(StreamCopy, TodaysContainersTakeTheirOwnCodecsPacketForPacket) {
  // One second of 160x120 video at 25 fps with stereo sound; the trailing space lets each clip
  // append its own codec settings.
  const std::string lavfi =
      "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 -f lavfi -i sine=sample_rate=48000:duration=1 "
      "-ac 2 -shortest ";
  const std::string hevcAac = testclips::Make(
      "hevc_aac.mkv", lavfi + "-c:v libx265 -preset ultrafast -x265-params log-level=error -c:a aac");
  const std::string vp9Opus =
      testclips::Make("vp9_opus.webm", lavfi + "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -c:a libopus");
  const std::string av1Opus =
      testclips::Make("av1_opus.mkv", lavfi + "-c:v libsvtav1 -preset 12 -c:a libopus");
  // FLAC at 96 kHz with 32-bit samples, expected to be copied unchanged into a FLAC output.
  const std::string flac = testclips::Make(
      "tone.flac", "-f lavfi -i sine=sample_rate=96000:duration=1 -ac 2 -c:a flac -sample_fmt s32");
  // item is the format's label in the output format table, and the video tag is checked only where
  // one is given.
  const struct {
    const char* name;
    const std::string& source;
    std::string_view item;
    bool videoCopied;
    bool audioCopied;
    const char* tag;  // the output's video tag; nullptr: not checked
  } cases[] = {
      {"HEVC into MP4 (HEVC)", hevcAac, "MP4 (HEVC)", true, true, "hvc1"},
      {"VP9 into WebM", vp9Opus, "WebM", true, true, nullptr},
      {"AV1 into WebM", av1Opus, "WebM", true, true, nullptr},
      {"AV1 into MKV (AV1)", av1Opus, "MKV (AV1)", true, true, nullptr},
      {"VP9 into MKV (AV1)", vp9Opus, "MKV (AV1)", true, true, nullptr},
      {"AAC into M4A", CameraClip(), "M4A", false, true, nullptr},
      {"FLAC into FLAC", flac, "FLAC", false, true, nullptr},
      {"Opus into Opus", vp9Opus, "Opus", false, true, nullptr},
      {"HEVC and AAC into MKV (AV1)", hevcAac, "MKV (AV1)", false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row is found by its label, and its index becomes the dialog's format choice, so the
    // options come out as the option builder fills them for that format.
    const auto* row = std::find_if(std::begin(formats::kOutputFormats), std::end(formats::kOutputFormats),
                                   [&](const formats::OutputFormat& f) { return f.item == c.item; });
    ASSERT_NE(row, std::end(formats::kOutputFormats));
    DialogSnapshot dialog;
    dialog.formatIndex = static_cast<int>(row - formats::kOutputFormats);
    dialog.copyCompatibleChecked = true;
    const ProbeView probe{c.source, "", 0};
    TOutputOptions out = BuildOutputOptions(dialog, probe, NamingContext{});
    // The case's index keeps each output's name distinct.
    out.FileName = OutPath(std::string("today_") + std::to_string(&c - cases) + "_(new)" + out.FileExt);
    const RunOutcome run = Convert(BuildInputOptions(dialog, probe), out);
    ASSERT_TRUE(run.result.finished) << run.result.message << run.Log();
    const StreamHashes source = PacketHashes(c.source);
    const StreamHashes written = PacketHashes(out.FileName);
    EXPECT_EQ(run.Logged("Audio is copied"), c.audioCopied) << run.Log();
    EXPECT_EQ(written.audio == source.audio, c.audioCopied);
    EXPECT_GT(written.audioPackets, 10);
    const testprobe::FileFacts facts = testprobe::ProbeOutput(out.FileName);
    // Audio-only formats must drop the picture, so their video checks are skipped.
    if (row->audioOnly) {
      EXPECT_FALSE(facts.video.present);
      continue;
    }
    EXPECT_EQ(run.Logged("Video is copied"), c.videoCopied) << run.Log();
    EXPECT_EQ(written.video == source.video, c.videoCopied);
    // Video packet counts must match the source even when the video is converted, so no frame is
    // lost or added.
    EXPECT_EQ(written.videoPackets, source.videoPackets);
    // Only the MP4 (HEVC) row checks a tag, and there hvc1 is expected.
    if (c.tag) {
      EXPECT_EQ(facts.video.tag, c.tag);
    }
  }
}

}  // namespace
