// The judgement of decoded frames' time stamps, on times alone: which jumps are mended, how, and
// when a stream is taken to end.

#include <gtest/gtest.h>

#include <vector>

#include "engine/convert/damage/FrameJumps.h"

namespace {

using Action = ff::FrameJumps::Action;
constexpr int64_t kFrameUs = 40000;
constexpr int64_t kHourUs = 3600LL * 1000000;

struct Frame {
  int64_t startUs;
  Action action;
  int64_t movedToUs;  // where the frame (or, for PassHeldFirst, the held one) goes; -1: not checked
};

struct JumpCase {
  const char* name;
  std::vector<Frame> frames;
  bool endsOnHeld;
};

void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.name; }

class FrameJumpsTable : public testing::TestWithParam<JumpCase> {};

// 25 frames a second from 0, in a 1 MB file of 10 s read evenly.
TEST_P(FrameJumpsTable, MendsOrEnds) {
  ff::FrameJumps jumps;
  jumps.Start({0, 1000000, 10000000});
  int64_t heldStartUs = 0;
  for (const Frame& f : GetParam().frames) {
    const int64_t bytesRead = std::max<int64_t>(0, std::min<int64_t>(f.startUs, 10000000) / 10);
    const ff::FrameJumps::Step step = jumps.Judge(f.startUs, kFrameUs, bytesRead);
    ASSERT_EQ(step.action, f.action) << "frame at " << f.startUs;
    if (f.action == Action::Pass && f.movedToUs >= 0) {
      EXPECT_EQ(f.startUs + step.moveUs, f.movedToUs);
    }
    if (f.action == Action::PassHeldFirst && f.movedToUs >= 0) {
      EXPECT_EQ(heldStartUs + step.heldMoveUs, f.movedToUs) << "the held frame";
    }
    if (f.action == Action::Hold || f.action == Action::DropHeldAndHold) heldStartUs = f.startUs;
  }
  EXPECT_EQ(jumps.EndsOnHeld(), GetParam().endsOnHeld);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameJumpsTable,
    testing::Values(
        // A gap of a few seconds is the source's own: the frame-rate conversion fills it.
        JumpCase{"SmallGapKept",
                 {{0, Action::Pass, 0}, {40000, Action::Pass, 40000}, {5040000, Action::Pass, 5040000}},
                 false},
        // One frame thrown 74 hours ahead, the next where it was due: the thrown one takes its place.
        JumpCase{"LoneStampMended",
                 {{0, Action::Pass, 0},
                  {40000, Action::Pass, 40000},
                  {74 * kHourUs, Action::Hold, -1},
                  {120000, Action::PassHeldFirst, 80000},
                  {160000, Action::Pass, 160000}},
                 false},
        // Everything from a frame on is an hour later: a discontinuity, closed.
        JumpCase{"DiscontinuityClosed",
                 {{0, Action::Pass, 0},
                  {40000, Action::Pass, 40000},
                  {kHourUs, Action::Hold, -1},
                  {kHourUs + 40000, Action::PassHeldFirst, 80000},
                  {kHourUs + 80000, Action::Pass, 160000}},
                 false},
        // A restart far back (a recording put after another) follows on too.
        JumpCase{"RestartBackClosed",
                 {{0, Action::Pass, 0},
                  {40000, Action::Pass, 40000},
                  {-kHourUs, Action::Hold, -1},
                  {-kHourUs + 40000, Action::PassHeldFirst, 80000}},
                 false},
        // The last frame jumped: nothing shows the content goes on, so the stream ends there.
        JumpCase{"EndsOnJump",
                 {{0, Action::Pass, 0}, {40000, Action::Pass, 40000}, {5 * kHourUs, Action::Hold, -1}},
                 true},
        // Frames that jump every which way: each held one is dropped for the next.
        JumpCase{"WildFramesDropped",
                 {{0, Action::Pass, 0},
                  {2 * kHourUs, Action::Hold, -1},
                  {9 * kHourUs, Action::DropHeldAndHold, -1},
                  {80000, Action::PassHeldFirst, 40000}},
                 false}),
    [](const testing::TestParamInfo<JumpCase>& param) { return std::string(param.param.name); });

// The least jump taken for damage is twice what the file holds: its stated length until an eighth
// of it is read, then its size at the rate read so far, which a damaged stated length cannot hide.
TEST(FrameJumps, LimitFollowsWhatTheFileHolds) {
  struct Holding {
    int64_t fileBytes;
    int64_t statedUs;
    bool minuteGapKept;
  };
  for (const Holding& h : {Holding{360000000, kHourUs, true}, Holding{1000000, 10000000, false},
                           Holding{1000000, 5 * kHourUs, false}}) {
    ff::FrameJumps jumps;
    jumps.Start({0, h.fileBytes, h.statedUs});
    for (int64_t t = 0; t < 5000000; t += kFrameUs) jumps.Judge(t, kFrameUs, t / 10);  // 100 kB a second
    const Action action = jumps.Judge(65000000, kFrameUs, 500000).action;
    EXPECT_EQ(action == Action::Pass, h.minuteGapKept) << h.fileBytes << " bytes, stated " << h.statedUs;
  }
}

// After a seek the first frame is the key frame before the clip, however far back: it is where the
// stream starts, not a jump.
TEST(FrameJumps, AfterASeekTheFirstFrameSetsTheStart) {
  ff::FrameJumps jumps;
  jumps.Start({AV_NOPTS_VALUE, 1000000000, kHourUs});
  const ff::FrameJumps::Step first = jumps.Judge(40000000, kFrameUs, 500000);
  EXPECT_EQ(first.action, Action::Pass);
  EXPECT_EQ(first.moveUs, 0);
  EXPECT_EQ(jumps.Judge(40040000, kFrameUs, 510000).action, Action::Pass);
}

}  // namespace
