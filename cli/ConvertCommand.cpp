#include "cli/ConvertCommand.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "builder/OptionBuilder.h"
#include "builder/OutputNaming.h"
#include "cli/ProgressText.h"
#include "cli/RecordPrinter.h"
#include "cli/TaskSettings.h"
#include "tasks/AddTask.h"
#include "tasks/ConcurrentFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

struct FileTask {
  enum class State { NotAdded, Waiting, Running, Converted, Failed, Stopped };
  std::string source;
  std::string output;
  int index = -1;  // the engine's task index
  State state = State::NotAdded;
  std::string message;
  TaskProgress progress;
  Clock::time_point started;
};

// Engine news, carried from the worker threads to the calling thread.
struct ProgressNews {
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
  bool finished;
  bool failed;
  std::string message;
  std::string outputFile;
};
using News = std::variant<ProgressNews, LogNews, TerminateNews>;

class NewsQueue {
 public:
  void Push(News news) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(news));
    }
    ready_.notify_one();
  }
  // Waits up to `timeout` for news, then takes all there is.
  std::deque<News> Take(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
    return std::exchange(queue_, {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<News> queue_;
};

std::string FileNameOf(const std::string& path) { return path.substr(FolderPart(path).size()); }

bool InShard(size_t place, const ShardRequest& shard) {
  return place % static_cast<size_t>(shard.count) == static_cast<size_t>(shard.index);
}

// The output name a file of the list takes, known without reading the file: it depends only on
// its path and the settings.
void TakeOutputName(const CliRequest& request, const std::string& file, NamingContext& naming) {
  naming.takenNames.insert(BuildOutputOptions(request.dialog, ProbeView{file, {}, 0}, naming).FileName);
}

// Every source under the names it may be given by: an output must never be one of them.
std::set<std::string> SourceNames(const std::vector<std::string>& files) {
  namespace fs = std::filesystem;
  std::set<std::string> names;
  for (const std::string& file : files) {
    names.insert(file);
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::u8path(file), ec);
    if (ec) continue;
    const std::u8string text = absolute.lexically_normal().u8string();
    names.emplace(text.begin(), text.end());
  }
  return names;
}

// Adds each file of this run's shard as the window's add-file action does; files that cannot be
// read or that the engine refuses are failed here. Every file of the whole list, in its order,
// takes its output name (one that cannot be read or belongs to another shard included), so that
// every shard names its files as a run over the whole list does. A clip that a file cannot hold
// stops the adding with `usageError` set. Every source of the list counts as taken.
std::vector<FileTask> AddTasks(const CliRequest& request, IMediaEngine& engine, const ConsoleOutput& console,
                               std::string& usageError) {
  std::vector<FileTask> tasks;
  NamingContext naming{RegularFileExists, SourceNames(request.files)};
  for (size_t place = 0; place < request.files.size(); ++place) {
    const std::string& file = request.files[place];
    if (!InShard(place, request.shard)) {
      TakeOutputName(request, file, naming);
      continue;
    }
    const auto settingsFor = [&](const ProbeView& view) -> std::optional<DialogSnapshot> {
      DialogSnapshot dialog = SnapshotForSource(request, view, usageError);
      if (!usageError.empty()) return std::nullopt;
      return dialog;
    };
    const AddTaskResult added = AddTask(engine, file, settingsFor, naming,
                                        request.dryRun ? Registration::RecordsOnly : Registration::Register);
    if (!usageError.empty()) return tasks;
    FileTask task;
    task.source = file;
    task.output = added.task.output.FileName;
    task.index = added.task.index;
    switch (added.outcome) {
      case AddOutcome::NotLoaded:
        task.state = FileTask::State::Failed;
        task.message = "cannot read the file: " + added.error;
        break;
      case AddOutcome::Built:
        PrintRecords(console.results, added.task.input, added.task.output);
        task.state = FileTask::State::Converted;
        break;
      case AddOutcome::Added:
        task.state = FileTask::State::Waiting;
        break;
      default:
        task.state = FileTask::State::Failed;
        task.message = added.error;
        break;
    }
    if (added.outcome == AddOutcome::NotLoaded)
      TakeOutputName(request, file, naming);
    else
      naming.takenNames.insert(task.output);
    if (task.state == FileTask::State::Failed) console.messages << file << ": " << task.message << '\n';
    tasks.push_back(std::move(task));
  }
  return tasks;
}

// The progress block: one line per running file, redrawn in place on a terminal.
class RunDisplay {
 public:
  explicit RunDisplay(const ConsoleOutput& console) : console_(console) {}

  void Line(const std::string& text) {
    Clear();
    console_.messages << text << '\n';
  }
  void Redraw(const std::vector<FileTask>& tasks) {
    if (!console_.terminal) return;
    Clear();
    const auto now = Clock::now();
    for (const FileTask& t : tasks) {
      if (t.state != FileTask::State::Running) continue;
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.started).count();
      console_.messages << FormatProgressLine(FileNameOf(t.output), t.progress, elapsed) << "\x1b[K\n";
      ++drawn_;
    }
    console_.messages.flush();
  }
  void Clear() {
    if (!console_.terminal || drawn_ == 0) return;
    console_.messages << "\x1b[" << drawn_ << "A\x1b[J";
    drawn_ = 0;
  }

 private:
  const ConsoleOutput& console_;
  int drawn_ = 0;
};

