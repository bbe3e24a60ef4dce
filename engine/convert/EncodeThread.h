#pragma once
// A video encoder on a thread of its own. The conversion's thread decodes and filters the next
// frames while the encoder works on these: frames go in through a short queue and the packets come
// back through another, so that the muxer stays on the conversion's thread.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/common/FFmpegLog.h"
#include "engine/common/FFmpegPtr.h"

namespace ff {

// avcodec_send_frame, with the allocations FFmpeg 5.1's libx265 wrapper keeps for frames a stopped
// encoder still holds left out of the leak check (they are freed only as its packets come out).
int SendToEncoder(AVCodecContext* encoder, const AVFrame* frame);

class EncodeThread {
 public:
  // Frames waiting for the encoder: enough to ride out an uneven frame, few enough that a pause
  // or a stop is not kept waiting.
  static constexpr size_t kQueuedFrames = 3;

  // The encoder is the thread's until End: nothing else may use it meanwhile. What is logged on
  // the thread without a context goes to `sink`, as on the conversion's thread.
  EncodeThread(AVCodecContext* encoder, const LogSink* sink);
  ~EncodeThread();
  EncodeThread(const EncodeThread&) = delete;
  EncodeThread& operator=(const EncodeThread&) = delete;

  // Takes the frame's reference over; waits while the queue is full. False with the encoder's
  // error once it has failed.
  bool Send(AVFrame* frame, std::string& error);
  // Moves the packets made so far into `packets`, in the encoder's order.
  bool Take(std::vector<Packet>& packets, std::string& error);
  // Waits until the encoder has taken every queued frame and is between frames (a pause parks the
  // whole conversion, not the decoding alone).
  void WaitIdle();
  // Ends the thread, after the queued frames unless `dropQueued`; the encoder is the caller's
  // again. What the encoder made is still to Take.
  bool End(bool dropQueued, std::string& error);

 private:
  void Run();
  void Fail(const std::string& error);

  AVCodecContext* const encoder_;
  const LogSink* const sink_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Frame> frames_;
  std::deque<Packet> packets_;
  bool busy_ = false;  // a frame is with the encoder
  bool quit_ = false;
  bool failed_ = false;
  std::string error_;
  std::thread thread_;  // last: started once the rest is set up
};

}  // namespace ff
