#pragma once
// Pause and stop for running conversions. One instance is shared by the batch and every
// conversion it runs; all members are thread-safe.

#include <atomic>
#include <condition_variable>
#include <mutex>

class PauseStop {
 public:
  void RequestStop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
  }
  bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }

  void Pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
  }
  void Resume() {
    {
      std::lock_guard lock(mutex_);
      paused_ = false;
    }
    changed_.notify_all();
  }
  bool IsPaused() const {
    std::lock_guard lock(mutex_);
    return paused_;
  }

  // Blocks, without using CPU, while paused. Returns false when a stop was requested.
  bool WaitWhilePaused() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !paused_ || stop_; });
    return !stop_;
  }

  // For a new run.
  void Reset() {
    std::lock_guard lock(mutex_);
    stop_ = false;
    paused_ = false;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> stop_{false};
  bool paused_ = false;
};
