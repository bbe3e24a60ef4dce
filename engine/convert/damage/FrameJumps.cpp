#include "engine/convert/damage/FrameJumps.h"

#include <algorithm>

namespace ff {

namespace {

// The least jump taken for damage: the ffmpeg tool's own threshold for a discontinuity.
constexpr int64_t kFloorUs = 10 * 1000000;

bool Near(int64_t a, int64_t b, int64_t limit) { return a - b <= limit && b - a <= limit; }

}  // namespace

void FrameJumps::Start(const SourceExtent& extent) {
  *this = FrameJumps{};
  extent_ = extent;
  originUs_ = extent.originUs;
  dueUs_ = extent.originUs;
}

// Twice what the whole file holds: at the rate read so far once an eighth of it is read, before
// that its stated duration.
int64_t FrameJumps::GapLimitUs(int64_t bytesRead) const {
  double holdsUs = std::max<int64_t>(0, extent_.statedUs);
  const int64_t coveredUs = started_ ? dueUs_ - originUs_ : 0;
  if (extent_.fileBytes > 0 && bytesRead > 0 && bytesRead >= extent_.fileBytes / 8 && coveredUs > 0)
    holdsUs = static_cast<double>(coveredUs) * static_cast<double>(extent_.fileBytes) / bytesRead;
  return std::max<int64_t>(kFloorUs, static_cast<int64_t>(std::min(2 * holdsUs, 1e15)));
}

void FrameJumps::Follow(int64_t atUs, int64_t durationUs) {
  dueUs_ = std::max(dueUs_, atUs + std::max<int64_t>(0, durationUs));
  started_ = true;
}

FrameJumps::Step FrameJumps::Judge(int64_t startUs, int64_t durationUs, int64_t bytesRead) {
  if (!started_ && originUs_ == AV_NOPTS_VALUE) originUs_ = dueUs_ = startUs;  // after a seek
  const int64_t limitUs = GapLimitUs(bytesRead);
  const int64_t atUs = startUs + moveUs_;
  Step step;
  if (!held_) {
    if (Near(atUs, dueUs_, limitUs)) {
      Follow(atUs, durationUs);
      wildInARow_ = 0;
      step.moveUs = moveUs_;
      return step;
    }
    held_ = true;
    heldStartUs_ = startUs;
    heldDurationUs_ = durationUs;
    lastJumpUs_ = atUs - dueUs_;
    ++wildInARow_;
    step.action = Action::Hold;
    return step;
  }
  const int64_t heldAtUs = heldStartUs_ + moveUs_;
  if (Near(atUs, heldAtUs + heldDurationUs_, limitUs)) {
    // A discontinuity: everything from the held frame on follows on where the stream was due.
    moveUs_ += dueUs_ - heldAtUs;
    Follow(heldStartUs_ + moveUs_, heldDurationUs_);
    step.heldMoveUs = moveUs_;
  } else if (Near(atUs, dueUs_, limitUs)) {
    // The held frame's time stamp alone was damaged: it takes the place where it was due.
    step.heldMoveUs = dueUs_ - heldStartUs_;
    Follow(dueUs_, heldDurationUs_);
  } else {
    heldStartUs_ = startUs;
    heldDurationUs_ = durationUs;
    lastJumpUs_ = atUs - dueUs_;
    ++wildInARow_;
    step.action = Action::DropHeldAndHold;
    return step;
  }
  held_ = false;
  wildInARow_ = 0;
  Follow(startUs + moveUs_, durationUs);
  step.action = Action::PassHeldFirst;
  step.moveUs = moveUs_;
  return step;
}

}  // namespace ff
