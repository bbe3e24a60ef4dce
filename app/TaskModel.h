#pragma once
// The table the list view shows of the task queue (tasks/TaskQueue.h): a row per task, a column per
// report, the queue's changes passed on as the model's signals.
//
// Ownership: made by the main window, which owns the queue; the list view borrows it. The queue
// must outlive every use of the model but the model's own destruction. Threading: GUI thread only.

#include <QAbstractTableModel>
#include <QString>

#include "tasks/TaskQueue.h"

class TTaskModel : public QAbstractTableModel, private TaskQueueView {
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

  explicit TTaskModel(TaskQueue& queue, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  int Count() const { return queue_.Count(); }
  static QString StateText(TTaskState state);
  // A cell's text, as the list shows it.
  QString Text(int row, int column) const;

 private:
  void RowAboutToCome(int row) override;
  void RowAboutToGo(int row) override;
  void RowCameOrWent() override;
  void AboutToReset() override;
  void Reset() override;
  void RowChanged(int row) override;

  TaskQueue& queue_;
  bool inserting_ = false;
};
