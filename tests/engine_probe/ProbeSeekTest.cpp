// Seeking and frame reading: accuracy on long GOPs with B-frames, the end, rotation.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine_probe/EngineProbe.h"
#include "tests/engine_probe/ProbeClips.h"

using probeclips::FrameNumberOf;
using probeclips::kNumberedFrameCount;
using probeclips::kNumberedFrameUs;

namespace {

constexpr int kLastFrame = kNumberedFrameCount - 1;

class NumberedSeek : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(probe->LoadFile(probeclips::NumberedFrames(GetParam()), "")) << probe->LastError();
    ASSERT_EQ(probe->VideoStreamCount(), 1);
  }

  // The frame number read after a seek to timeUs; checks that its time matches its number.
  int frameAt(int64_t timeUs) {
    const int stream = probe->VideoStreamIndex();
    EXPECT_TRUE(probe->SeekFrame(timeUs, stream)) << probe->LastError();
    const TFramePicture& picture = probe->ReadFramePicture(stream);
    const int number = FrameNumberOf(picture);
    EXPECT_EQ(picture.PtsUs, number * kNumberedFrameUs) << "frame " << number << " at " << timeUs;
    EXPECT_EQ(&probe->GetFramePicture(), &picture);
    return number;
  }

  std::shared_ptr<TAVProbe> probe = probetest::EngineProbe();
};

TEST_P(NumberedSeek, FindsTheFirstFrameAtOrAfterTheTimeInAnyOrder) {
  struct Case {
    int64_t timeUs;
    int frame;
  };
  // Forward and backward jumps, across the key frame at frame 30 and inside each GOP.
  const std::vector<Case> cases = {
      {0, 0},        {1000000, 25}, {1000001, 26}, {500000, 13},  {1160000, 29},  {1200000, 30},
      {1199999, 30}, {40000, 1},    {1960000, 49}, {1500000, 38}, {1520000, 38},  {1520001, 39},
      {-300000, 0},  {1980000, 49}, {800000, 20},  {2000000, 49}, {90000000, 49}, {1240000, 31},
  };
  for (const Case& c : cases) EXPECT_EQ(frameAt(c.timeUs), c.frame) << "seek to " << c.timeUs;
}

TEST_P(NumberedSeek, SweepsFrameByFrameForwardAndBackward) {
  for (int n = 0; n < kNumberedFrameCount; ++n) ASSERT_EQ(frameAt(n * kNumberedFrameUs), n);
  for (int n = kLastFrame; n >= 0; --n) ASSERT_EQ(frameAt(n * kNumberedFrameUs - 1), n);
}

TEST_P(NumberedSeek, TheExactDurationGivesTheLastFrame) {
  const int64_t durationUs = probe->GetFileStreamInfo().Duration;
  EXPECT_NEAR(durationUs, kNumberedFrameCount * kNumberedFrameUs, kNumberedFrameUs);
  EXPECT_EQ(frameAt(durationUs), kLastFrame);
  // Also straight after loading, before any other seek, and again after a frame in the middle.
  ASSERT_TRUE(probe->LoadFile(probe->GetFileName(), ""));
  EXPECT_EQ(frameAt(durationUs), kLastFrame);
  EXPECT_EQ(frameAt(durationUs / 2), 25);
  EXPECT_EQ(frameAt(durationUs), kLastFrame);
}

TEST_P(NumberedSeek, ReadingOnWithoutASeekGivesTheNextFrames) {
  const int stream = probe->VideoStreamIndex();
  // Straight after loading: the first frames.
  for (int n = 0; n <= 2; ++n) EXPECT_EQ(FrameNumberOf(probe->ReadFramePicture(stream)), n);
  EXPECT_EQ(frameAt(1120000), 28);
  for (int n = 29; n <= 31; ++n) EXPECT_EQ(FrameNumberOf(probe->ReadFramePicture(stream)), n);
}

TEST_P(NumberedSeek, PicturesAreOpaqueAtTheCodedSize) {
  ASSERT_TRUE(probe->SeekFrame(0, probe->VideoStreamIndex()));
  const TFramePicture& picture = probe->ReadFramePicture(probe->VideoStreamIndex());
  ASSERT_EQ(picture.Width, 64);
  ASSERT_EQ(picture.Height, 48);
  ASSERT_EQ(picture.Pixels.size(), 64u * 48u);
  for (uint32_t pixel : picture.Pixels) ASSERT_EQ(pixel >> 24, 0xFFu);
}

INSTANTIATE_TEST_SUITE_P(Containers, NumberedSeek, testing::Values("mp4", "ts", "avi", "mkv"));

// The display matrix of a phone clip turns the picture; the red corner shows where the top-left
// corner of the coded picture ends up.
TEST(ProbeRotation, AppliesTheDisplayMatrix) {
  struct Case {
    int displayMatrixDegrees;
    int width, height;
    int redX, redY;  // a point inside the red square in the shown picture
  };
  const std::vector<Case> cases = {
      {0, 64, 48, 4, 4},
      {-90, 48, 64, 43, 4},   // shown turned clockwise: top-left goes to top-right
      {90, 48, 64, 4, 59},    // turned counterclockwise: top-left goes to bottom-left, as ffmpeg shows it
      {180, 64, 48, 59, 43},  // upside down: bottom-right
  };
  auto probe = probetest::EngineProbe();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.displayMatrixDegrees);
    ASSERT_TRUE(probe->LoadFile(probeclips::RedCornerRotated(c.displayMatrixDegrees), ""))
        << probe->LastError();
    ASSERT_TRUE(probe->SeekFrame(0, probe->VideoStreamIndex()));
    const TFramePicture& picture = probe->ReadFramePicture(probe->VideoStreamIndex());
    ASSERT_EQ(picture.Width, c.width);
    ASSERT_EQ(picture.Height, c.height);
    auto at = [&](int x, int y) { return picture.Pixels[static_cast<size_t>(y) * picture.Width + x]; };
    auto isRed = [](uint32_t p) { return ((p >> 16) & 0xFF) > 200 && (p & 0xFF) < 60; };
    EXPECT_TRUE(isRed(at(c.redX, c.redY))) << std::hex << at(c.redX, c.redY);
    // The opposite corner is blue.
    EXPECT_FALSE(isRed(at(c.width - 1 - c.redX, c.height - 1 - c.redY)));
    EXPECT_EQ(&probe->GetFramePicture(), &picture);
  }
}

}  // namespace
