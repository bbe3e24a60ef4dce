#pragma once
// The task list kept on disk, so that a window that is closed or killed can take up its unfinished
// tasks at the next start. A moment after the list changes in what is kept (a task added, removed,
// edited or ending, the list cleared, a run starting or stopping), the whole list is written to a
// temporary name beside the file and renamed over it, so the file is always whole; progress alone
// writes nothing.
//
// Ownership: owned by the main window; borrows the task queue, which must outlive it, and follows
// the changes its model shows.
// Threading: GUI thread only.

#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

#include "presets/QueueFile.h"
#include "tasks/TaskQueue.h"

// $XDG_STATE_HOME/brelvane/queue.json, or ~/.local/state/brelvane/queue.json.
QString DefaultQueueFile();

struct TQueueRead {
  std::vector<QueuedTask> tasks;
  QString problem;  // for the log when the file could not be taken: why, and where it went
};

// The tasks the file holds; none when there is no file. A file that is not a task list of this
// program (damaged, cut short, foreign) is set aside as "<name>.bad", replacing an older one.
TQueueRead ReadQueueFile(const QString& fileName);

class TQueueKeeper : public QObject {
 public:
  using LogLine = std::function<void(const QString&)>;
  TQueueKeeper(const TaskQueue& tasks, const QAbstractItemModel& changes, QString fileName, LogLine log,
               QObject* parent = nullptr);
  ~TQueueKeeper() override;  // writes a change not yet written

  // Writes the list now, changed or not.
  void Save();
  // Writes the list if it changed since it was last written.
  void Flush();

 private:
  std::vector<QueuedTask> Kept() const;
  void Write(std::vector<QueuedTask> kept);

  const TaskQueue& tasks_;
  QString fileName_;
  LogLine log_;
  QTimer delay_;
  std::vector<QueuedTask> written_;
  QString lastError_;  // told once until it changes
};