FileTask* TaskOfIndex(std::vector<FileTask>& tasks, int index) {
  for (FileTask& t : tasks)
    if (t.index == index && index >= 0) return &t;
  return nullptr;
}

void Convert(std::vector<FileTask>& tasks, const CliRequest& request, IMediaEngine& engine,
             const ConsoleOutput& console, const std::function<int()>& interrupts) {
  int taskCount = 0;
  for (const FileTask& t : tasks) taskCount += t.state == FileTask::State::Waiting;
  if (taskCount == 0) return;

  if (interrupts() > 0) return;  // stopped while the files were being probed

  // Shared with the callbacks: a worker may still be leaving the last one when the run's end is seen.
  const auto queue = std::make_shared<NewsQueue>();
  TEngineEvents events;
  events.OnProgress = [queue](int index, int64_t positionMs, int64_t totalMs, int frameRate, int64_t bytes) {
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
  engine.SetLogLevel(TLogLevel::Info);
  engine.SetThreadPriority(TThreadPriority::Lower);
  engine.SetPreview(false);

  RunDisplay display(console);
  const int concurrent = ConcurrentFiles(request.concurrentText, taskCount);
  engine.StartConvert(concurrent);
  bool stopRequested = false;
  bool runEnded = false;
  while (!runEnded) {
    for (News& news : queue->Take(std::chrono::milliseconds(250))) {
      if (auto* p = std::get_if<ProgressNews>(&news)) {
        if (FileTask* t = TaskOfIndex(tasks, p->index)) {
          if (t->state == FileTask::State::Waiting)
            t->state = FileTask::State::Running, t->started = Clock::now();
          t->progress = p->progress;
        }
      } else if (auto* l = std::get_if<LogNews>(&news)) {
        FileTask* t = TaskOfIndex(tasks, l->index);
        if (t && t->state == FileTask::State::Waiting)
          t->state = FileTask::State::Running, t->started = Clock::now();
        // A terminal shows the progress lines instead of the engine's chatter; errors still show.
        if (!console.terminal || l->level <= static_cast<int>(TLogLevel::Error))
          display.Line((t ? "[" + FileNameOf(t->source) + "] " : std::string()) + l->line);
      } else if (auto* e = std::get_if<TerminateNews>(&news)) {
        if (e->index < 0) {
          runEnded = true;
          continue;
        }
        if (FileTask* t = TaskOfIndex(tasks, e->index)) {
          t->state = e->failed     ? FileTask::State::Failed
                     : e->finished ? FileTask::State::Converted
                                   : FileTask::State::Stopped;
          t->message = e->message;
          // A stopped task's part, or a name moved on from a file that appeared meanwhile.
          t->output = e->outputFile;
        }
      }
    }
    if (!stopRequested && interrupts() > 0) {
      stopRequested = true;
      display.Line("Stopping; press Ctrl-C again to quit at once.");
      engine.BreakConverting();
    }
    display.Redraw(tasks);
  }
  display.Clear();
}

}  // namespace

int RunConvertCommand(const CliRequest& request, IMediaEngine& engine, const ConsoleOutput& console,
                      const std::function<int()>& interrupts) {
  std::string usageError;
  std::vector<FileTask> tasks = AddTasks(request, engine, console, usageError);
  if (!usageError.empty()) {
    console.messages << "brelvane-convert: " << usageError << '\n';
    return 2;
  }
  if (request.dryRun) {
    for (const FileTask& t : tasks)
      if (t.state == FileTask::State::Failed) return 1;
    return 0;
  }
  Convert(tasks, request, engine, console, interrupts);

  bool allConverted = true;
  for (const FileTask& t : tasks) {
    switch (t.state) {
      case FileTask::State::Converted:
        console.results << "converted  " << t.source << " -> " << t.output << '\n';
        break;
      case FileTask::State::Failed:
        console.results << "failed     " << t.source << ": " << t.message << '\n';
        break;
      case FileTask::State::Stopped:
        if (t.output.empty())
          console.results << "stopped    " << t.source << " (nothing kept)\n";
        else
          console.results << "stopped    " << t.source << " -> " << t.output << " (incomplete)\n";
        break;
      default:
        console.results << "skipped    " << t.source << " (not started)\n";
        break;
    }
    allConverted = allConverted && t.state == FileTask::State::Converted;
  }
  return allConverted ? 0 : 1;
}
