#pragma once
// One run of the batch: converts a snapshot of the task list on worker threads of its own, at most
// `concurrent` tasks at the same time. Each thread converts its tasks in processes of its own (a
// brelvane-worker per thread, a process per task: see WorkerProcess.h), so that a crash or a hang
// ends only its task. Workers share one queue of task indices taken in order, so
// a worker that ends a task takes the next at once and none idles while tasks wait. Each task's
// encoders get their thread count when it starts, from the cores and the tasks around it
// (EncoderThreads.h).
//
// Events are raised on the worker threads: those of a task from the worker converting it, in
// order, ending with its OnTerminate; the end of the run (index -1) is raised last, by the last
// worker to leave, after every task's OnTerminate.
//
// Ownership and threading: owned by the engine; its methods are called on the engine's
// controlling thread. The destructor stops the run and joins every worker.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/api/MediaEngine.h"
#include "engine/convert/streams/PauseStop.h"

class WorkerProcess;

struct BatchTask {
  int id = -1;  // the engine's name for the task, in its events
  TInputOptions input;
  TOutputOptions output;
  bool outputSet = false;
  bool keepExistingOutput = false;
};

// Settings the controlling thread may change while a run goes on; owned by the engine.
struct LiveSettings {
  std::atomic<TLogLevel> logLevel{TLogLevel::Info};
  std::atomic<bool> preview{false};
};

struct BatchSettings {
  int concurrent = 1;
  TThreadPriority priority = TThreadPriority::Normal;
  int cores = 1;  // the machine's, for the encoders' thread counts
};

class BatchRun {
 public:
  // spare: a worker started ahead, for the first slot; may be null.
  BatchRun(std::vector<BatchTask> tasks, const BatchSettings& settings, TEngineEvents events,
           const LiveSettings& live, std::unique_ptr<WorkerProcess> spare = nullptr);
  ~BatchRun();
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  void Pause() { control_.Pause(); }
  void Resume() { control_.Resume(); }
  void Stop();
  // True once the end of the run has been raised (or is being raised).
  bool Ended() const { return ended_.load(); }

 private:
  void WorkerLoop();
  // place: the task's place in the run's list.
  bool TakeNext(int& place, int& encoderThreads);
  void RunTask(WorkerProcess& process, int place, int encoderThreads);
  void SetProgress(int place, int permille);
  void log(int index, TLogLevel level, const std::string& line) const;

  const std::vector<BatchTask> tasks_;
  std::vector<std::string> sources_;  // never replaced by any task's output
  const BatchSettings settings_;
  const TEngineEvents events_;
  const LiveSettings& live_;
  PauseStop control_;
  const std::string workerExecutable_;

  std::mutex queueMutex_;  // orders taking a task against a stop; guards the four below
  size_t next_ = 0;
  bool stopped_ = false;
  // Per task: -1 while not running, else its progress in thousandths (0 until the first report).
  std::vector<int> runningPermille_;
  std::unique_ptr<WorkerProcess> spare_;  // taken by the first slot

  std::atomic<int> activeWorkers_{0};
  std::atomic<bool> ended_{false};
  std::vector<std::thread> workers_;  // last member: started once everything above exists
};

// Whether a message of `level` passes the filter `filter`.
bool LogLevelPasses(TLogLevel level, TLogLevel filter);
