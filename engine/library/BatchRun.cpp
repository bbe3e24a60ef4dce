/*
 * Converts a batch of tasks on a pool of threads, each thread driving its own worker process. Each
 * thread takes the next task position under queueMutex_, with an encoder thread count based on how
 * many tasks are still early in their work, runs the task in its process, and reports progress,
 * logs, preview frames and the task's end through the events. Stop and pause go through control_,
 * which all threads and the worker watches share. The last thread to leave reports the end of the
 * whole run with index -1.
 */
#include "engine/library/BatchRun.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/library/EncoderThreads.h"
#include "engine/library/WorkerProcess.h"

namespace {

// How long a conversion may read and write nothing, while not paused, before it counts as hung.
// BRELVANE_WORKER_STALL_SECONDS overrides it (tests use a short time).
std::chrono::milliseconds StallTime() {
  const char* text = std::getenv("BRELVANE_WORKER_STALL_SECONDS");
  // E.g. "0.5" gives 500 ms; unset, unreadable or non-positive text gives 60 s.
  const double seconds = text ? std::strtod(text, nullptr) : 0.0;
  return std::chrono::milliseconds(seconds > 0 ? static_cast<int64_t>(seconds * 1000) : 60000);
}

// The batch's sources that the output must never replace: those that are the output's file now.
// Only these travel with the task, so that its message stays small however long the batch.
std::vector<std::string> SourcesAt(const std::string& output, const std::vector<std::string>& sources) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  // Building the path from a u8string reads the name as UTF-8 on every platform.
  const fs::path outputPath(std::u8string(output.begin(), output.end()));
  std::error_code ec;
  // An output that does not exist yet can be none of the sources; a source that cannot be compared
  // counts as no match.
  if (!fs::exists(outputPath, ec)) return found;
  for (const std::string& source : sources)
    if (fs::equivalent(outputPath, fs::path(std::u8string(source.begin(), source.end())), ec))
      found.push_back(source);
  return found;
}

}  // namespace

bool LogLevelPasses(TLogLevel level, TLogLevel filter) {
  // A line passes when neither level is None and its level's value is not above the filter's.
  return level != TLogLevel::None && filter != TLogLevel::None &&
         static_cast<int>(level) <= static_cast<int>(filter);
}

