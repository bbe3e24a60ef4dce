/*
 * Adds files to a task queue and runs the engine over it. AddTasks probes each file of this shard
 * through AddTask and records its outcome in the queue and the report. It also reserves an output
 * name for every file, in the shard or not, in list order. EngineNews installs engine callbacks
 * that push progress, log and end news onto a mutex-guarded queue. BatchRunner::Convert drains
 * that queue on the calling thread, updates tasks and report, and passes a stop request to the
 * engine; end news with a negative index ends the run.
 */
#include "cli/Batch.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "builder/OutputNaming.h"
#include "cli/RecordPrinter.h"
#include "cli/TaskSettings.h"
#include "cli/TrackReport.h"
#include "tasks/AddTask.h"
#include "tasks/ConcurrentFiles.h"

namespace {

// Files are dealt out round robin by list place. With count 4 and index 1, places 1, 5, 9 and so
// on fall in this shard.
bool InShard(size_t place, const ShardRequest& shard) {
  return place % static_cast<size_t>(shard.count) == static_cast<size_t>(shard.index);
}

// The output name a file of the list takes, known without reading the file: it depends only on
// its path and the settings.
void TakeOutputName(const CliRequest& request, const std::string& file, NamingContext& naming) {
  // The name comes from a view with only the path and zero duration, and is inserted into
  // takenNames.
  naming.takenNames.insert(BuildOutputOptions(request.dialog, ProbeView{file, {}, 0}, naming).FileName);
}

// Engine news, carried from the worker threads to the calling thread.
struct ProgressNews {
  // The engine's task index, which RowOfEngineId maps to a queue row.
  int index;
  TaskProgress progress;
};
struct LogNews {
  int index;
  int level;
  std::string line;
};
struct TerminateNews {
  int index;
  // Copied from OnTerminate as given; TakeEnd decides what they mean for the row.
  bool finished;
  bool failed;
  std::string message;
  std::string outputFile;
};
using News = std::variant<ProgressNews, LogNews, TerminateNews>;

}  // namespace

// Each file is stored as given and, when absolute() succeeds, also as its lexically normalised
// absolute path. Normalisation is lexical only, so symbolic links are not followed.
std::set<std::string> SourceNames(const std::vector<std::string>& files) {
  namespace fs = std::filesystem;
  std::set<std::string> names;
  for (const std::string& file : files) {
    names.insert(file);
    std::error_code ec;
    // u8path and u8string keep UTF-8 names intact; the char8_t text is copied byte for byte back
    // into a std::string.
    const fs::path absolute = fs::absolute(fs::u8path(file), ec);
    if (ec) continue;
    const std::u8string text = absolute.lexically_normal().u8string();
    names.emplace(text.begin(), text.end());
  }
  return names;
}

TaskQueue AddTasks(const CliRequest& request, const std::vector<std::string>& files, NamingContext& naming,
                   IMediaEngine& engine, RunReport& report, const AddSettings& settings,
                   std::string& usageError) {
  TaskQueue tasks;
  for (size_t place = 0; place < files.size(); ++place) {
    const std::string& file = files[place];
    // Files of other shards are never probed, but still take their names, so this shard names its
    // files as a run over the whole list would.
    if (!InShard(place, request.shard)) {
      TakeOutputName(request, file, naming);
      continue;
    }
    std::string clipError;
    // Gives AddTask the settings for each probed source. When SnapshotForSource reports a clip
    // error, nullopt is returned and clipError keeps the message.
    const auto settingsFor = [&](const ProbeView& view) -> std::optional<DialogSnapshot> {
      DialogSnapshot dialog = SnapshotForSource(request, view, clipError);
      if (!clipError.empty()) return std::nullopt;
      return dialog;
    };
    const AddTaskResult added =
        AddTask(engine, file, settingsFor, naming,
                settings.records ? Registration::RecordsOnly : Registration::Register);
    // For a list given by hand, the first clip error ends the adding. The tasks added so far are
    // returned with usageError set.
    if (!clipError.empty() && !settings.clipFailsTheFile) {
      usageError = clipError;
      return tasks;
    }
    NewTask task = added.task;
    task.input.FileName = file;
    const std::string output = task.output.FileName;
    // Appended whatever the outcome, so every file of the shard has a row; that row is the last
    // index.
    tasks.Append(std::move(task), ProbeView{file, {}, added.task.durationUs}, added.task.sourceBytes,
                 nullptr);
    const int row = tasks.Count() - 1;
    // Built prints the records when a dry-run stream is set and is marked Done. Added stays
    // Waiting for the conversion, and every other outcome is marked Failed with its reason.
    switch (added.outcome) {
      case AddOutcome::NotLoaded:
        tasks.SetState(row, TTaskState::Failed, "cannot read the file: " + added.error);
        break;
      case AddOutcome::Built:
        if (settings.records) {
          PrintRecords(*settings.records, added.task.input, added.task.output);
          PrintTracks(*settings.records, added.task.audioTracks, added.task.subtitleTracks, added.task.input,
                      added.task.output);
        }
        tasks.SetState(row, TTaskState::Done);
        break;
      case AddOutcome::Added:
        break;
      case AddOutcome::Cancelled:
        // A clip error, when there is one, is given as the reason instead of the engine's error.
        tasks.SetState(row, TTaskState::Failed, clipError.empty() ? added.error : clipError);
        break;
      default:
        tasks.SetState(row, TTaskState::Failed, added.error);
        break;
    }
    // A file that could not be read or was cancelled takes the name it would get without reading.
    // Otherwise the name that AddTask chose is reserved.
    if (added.outcome == AddOutcome::NotLoaded || added.outcome == AddOutcome::Cancelled)
      TakeOutputName(request, file, naming);
    else
      naming.takenNames.insert(output);
    report.Added(tasks, row);
  }
  return tasks;
}

