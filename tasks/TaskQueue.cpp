/*
 * Keeps the listed tasks in a vector and mirrors each change to an optional view. Inserts and
 * removals are bracketed with about-to and done calls, and edits are reported through Update.
 * Engine ids live in each task's index, -1 when unregistered. Register, Unregister, EngineRemoved
 * and EngineCleared keep those ids in step. SyncWithEngine rebuilds and registers again the
 * unfinished rows whenever the engine's id order differs from row order.
 */
#include "tasks/TaskQueue.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

void TaskQueue::Append(NewTask task, const ProbeView& source, int64_t sourceBytes,
                       const DialogSnapshot* settings) {
  ListedTask listed;
  listed.outputFile = task.output.FileName;
  listed.task = std::move(task);
  listed.source = source;
  listed.sourceBytes = sourceBytes;
  if (settings) listed.settings = *settings;
  // The new row's number is the current count, announced before the push and confirmed after it.
  if (view_) view_->RowAboutToCome(Count());
  tasks_.push_back(std::move(listed));
  if (view_) view_->RowCameOrWent();
}

void TaskQueue::SetState(int row, TTaskState state, const std::string& failure) {
  if (row < 0 || row >= Count()) return;
  Update(row, [&](ListedTask& t) {
    t.state = state;
    // A failure text is kept only with the Failed state, so any other state clears an earlier one.
    t.failure = state == TTaskState::Failed ? failure : std::string();
  });
}

void TaskQueue::ClearReport(int row) {
  Update(row, [](ListedTask& t) {
    t.reported = false;
    t.progress = TaskProgress{};
    t.finished = false;
  });
}

void TaskQueue::MarkStarted(int row, bool paused) {
  // Only a Waiting row starts, so later reports neither reset its start time nor change a row that
  // has already ended.
  if (row < 0 || row >= Count() || At(row).state != TTaskState::Waiting) return;
  Update(row, [&](ListedTask& t) {
    t.state = paused ? TTaskState::Paused : TTaskState::Converting;
    t.started = std::chrono::steady_clock::now();
  });
}

void TaskQueue::TakeProgress(int row, const TaskProgress& progress, bool paused) {
  if (row < 0 || row >= Count()) return;
  MarkStarted(row, paused);
  Update(row, [&](ListedTask& t) {
    // A report with no frame rate keeps the last positive one: 25 followed by 0 still shows 25.
    const int frameRate = progress.frameRate > 0 ? progress.frameRate : t.progress.frameRate;
    t.progress = progress;
    t.progress.frameRate = frameRate;
    t.reported = true;
  });
}

void TaskQueue::TakeEnd(int row, bool finished, bool failed, const std::string& outputFile,
                        const std::string& failure) {
  if (row < 0 || row >= Count()) return;
  Update(row, [&](ListedTask& t) {
    // A stopped task's part, or a name the output moved on to: the task follows it.
    if (!outputFile.empty()) t.outputFile = outputFile;
    // A stop before anything was written leaves nothing to play.
    if (!failed && (finished || !outputFile.empty())) t.done = true;
    t.finished = finished;
    t.state = failed ? TTaskState::Failed : finished ? TTaskState::Done : TTaskState::Stopped;
    t.failure = failed ? failure : std::string();
    if (t.state == TTaskState::Stopped && !outputFile.empty()) t.partialFiles.push_back(outputFile);
    if (t.state == TTaskState::Done) {
      // The whole output is there: the parts of this task's earlier stops are of no more use.
      for (const std::string& part : t.partialFiles) {
        std::error_code ignored;
        // A part whose name the finished output now has is spared; removal errors are ignored.
        if (part != t.outputFile) std::filesystem::remove(std::filesystem::u8path(part), ignored);
      }
      t.partialFiles.clear();
    }
  });
}

void TaskQueue::Remove(int row, IMediaEngine* engine) {
  if (engine) Unregister(row, *engine);
  if (view_) view_->RowAboutToGo(row);
  tasks_.erase(tasks_.begin() + row);
  if (view_) view_->RowCameOrWent();
}

