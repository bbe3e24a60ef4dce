/*
 * Runs one encoder on a worker thread. Send queues frames, at most kQueuedFrames at once. Run pops
 * each frame, feeds it to the encoder and moves every packet it gives into a second queue, which
 * Take empties on the caller's thread. One mutex guards both queues and the busy, quit and failed
 * flags, and one condition variable wakes both sides on any change. End waits for the queue to
 * empty, or drops it, then sets quit and joins.
 */
#include "engine/convert/EncodeThread.h"

#include <optional>
#include <string_view>

#include "engine/common/LeakCheck.h"

namespace ff {

int SendToEncoder(AVCodecContext* encoder, const AVFrame* frame) {
  std::optional<UncheckedAllocations> x265Frames;
  // x265Frames lives only until this send returns; other encoders skip it.
  if (kLeakChecked && std::string_view(encoder->codec->name) == "libx265") x265Frames.emplace();
  return avcodec_send_frame(encoder, frame);
}

EncodeThread::EncodeThread(AVCodecContext* encoder, const LogSink* sink)
    : encoder_(encoder), sink_(sink), thread_([this] { Run(); }) {}

EncodeThread::~EncodeThread() {
  std::string ignored;
  End(true, ignored);
}

bool EncodeThread::Send(AVFrame* frame, std::string& error) {
  Frame queued = MakeFrame();
  if (!queued) {
    error = "Out of memory";
    return false;
  }
  // Moved before locking, so the caller's frame is left empty even when false is returned.
  av_frame_move_ref(queued.get(), frame);
  std::unique_lock lock(mutex_);
  // A failure also ends the wait, so Send never blocks on a dead worker.
  changed_.wait(lock, [this] { return failed_ || frames_.size() < kQueuedFrames; });
  if (failed_) {
    error = error_;
    return false;
  }
  frames_.push_back(std::move(queued));
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool EncodeThread::Take(std::vector<Packet>& packets, std::string& error) {
  std::lock_guard lock(mutex_);
  while (!packets_.empty()) {
    packets.push_back(std::move(packets_.front()));
    packets_.pop_front();
  }
  if (failed_) error = error_;
  return !failed_;
}

void EncodeThread::WaitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return failed_ || quit_ || (frames_.empty() && !busy_); });
}

bool EncodeThread::End(bool dropQueued, std::string& error) {
  // A second End, such as the destructor's after an explicit one, finds the thread joined and
  // returns true.
  if (!thread_.joinable()) return true;
  {
    std::unique_lock lock(mutex_);
    if (dropQueued) frames_.clear();
    // Also waits out the frame with the encoder, so quit_ is set only between frames.
    changed_.wait(lock, [this] { return failed_ || (frames_.empty() && !busy_); });
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
  std::lock_guard lock(mutex_);
  if (failed_) error = error_;
  return !failed_;
}

void EncodeThread::Fail(const std::string& error) {
  {
    std::lock_guard lock(mutex_);
    failed_ = true;
    busy_ = false;
    error_ = error;
    frames_.clear();
  }
  changed_.notify_all();
}

void EncodeThread::Run() {
  const ScopedLogSink logTo(sink_);
  Packet packet = MakePacket();
  if (!packet) return Fail("Out of memory");
  for (;;) {
    Frame frame;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return quit_ || !frames_.empty(); });
      if (quit_) return;
      frame = std::move(frames_.front());
      frames_.pop_front();
      busy_ = true;
    }
    changed_.notify_all();  // room in the queue
    int err = SendToEncoder(encoder_, frame.get());
    frame.reset();
    // AVERROR_EOF means the encoder was already flushed, which is not treated as a failure.
    if (err < 0 && err != AVERROR_EOF) return Fail(EncodingFailure(*encoder_, err));
    for (;;) {
      err = avcodec_receive_packet(encoder_, packet.get());
      if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) break;
      if (err < 0) return Fail(EncodingFailure(*encoder_, err));
      Packet made = MakePacket();
      if (!made) return Fail("Out of memory");
      // One packet is reused for every receive; each result moves into a fresh queued packet.
      av_packet_move_ref(made.get(), packet.get());
      std::lock_guard lock(mutex_);
      packets_.push_back(std::move(made));
    }
    {
      std::lock_guard lock(mutex_);
      // Cleared only after the frame's packets are queued, so once WaitIdle returns, Take gets
      // them all.
      busy_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace ff
