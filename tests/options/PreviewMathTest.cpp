#include <gtest/gtest.h>

#include "options/PreviewMath.h"

TEST(FitRect, FitsPicturesIntoThePreview) {
  const TRect preview{0, 0, 220, 145};
  struct Case {
    int width, height;
    TRect expected;
  };
  const Case cases[] = {
      {720, 576, {19, 0, 201, 145}},
      {1280, 720, {0, 11, 220, 134}},
      {320, 240, {13, 0, 207, 145}},
      {176, 144, {21, 0, 199, 145}},
      {220, 145, {0, 0, 220, 145}},
      // Smaller pictures are enlarged the same way.
      {22, 10, {0, 22, 220, 123}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(FitRect(TRect{0, 0, c.width, c.height}, preview), c.expected);
  }
}

TEST(FitRect, RoundsHalfGapsToEvenAndKeepsTheTargetOffset) {
  // A gap of exactly 1.5 rounds to 2, one of 2.5 to 2: half to the even neighbour.
  EXPECT_EQ(FitRect(TRect{0, 0, 100, 97}, TRect{0, 0, 100, 100}), (TRect{0, 2, 100, 98}));
  EXPECT_EQ(FitRect(TRect{0, 0, 100, 95}, TRect{0, 0, 100, 100}), (TRect{0, 2, 100, 98}));
  // Equal ratios take the full width.
  EXPECT_EQ(FitRect(TRect{0, 0, 200, 100}, TRect{10, 20, 110, 70}), (TRect{10, 20, 110, 70}));
  EXPECT_EQ(FitRect(TRect{0, 0, 100, 100}, TRect{10, 20, 210, 120}), (TRect{60, 20, 160, 120}));
}

TEST(FitRect, EmptyRectanglesDoNotDivideByZero) {
  EXPECT_EQ(FitRect(TRect{0, 0, 0, 0}, TRect{0, 0, 220, 145}), (TRect{0, 0, 220, 145}));
  EXPECT_EQ(FitRect(TRect{0, 0, 100, 100}, TRect{0, 0, 0, 145}), (TRect{0, 0, 0, 145}));
}

TEST(FormatTime, SecondsWithThreeDigitsOfMilliseconds) {
  const std::pair<int64_t, const char*> cases[] = {
      {83'456'789, "83.456"},
      {0, "0.000"},
      {999'999, "0.999"},
      {1'000'000, "1.000"},
      {12'300'000, "12.300"},
      // Beyond 32 bits of seconds' worth of microseconds.
      {36'000'000'001'000LL, "36000000.001"},
  };
  for (const auto& [us, text] : cases) EXPECT_EQ(FormatTime(us), text) << us;
}
