#pragma once
// The task list: one record per task, in list order, and the table the list view shows of it.
// Everything the window knows of a task lives here, in one place: its records, its source, the
// settings it was made with, where it stands, its output file and its index in the engine's list.
//
// Ownership: owned by the main window; the list view borrows it. Threading: GUI thread only.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/SourceScan.h"
#include "builder/DialogSnapshot.h"
#include "tasks/AddTask.h"
#include "tasks/TaskState.h"

// Where a task stands; shown in the list's "状态" column.

struct TTask {
  NewTask Task;  // its records, what the engine is told besides, and its engine index (-1: none)
  TSourceFacts Source;
  std::optional<DialogSnapshot> Settings;  // none for records built elsewhere
  TTaskState State = TTaskState::Waiting;
  QString Failure;     // the engine's message when State is Failed
  QString OutputFile;  // where the output is, or goes: it may move to a "_(new_N)" or "_(partial)" name
  bool Done = false;   // the output can be played
  // The "_(partial)" files this task's own stops kept, exactly as reported: a later run that
  // completes it removes them, and no other file.
  QStringList PartialFiles;
  qint64 PositionMs = 0;
  qint64 TotalMs = 0;  // from the progress reports; 0 until the first one
  // The run's report columns, as last written.
  QString Progress, FrameRate, Time, OutputSize;
};

class TTaskModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    colSource,
    colDuration,
    colSize,
    colOutput,
    colProgress,
    colFrameRate,
    colTime,
    colOutputSize,
    colState,
    kColumnCount
  };

  explicit TTaskModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  int Count() const { return static_cast<int>(tasks_.size()); }
  const TTask& At(int row) const { return tasks_.at(static_cast<size_t>(row)); }
  const std::vector<TTask>& Tasks() const { return tasks_; }
  static QString StateText(TTaskState state);
  // A cell's text, as the list shows it.
  QString Text(int row, int column) const;

  void Append(TTask task);
  void Remove(int row);
  void Clear();
  // Changes row's task; the row is shown again.
  template <class Change>
  void Update(int row, Change change) {
    change(tasks_.at(static_cast<size_t>(row)));
    RowChanged(row);
  }

  // The engine's list: the rows registered with it, by the ids it gave their tasks.
  int RowOfEngineId(int id) const;  // -1 for none
  // The registered rows in the order the engine converts them.
  QList<int> EngineRows() const;
  // The engine let go of the task `id`; the other tasks keep theirs.
  void EngineRemoved(int id);
  void EngineCleared();
  int EngineCount() const;

 private:
  void RowChanged(int row);

  std::vector<TTask> tasks_;
};
