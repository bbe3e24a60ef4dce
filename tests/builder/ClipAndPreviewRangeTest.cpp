// The track bar's scale and the clip it carries into the records.
#include <gtest/gtest.h>

#include "builder/ClipRange.h"
#include "builder/OptionBuilder.h"
#include "builder/PreviewRange.h"

namespace {

// Expected track bar scale for one duration in microseconds. All cases use a bar 220 wide.
struct RangeCase {
  int64_t durationUs;
  int64_t step;
  int32_t highest;
  int32_t ticks;
  int32_t lineSize;
};

// The step starts at 10 µs and grows tenfold until duration/step stays below 32768. For example,
// 327'670'000 µs fits as 32767 positions at step 10'000, while 327'680'000 would reach 32768 and
// so takes step 100'000, giving 3276. In every row the tick frequency is the highest position
// divided by 20, rounded down (32767 → 1638).
TEST(PreviewRange, StepSearchOnTheDialogsWidth) {
  const RangeCase cases[] = {
      {0, 10, 0, 0, 1},
      {500'000, 100, 5000, 250, 100},
      {3'000'000, 100, 30000, 1500, 1000},
      {10'000'000, 1000, 10000, 500, 100},
      {60'000'000, 10'000, 6000, 300, 100},
      {327'670'000, 10'000, 32767, 1638, 1000},
      {327'680'000, 100'000, 3276, 163, 100},
      {3'600'000'000, 1'000'000, 3600, 180, 100},
      {36'000'000'000, 10'000'000, 3600, 180, 100},
      {-5, 10, 0, 0, 1},  // an unknown (negative) duration counts as 0
      {999, 10, 99, 4, 1},
      {1010, 10, 101, 5, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.durationUs);
    const PreviewRange r = ComputePreviewRange(c.durationUs, 220);
    EXPECT_EQ(r.timeStepUs, c.step);
    EXPECT_EQ(r.maxPosition, c.highest);
    EXPECT_EQ(r.tickFrequency, c.ticks);
    EXPECT_EQ(r.lineSize, c.lineSize);
    // The page size is checked as five line sizes in every case.
    EXPECT_EQ(r.pageSize, 5 * c.lineSize);
  }
}

TEST(PreviewRange, HugeDurationAndNarrowBarStayDefined) {
  // Even the largest duration must end below 32768 positions without overflowing, and must still
  // equal INT64_MAX divided by the chosen step.
  const PreviewRange huge = ComputePreviewRange(INT64_MAX, 220);
  EXPECT_LT(huge.maxPosition, 32768);
  EXPECT_EQ(huge.maxPosition, INT64_MAX / huge.timeStepUs);
  // A bar 15 wide gives a tick frequency equal to the whole 10000-position range.
  EXPECT_EQ(ComputePreviewRange(10'000'000, 15).tickFrequency, 10000);  // no division by zero
}

TEST(PreviewRange, PositionIsTheUnitAtOrBelowTheTime) {
  const PreviewRange r = ComputePreviewRange(10'000'000, 220);  // 1000 µs units up to 10000
  // The time is divided by the 1000 µs step and rounded down (2'500'999 → 2500). Values outside
  // the range clamp to 0 and to the highest position, 10000.
  EXPECT_EQ(PositionAtOrBelow(2'500'000, r), 2500);
  EXPECT_EQ(PositionAtOrBelow(2'500'999, r), 2500);
  EXPECT_EQ(PositionAtOrBelow(-1, r), 0);
  EXPECT_EQ(PositionAtOrBelow(99'000'000, r), 10000);
  EXPECT_FALSE(HasPreviewSlider("image2"));
  EXPECT_TRUE(HasPreviewSlider("mov,mp4,m4a,3gp,3g2,mj2"));
}

// Sets only the four clip fields; every other choice keeps its default.
DialogSnapshot Clip(bool enabled, bool checked, int32_t startMs, int32_t endMs) {
  DialogSnapshot d;
  d.cutClipEnabled = enabled;
  d.cutClipChecked = checked;
  d.clipStartMs = startMs;
  d.clipEndMs = endMs;
  return d;
}

struct ClipCase {
  const char* what;
  DialogSnapshot dialog;
  int64_t durationUs;
  int32_t startTime;  // -1: not set
  int32_t duration;   // -1: not set
};

// A clip reaches the records only when enabled, checked and ending after its start. It is clamped
// to the source length: 4000..12000 of 10000 ms becomes start 4000 with duration 6000. A start at
// or beyond the end falls back to the whole source, start 0 with duration 10000. The 10 h source
// shows millisecond times of tens of millions kept intact.
TEST(Clip, StartTimeAndDurationReachTheRecords) {
  const ClipCase cases[] = {
      {"2.5 s to 7.25 s of 10 s", Clip(true, true, 2500, 7250), 10'000'000, 2500, 4750},
      {"checked but disabled", Clip(false, true, 2500, 7250), 10'000'000, -1, -1},
      {"enabled but unchecked", Clip(true, false, 2500, 7250), 10'000'000, -1, -1},
      {"end 0", Clip(true, true, 0, 0), 10'000'000, -1, -1},
      {"end not beyond start", Clip(true, true, 5000, 5000), 10'000'000, -1, -1},
      {"start at the end", Clip(true, true, 10000, 10500), 10'000'000, 0, 10000},
      {"start beyond the end", Clip(true, true, 12000, 13000), 10'000'000, 0, 10000},
      {"end beyond the end", Clip(true, true, 4000, 12000), 10'000'000, 4000, 6000},
      {"10 h source", Clip(true, true, 10'000'000, 30'000'000), 36'000'000'000, 10'000'000, 20'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProbeView probe{"/v/clip.avi", "avi", c.durationUs};
    const TInputOptions in = BuildInputOptions(c.dialog, probe);
    const TOutputOptions out =
        BuildOutputOptions(c.dialog, probe, NamingContext{[](const std::string&) { return false; }, {}});
    EXPECT_EQ(in.StartTime, c.startTime);
    EXPECT_EQ(out.Duration, c.duration);
  }
}

TEST(Clip, QuotientsKeepTheirLow32Bits) {
  // The product 3000 × 10'000'000 µs is divided by 1000, giving 30'000'000 ms. Likewise -1500
  // becomes -1 and 300 becomes 0.
  EXPECT_EQ(UnitsToMs(3000, 10'000'000), 30'000'000);
  EXPECT_EQ(UnitsToMs(-1500, 1), -1);  // truncation toward zero
  EXPECT_EQ(UnitsToMs(3, 100), 0);
  // 5'000'000'000'000 µs is 5'000'000'000 ms, which exceeds int32. Only the low 32 bits remain,
  // which is 5'000'000'000 − 2^32.
  EXPECT_EQ(UsToMs(int64_t{5'000'000'000'000}), static_cast<int32_t>(5'000'000'000 - 4294967296));
  int32_t start = -5, end = 20;
  // Clamping to a length of 10 raises start -5 to 0 and lowers end 20 to 10.
  ClampClip(10, start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 10);
}

}  // namespace
