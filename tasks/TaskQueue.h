#pragma once
// The list of tasks that the window shows and converts: each task's records, the source facts and
// settings they were built from, where it stands, its output file and its run's last report. The
// queue registers its tasks with the engine under the ids the engine gives them, builds a task again
// from its settings, and takes one task back from the engine alone when it is removed or edited. A
// view (the window's table) is told of every change as it happens.
//
// Plain C++ over the engine's interface and the option builder; one thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "builder/DialogSnapshot.h"
#include "tasks/AddTask.h"
#include "tasks/TaskProgress.h"
#include "tasks/TaskState.h"

struct ListedTask {
  NewTask task;      // its records, what the engine is told besides, and its engine id (-1: none)
  ProbeView source;  // what the probe read of the source: a task is built again from it
  int64_t sourceBytes = 0;
  std::optional<DialogSnapshot> settings;  // none for records built elsewhere
  TTaskState state = TTaskState::Waiting;
  std::string failure;     // why, when state is Failed: the engine's text, or the window's wording of it
  std::string outputFile;  // where the output is, or goes: it may move to a "_(new_N)" or "_(partial)" name
  bool done = false;       // the output can be played
  // The "_(partial)" files this task's own stops kept, exactly as reported: a later run that
  // completes it removes them, and no other file.
  std::vector<std::string> partialFiles;
  // The run's last report (its frame rate the last one above zero); none until the first one.
  bool reported = false;
  TaskProgress progress;
  bool finished = false;  // the engine went through the whole task (its output may still have failed)
  std::chrono::steady_clock::time_point started;  // when it began converting
};

// What a view of the queue is told: a row about to come or go, then that it has; the whole list
// about to change, then that it has; a row changed in place.
class TaskQueueView {
 public:
  virtual ~TaskQueueView() = default;
  virtual void RowAboutToCome(int row) = 0;
  virtual void RowAboutToGo(int row) = 0;
  virtual void RowCameOrWent() = 0;
  virtual void AboutToReset() = 0;
  virtual void Reset() = 0;
  virtual void RowChanged(int row) = 0;
};

// A task the engine refused when the queue registered it again, by its row.
struct RegisterRefusal {
  int row = -1;
  AddTaskResult result;
};

class TaskQueue {
 public:
  void SetView(TaskQueueView* view) { view_ = view; }

  int Count() const { return static_cast<int>(tasks_.size()); }
  const ListedTask& At(int row) const { return tasks_.at(static_cast<size_t>(row)); }
  const std::vector<ListedTask>& Tasks() const { return tasks_; }

  // A task built for `source`, not yet registered unless task.index says so.
  void Append(NewTask task, const ProbeView& source, int64_t sourceBytes, const DialogSnapshot* settings);
  // Changes row's task; the view shows it again.
  template <class Change>
  void Update(int row, Change change) {
    change(tasks_.at(static_cast<size_t>(row)));
    if (view_) view_->RowChanged(row);
  }
  void SetState(int row, TTaskState state, const std::string& failure = {});
  void ClearReport(int row);
  // A waiting task is converting (or paused) from its first report or log line on.
  void MarkStarted(int row, bool paused = false);
  void TakeProgress(int row, const TaskProgress& progress, bool paused = false);
  // The engine's end of row's task: finished, failed, or else stopped; outputFile: where its output
  // was kept ("" for nothing, or for the name it had). A completed task's kept parts are removed.
  void TakeEnd(int row, bool finished, bool failed, const std::string& outputFile,
               const std::string& failure);

  // Its engine task goes (engine: null when none is loaded); the others keep their ids.
  void Remove(int row, IMediaEngine* engine);
  void Clear(IMediaEngine* engine);

  // The names taken in the list, as BuildTask wants them; exceptRow's own output name is free.
  NamingContext Naming(int exceptRow = -1) const;
  // Builds row's records again from its settings (nothing without them), naming its output anew
  // against the list and the disk; it keeps its engine id.
  void Rebuild(int row);
  // Hands row's records to the engine; Added or the engine's refusal with its text.
  AddTaskResult Register(int row, IMediaEngine& engine);
  // The engine forgets row's task.
  void Unregister(int row, IMediaEngine& engine);
  // Leaves the engine holding exactly the tasks not done, in row order: as they are when it already
  // does, otherwise each built again (a file may have appeared under its name) and registered anew.
  // The tasks it refused, which are left unregistered.
  std::vector<RegisterRefusal> SyncWithEngine(IMediaEngine& engine);

  // The engine's side: the rows registered with it, by the ids it gave their tasks.
  int RowOfEngineId(int id) const;      // -1 for none
  std::vector<int> EngineRows() const;  // in the order the engine converts them
  int EngineCount() const;
  // The engine let go of the task `id` (or of all): its row stays, unregistered.
  void EngineRemoved(int id);
  void EngineCleared();

 private:
  std::vector<ListedTask> tasks_;
  TaskQueueView* view_ = nullptr;
};
