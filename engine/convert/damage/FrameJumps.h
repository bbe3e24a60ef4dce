#pragma once
// Time-stamp jumps among one converted stream's decoded frames, in every container. Damage throws a
// frame's time stamp hours or days away (a flipped bit in an FLV tag, a PES header or a pack
// header); the frame-rate conversion would then fill the gap with copies of a picture, without end.
//
// A frame that lands farther from where its stream was due than the source can account for (more
// than ten seconds, and more than twice what the whole file holds at the rate read so far) is held
// back until the next frame shows which timeline the content follows:
// - the next frame follows on from the held one: the jump is a discontinuity, and the stream's
//   frames from the held one on are moved back to follow on where it was due;
// - the next frame goes on where the stream was due: the held frame alone was damaged, and it is
//   moved to where it was due;
// - neither: the held frame is dropped and the next one is held in its place. A stream that keeps
//   jumping, or that ends on a held frame, ends where it was due.
//
// Works on times in microseconds; the caller keeps the held frame. One thread at a time.

#include <cstdint>

extern "C" {
#include <libavutil/avutil.h>
}

namespace ff {

// What a source can hold: its start, its size and its stated duration.
struct SourceExtent {
  int64_t originUs = 0;   // where the stream's frames are first due; AV_NOPTS_VALUE: where the first is
  int64_t fileBytes = 0;  // 0 or less when unknown
  int64_t statedUs = 0;   // the stated duration; 0 or less when none
};

class FrameJumps {
 public:
  enum class Action {
    Pass,            // the frame goes on, moved by moveUs
    Hold,            // the caller keeps the frame until the next one
    PassHeldFirst,   // the held frame goes on moved by heldMoveUs, then this one moved by moveUs
    DropHeldAndHold  // the held frame is dropped; this one is held in its place
  };
  struct Step {
    Action action = Action::Pass;
    int64_t moveUs = 0;
    int64_t heldMoveUs = 0;
  };

  void Start(const SourceExtent& extent);

  // A frame starting at startUs (as the source stamps it) and lasting durationUs, decoded when
  // bytesRead of the file are read.
  Step Judge(int64_t startUs, int64_t durationUs, int64_t bytesRead);

  // The stream has ended. True when a frame is still held: the stream ends where it was due.
  bool EndsOnHeld() const { return held_; }
  // Consecutive frames that jumped: past a few, the stream is taken to end where it was due.
  bool KeepsJumping() const { return wildInARow_ > kMostWild; }
  // Where the stream's next frame is due, frames moved (source time).
  int64_t DueUs() const { return dueUs_; }
  // The distance from where it was due that the last held frame jumped (microseconds).
  int64_t LastJumpUs() const { return lastJumpUs_; }

 private:
  static constexpr int kMostWild = 8;

  int64_t GapLimitUs(int64_t bytesRead) const;
  void Follow(int64_t atUs, int64_t durationUs);

  SourceExtent extent_;
  bool started_ = false;  // a frame has gone on
  int64_t originUs_ = 0;  // where the first frame was due
  int64_t dueUs_ = 0;
  int64_t moveUs_ = 0;  // added to the stream's time stamps after the jumps mended
  bool held_ = false;
  int64_t heldStartUs_ = 0;  // as the source stamps it
  int64_t heldDurationUs_ = 0;
  int wildInARow_ = 0;
  int64_t lastJumpUs_ = 0;
};

}  // namespace ff