void TaskQueue::Clear(IMediaEngine* engine) {
  if (engine) engine->ClearInputFiles();
  if (view_) view_->AboutToReset();
  tasks_.clear();
  if (view_) view_->Reset();
}

NamingContext TaskQueue::Naming(int exceptRow) const {
  NamingContext naming{RegularFileExists, {}};
  for (int row = 0; row < Count(); ++row) {
    const ListedTask& t = At(row);
    // Every row's input name stays taken, even exceptRow's; only its output name is freed.
    if (row != exceptRow) naming.takenNames.insert(t.outputFile);
    naming.takenNames.insert(t.task.input.FileName);
  }
  return naming;
}

void TaskQueue::Rebuild(int row) {
  const ListedTask& listed = At(row);
  if (!listed.settings) return;
  // Its own name is free for it; the source is the one its records name.
  ProbeView source = listed.source;
  source.fileName = listed.task.input.FileName;
  NewTask rebuilt = BuildTask(*listed.settings, source, listed.sourceBytes, Naming(row));
  // The rebuilt task keeps its engine id, so a registered row stays matched to the engine.
  rebuilt.index = listed.task.index;
  Update(row, [&](ListedTask& t) {
    t.task = std::move(rebuilt);
    t.outputFile = t.task.output.FileName;
    // The new output has not been written yet, so the row can no longer be played.
    t.done = false;
  });
}

AddTaskResult TaskQueue::Register(int row, IMediaEngine& engine) {
  AddTaskResult added;
  // Registers a copy because At is read-only; only the resulting id (or -1) is written back to the
  // row.
  added.task = At(row).task;
  added.outcome = RegisterTask(engine, added.task, added.error, &added.message);
  Update(row, [&](ListedTask& t) { t.task.index = added.task.index; });
  return added;
}

void TaskQueue::Unregister(int row, IMediaEngine& engine) {
  if (const int id = At(row).task.index; id >= 0) {
    engine.RemoveInputFile(id);
    EngineRemoved(id);
  }
}

std::vector<RegisterRefusal> TaskQueue::SyncWithEngine(IMediaEngine& engine) {
  std::vector<int> wanted;
  for (int row = 0; row < Count(); ++row)
    if (At(row).state != TTaskState::Done) wanted.push_back(row);
  // Example: with row 0 done and rows 1 and 2 registered in that id order, wanted is {1, 2}, which
  // equals EngineRows, so nothing is touched.
  if (wanted == EngineRows()) return {};
  engine.ClearInputFiles();
  EngineCleared();
  std::vector<RegisterRefusal> refused;
  for (int row : wanted) {
    // Each row is rebuilt before it is registered, so a file that appeared under its output name
    // since the last build is named around.
    Rebuild(row);
    AddTaskResult added = Register(row, engine);
    if (added.outcome != AddOutcome::Added) refused.push_back({row, std::move(added)});
  }
  return refused;
}

int TaskQueue::RowOfEngineId(int id) const {
  if (id < 0) return -1;
  for (int row = 0; row < Count(); ++row)
    if (At(row).task.index == id) return row;
  return -1;
}

std::vector<int> TaskQueue::EngineRows() const {
  std::vector<int> rows;
  for (int row = 0; row < Count(); ++row)
    if (At(row).task.index >= 0) rows.push_back(row);
  // The engine converts in the order it was given its tasks, which its ids follow.
  std::sort(rows.begin(), rows.end(), [this](int a, int b) { return At(a).task.index < At(b).task.index; });
  return rows;
}

int TaskQueue::EngineCount() const {
  return static_cast<int>(
      std::count_if(tasks_.begin(), tasks_.end(), [](const ListedTask& t) { return t.task.index >= 0; }));
}

void TaskQueue::EngineRemoved(int id) {
  for (ListedTask& t : tasks_)
    if (t.task.index == id) t.task.index = -1;
}

void TaskQueue::EngineCleared() {
  for (ListedTask& t : tasks_) t.task.index = -1;
}
