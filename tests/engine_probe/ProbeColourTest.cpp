// Colours of the probe's pictures against what the ffmpeg tool decodes from the same files: the
// YUV matrix and range of the source decide them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/engine_probe/EngineProbe.h"
#include "tests/support/ColourClips.h"
#include "tests/support/MediaClips.h"

namespace {

// The tool's first frame of a file as 0xAARRGGBB words (BGRA bytes on a little-endian machine).
std::vector<uint32_t> toolPicture(const std::string& clip, const std::string& name) {
  const std::string path =
      testclips::Make(name, "-i " + clip + " -frames:v 1 -sws_flags bilinear -f rawvideo -pix_fmt bgra");
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint32_t> pixels(bytes.size() / 4);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint32_t(uint8_t(bytes[4 * i])) | uint32_t(uint8_t(bytes[4 * i + 1])) << 8 |
                uint32_t(uint8_t(bytes[4 * i + 2])) << 16 | uint32_t(uint8_t(bytes[4 * i + 3])) << 24;
  return pixels;
}

TEST(ProbeColour, MatchesTheFfmpegToolForEachMatrixAndRange) {
  struct Case {
    std::string name, args;
  };
  const std::string source = "-f lavfi -i testsrc2=size=160x120:rate=25:duration=0.2 ";
  const std::vector<Case> cases = {
      {"bt601.mp4", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p"},
      {"bt709.mp4",
       "-vf scale=out_color_matrix=bt709 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -colorspace bt709"},
      {"fullrange.mp4",
       "-vf scale=out_range=full -c:v libx264 -preset ultrafast -pix_fmt yuv420p -color_range pc"},
      {"jpegrange.jpg", "-frames:v 1 -q:v 2"},
  };
  auto probe = probetest::EngineProbe();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string clip = testclips::Make(c.name, source + c.args);
    const std::vector<uint32_t> expected = toolPicture(clip, c.name + ".bgra");
    ASSERT_TRUE(probe->LoadFile(clip, "")) << probe->LastError();
    ASSERT_TRUE(probe->SeekFrame(0, probe->VideoStreamIndex()));
    const TFramePicture& picture = probe->ReadFramePicture(probe->VideoStreamIndex());
    ASSERT_EQ(picture.Pixels.size(), expected.size());
    double sum = 0;
    for (size_t i = 0; i < expected.size(); ++i)
      for (int shift : {0, 8, 16})
        sum += std::abs(int((picture.Pixels[i] >> shift) & 0xFF) - int((expected[i] >> shift) & 0xFF));
    EXPECT_LT(sum / (3.0 * static_cast<double>(expected.size())), 1.0);
  }
}

// Whether the source is HDR, and its depth, come from what its headers say: a phone's HLG or PQ
// video, HDR in RGB, an HLG clip of 8 bits (which no output keeps as HDR), SDR ones, and sound alone
// loaded after an HDR video.
TEST(ProbeColour, TellsAnHdrSourceAndItsDepth) {
  struct Case {
    const char* name;
    std::string clip;
    bool hdr;
    int bitDepth;
  };
  const Case cases[] = {
      {"HLG HEVC in MOV", colourclips::HdrHevcMov(true), true, 10},
      {"sound only", testclips::Make("tone.flac", "-f lavfi -i sine=duration=0.3"), false, 0},
      {"PQ HEVC in MOV", colourclips::HdrHevcMov(false), true, 10},
      {"HLG RGB in MKV", colourclips::HlgRgbMkv(), true, 10},
      {"HLG H.264 8-bit in MKV",
       testclips::Make(
           "hlg_8bit.mkv",
           "-f lavfi -i testsrc2=size=160x120:rate=10:duration=0.3 -c:v libx264 -preset ultrafast "
           "-pix_fmt yuv420p -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc"),
       true, 8},
      {"SDR AVI", colourclips::SdUntaggedAvi(), false, 8},
      {"SDR 10-bit MKV",
       testclips::Make(
           "sdr_10bit.mkv",
           "-f lavfi -i testsrc2=size=160x120:rate=10:duration=0.3 -c:v ffv1 -pix_fmt yuv420p10le "
           "-color_trc bt709"),
       false, 10},
  };
  auto probe = probetest::EngineProbe();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(probe->LoadFile(c.clip, "")) << probe->LastError();
    const TFileStreamInfo info = probe->GetFileStreamInfo();
    EXPECT_EQ(info.VideoIsHdr, c.hdr);
    EXPECT_EQ(info.VideoBitDepth, c.bitDepth);
  }
}

}  // namespace