BatchRun::BatchRun(std::vector<BatchTask> tasks, const BatchSettings& settings, TEngineEvents events,
                   const LiveSettings& live, std::unique_ptr<WorkerProcess> spare)
    : tasks_(std::move(tasks)),
      settings_(settings),
      events_(std::move(events)),
      live_(live),
      workerExecutable_(WorkerExecutablePath()),
      runningPermille_(tasks_.size(), -1),
      spare_(std::move(spare)) {
  for (const BatchTask& task : tasks_) sources_.push_back(task.input.FileName);
  const int taskCount = static_cast<int>(tasks_.size());
  // At least one worker, so that an empty list still reports the end of the run.
  const int workerCount = std::max(1, std::min(settings_.concurrent, taskCount));
  // The count is set before any thread starts, so it cannot reach zero before the last thread
  // ends.
  activeWorkers_ = workerCount;
  workers_.reserve(static_cast<size_t>(workerCount));
  for (int i = 0; i < workerCount; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

BatchRun::~BatchRun() {
  // Stopping before the joins releases threads that are waiting in a pause.
  Stop();
  for (std::thread& worker : workers_) worker.join();
}

void BatchRun::Stop() {
  {
    // Set under the queue lock, so once a thread in TakeNext sees it, no further task is handed
    // out.
    std::lock_guard lock(queueMutex_);
    stopped_ = true;
  }
  control_.RequestStop();
}

bool BatchRun::TakeNext(int& index, int& encoderThreads) {
  // A worker held by a pause starts nothing new; a stop releases it without a task.
  if (!control_.WaitWhilePaused()) return false;
  std::lock_guard lock(queueMutex_);
  if (stopped_ || next_ >= tasks_.size()) return false;
  index = static_cast<int>(next_++);
  BatchLoad load;
  load.cores = settings_.cores;
  load.concurrent = settings_.concurrent;
  // Running alongside means started and under half done: tasks at 120 and 730 permille count as
  // one.
  load.runningAlong = static_cast<int>(std::count_if(runningPermille_.begin(), runningPermille_.end(),
                                                     [](int p) { return p >= 0 && p < 500; }));
  load.waiting = static_cast<int>(tasks_.size() - next_);
  encoderThreads = EncoderThreadsFor(load);
  // Marked as running at 0 before the lock is released, so the next TakeNext counts it.
  runningPermille_[static_cast<size_t>(index)] = 0;
  return true;
}

void BatchRun::SetProgress(int index, int permille) {
  std::lock_guard lock(queueMutex_);
  runningPermille_[static_cast<size_t>(index)] = permille;
}

void BatchRun::WorkerLoop() {
  // The spare started ahead, or one started by this thread when its first task comes; ended when
  // the thread leaves.
  std::unique_ptr<WorkerProcess> process;
  {
    std::lock_guard lock(queueMutex_);
    // Only the first thread here gets the spare; the rest find null and start their own process.
    process = std::move(spare_);
  }
  if (!process) process = std::make_unique<WorkerProcess>(workerExecutable_);
  int place = -1;
  int encoderThreads = 0;
  while (TakeNext(place, encoderThreads)) {
    RunTask(*process, place, encoderThreads);
    // Back to -1, so the finished task no longer counts as running.
    SetProgress(place, -1);
  }

  // fetch_sub returns the old count, so 1 means this is the last thread; ended_ is set before the
  // final event.
  if (activeWorkers_.fetch_sub(1) == 1) {
    const bool stopped = control_.StopRequested();
    ended_ = true;
    if (events_.OnTerminate)
      events_.OnTerminate(-1, !stopped, false, stopped ? "Converting stopped." : "Converting finished.", {});
  }
}

void BatchRun::log(int index, TLogLevel level, const std::string& line) const {
  // The filter is read for each line, so a change of log level applies during the run.
  if (events_.OnLog && LogLevelPasses(level, live_.logLevel.load()))
    events_.OnLog(index, static_cast<int>(level), line);
}

void BatchRun::RunTask(WorkerProcess& process, int place, int encoderThreads) {
  const BatchTask& task = tasks_[static_cast<size_t>(place)];
  // Events name the task by its id, not its place in the list.
  const int index = task.id;  // what the events name the task by
  log(index, TLogLevel::Info,
      "Converting \"" + task.input.FileName + "\" to \"" + task.output.FileName + "\"");
  log(index, TLogLevel::Debug,
      "Threads per encoder and video decoder: " +
          (encoderThreads > 0 ? std::to_string(encoderThreads) : std::string("FFmpeg's choice")));

  TranscodeResult result;
  // A task without an output fails here without reaching the worker process.
  if (!task.outputSet) {
    result.failed = true;
    result.message = "No output file is set for \"" + task.input.FileName + "\"";
  } else {
    TranscodeCallbacks callbacks;
    callbacks.progress = [this, place, index](int64_t positionMs, int64_t totalMs, int frameRate,
                                              int64_t outputBytes) {
      if (totalMs > 0)
        SetProgress(place, static_cast<int>(std::clamp<int64_t>(positionMs * 1000 / totalMs, 0, 999)));
      if (events_.OnProgress) events_.OnProgress(index, positionMs, totalMs, frameRate, outputBytes);
    };
    callbacks.log = [this, index](TLogLevel level, const std::string& line) { log(index, level, line); };
    callbacks.wantPreview = [this] { return live_.preview.load(std::memory_order_relaxed); };
    callbacks.previewFrame = [this, index](const TFramePicture& frame) {
      if (events_.OnPreviewFrame && live_.preview.load(std::memory_order_relaxed))
        events_.OnPreviewFrame(index, frame);
    };
    worker::TaskMessage message;
    message.index = index;
    message.input = task.input;
    message.output = task.output;
    message.keepExistingOutput = task.keepExistingOutput;
    // The decoder shares the encoder's part of the machine.
    message.encoderThreads = message.decoderThreads = encoderThreads;
    message.priority = settings_.priority;
    message.logLevel = live_.logLevel.load();
    message.preview = live_.preview.load();
    // Only the sources that are the output's file now are sent with the task.
    message.untouchable = SourcesAt(task.output.FileName, sources_);
    WorkerWatch watch;
    watch.control = &control_;
    watch.parked = [this, index] {
      if (events_.OnPaused) events_.OnPaused(index);
    };
    watch.wantPreview = callbacks.wantPreview;
    watch.logLevel = [this] { return live_.logLevel.load(); };
    // The environment is read again for each task.
    watch.stallTime = StallTime();
    result = process.Run(message, watch, callbacks);
  }

  // A failure is logged as an error; a task that neither finished nor failed was stopped and is
  // logged as info.
  if (result.failed)
    log(index, TLogLevel::Error, result.message);
  else if (!result.finished)
    log(index, TLogLevel::Info,
        result.outputFile.empty()
            ? "Converting stopped: nothing was kept."
            : "Converting stopped: the part converted is kept as \"" + result.outputFile + "\".");
  if (result.failed && events_.OnFailureMessage)
    events_.OnFailureMessage(index, result.coded.HasCode() ? result.coded : UncodedMessage(result.message));
  if (events_.OnTerminate)
    events_.OnTerminate(index, result.finished, result.failed, result.message, result.outputFile);
}
