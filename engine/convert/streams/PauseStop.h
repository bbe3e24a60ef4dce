#pragma once
// Pause and stop for running conversions. One instance is shared by the batch and every
// conversion it runs; all members are thread-safe but OnParked, which is set before any waiting.

#include <atomic>
#include <condition_variable>
#include <functional>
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
    {
      std::lock_guard lock(mutex_);
      if (paused_) return;
      paused_ = true;
      ++pauses_;
    }
    changed_.notify_all();  // a waiter still parked from the last pause reports this one too
  }
  void Resume() {
    {
      std::lock_guard lock(mutex_);
      paused_ = false;
    }
    changed_.notify_all();
  }
  // Without the lock: a conversion asks between packets.
  bool IsPaused() const { return paused_.load(); }

  // Called on the waiting thread, before it blocks, once for each pause that holds it: news
  // that the work has really stopped, which asking for a pause does not say. `pause` counts the
  // pauses so far (1 for the first), so that a report can be matched to its pause.
  void OnParked(std::function<void(int pause)> handler) { onParked_ = std::move(handler); }

  // Blocks, without using CPU, while paused. Returns false when a stop was requested.
  bool WaitWhilePaused() {
    if (!paused_.load()) return !stop_.load();  // the usual case, between every two packets
    std::unique_lock lock(mutex_);
    while (paused_ && !stop_) {
      if (onParked_ && reported_ != pauses_) {
        reported_ = pauses_;
        const int pause = pauses_;
        lock.unlock();
        onParked_(pause);
        lock.lock();
        continue;
      }
      changed_.wait(lock);
    }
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
  // Written under the mutex, so that a waiter cannot miss a change; read without it too.
  std::atomic<bool> stop_{false};
  std::atomic<bool> paused_{false};
  int pauses_ = 0;    // how many times Pause has taken effect
  int reported_ = 0;  // the last pause reported parked
  std::function<void(int)> onParked_;
};