// The queue is owned through a shared_ptr that each callback also holds. A callback still running
// on a worker thread therefore pushes into a live queue, even after EngineNews is gone.
class EngineNews {
 public:
  explicit EngineNews(IMediaEngine& engine) {
    // The callbacks hold the queue: a worker may still be leaving the last one when the run's end
    // is seen.
    const auto queue = queue_;
    TEngineEvents events;
    events.OnProgress = [queue](int index, int64_t positionMs, int64_t totalMs, int frameRate,
                                int64_t bytes) {
      queue->Push(ProgressNews{index, TaskProgress{positionMs, totalMs, frameRate, bytes}});
    };
    events.OnLog = [queue](int index, int level, const std::string& line) {
      queue->Push(LogNews{index, level, line});
    };
    events.OnTerminate = [queue](int index, bool finished, bool failed, const std::string& message,
                                 const std::string& outputFile) {
      queue->Push(TerminateNews{index, finished, failed, message, outputFile});
    };
    engine.SetEvents(std::move(events));
  }
  // Waits up to `timeout` for news, then takes all there is.
  std::deque<News> Take(std::chrono::milliseconds timeout) { return queue_->Take(timeout); }

 private:
  class Queue {
   public:
    // Notified after the lock is released, so the woken thread does not block on the mutex at
    // once.
    void Push(News news) {
      {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(news));
      }
      ready_.notify_one();
    }
    std::deque<News> Take(std::chrono::milliseconds timeout) {
      std::unique_lock lock(mutex_);
      // Returns at the timeout even with nothing queued. std::exchange hands over every queued
      // item at once and leaves the deque empty.
      ready_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
      return std::exchange(queue_, {});
    }

   private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<News> queue_;
  };
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

// news_ is built in the initialiser list, so the engine's events are set before any conversion can
// start.
BatchRunner::BatchRunner(IMediaEngine& engine, const CliRequest& request, RunReport& report)
    : engine_(engine), request_(request), report_(report), news_(std::make_shared<EngineNews>(engine)) {
  engine.SetLogLevel(TLogLevel::Info);
  engine.SetThreadPriority(TThreadPriority::Lower);
  engine.SetPreview(false);
}

BatchRunner::~BatchRunner() = default;

void BatchRunner::Convert(TaskQueue& tasks, const std::function<int()>& interrupts,
                          const std::function<void()>& eachTurn) {
  int taskCount = 0;
  // Only Waiting tasks with an engine index are counted. With none, the engine is never started,
  // so no end news would arrive to finish the loop.
  for (const ListedTask& t : tasks.Tasks()) taskCount += t.state == TTaskState::Waiting && t.task.index >= 0;
  if (taskCount == 0) return;
  if (interrupts() > 0) return;  // stopped while the files were being probed

  engine_.StartConvert(ConcurrentFiles(request_.concurrentText, taskCount));
  bool runEnded = false;
  while (!runEnded) {
    // The 250 ms wait bounds how long a stop request, the progress report and eachTurn are
    // delayed.
    for (News& news : news_->Take(std::chrono::milliseconds(250))) {
      if (auto* p = std::get_if<ProgressNews>(&news)) {
        tasks.TakeProgress(tasks.RowOfEngineId(p->index), p->progress);
      } else if (auto* l = std::get_if<LogNews>(&news)) {
        const int row = tasks.RowOfEngineId(l->index);
        // A log line for a task marks that task as started.
        tasks.MarkStarted(row);
        report_.Log(row >= 0 ? &tasks.At(row) : nullptr, l->level, l->line);
      } else if (auto* e = std::get_if<TerminateNews>(&news)) {
        // A negative index is the run's end. The continue still handles the rest of this batch of
        // news before the loop leaves.
        if (e->index < 0) {
          runEnded = true;
          continue;
        }
        // A stopped task's part, or a name moved on from a file that appeared meanwhile.
        if (const int row = tasks.RowOfEngineId(e->index); row >= 0) {
          tasks.TakeEnd(row, e->finished, e->failed, e->outputFile, e->message);
          report_.Ended(tasks, row);
        }
      }
    }
    // The stop is asked of the engine only once. The loop keeps draining news until the engine
    // ends the run.
    if (!stopRequested_ && interrupts() > 0) {
      stopRequested_ = true;
      report_.Note("Stopping; press Ctrl-C again to quit at once.");
      engine_.BreakConverting();
    }
    report_.Progress(tasks);
    if (eachTurn) eachTurn();
  }
}
