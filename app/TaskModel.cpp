#include "app/TaskModel.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <algorithm>

#include "app/PathText.h"

namespace {

const QColor kFailedBackground(255, 214, 214);

// The name columns are elided in the middle: the pointer resting on one shows the whole path. A
// failed row tells why.
QVariant ToolTip(const TTask& t, int column) {
  QString path;
  if (column == TTaskModel::colSource) path = QString::fromStdString(t.Task.input.FileName);
  if (column == TTaskModel::colOutput) path = t.OutputFile;
  if (t.State != TTaskState::Failed) return path.isEmpty() ? QVariant() : QVariant(path);
  return path.isEmpty() ? t.Failure : path + QLatin1Char('\n') + t.Failure;
}

}  // namespace

TTaskModel::TTaskModel(QObject* parent) : QAbstractTableModel(parent) {}

int TTaskModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int TTaskModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QString TTaskModel::StateText(TTaskState state) {
  switch (state) {
    case TTaskState::Waiting:
      return QCoreApplication::translate("TfrmMain", "等待");
    case TTaskState::Converting:
      return QCoreApplication::translate("TfrmMain", "转换中");
    case TTaskState::Paused:
      return QCoreApplication::translate("TfrmMain", "已暂停");
    case TTaskState::Done:
      return QCoreApplication::translate("TfrmMain", "完成");
    case TTaskState::Failed:
      return QCoreApplication::translate("TfrmMain", "失败");
    case TTaskState::Stopped:
      return QCoreApplication::translate("TfrmMain", "已停止");
  }
  return QString();
}

QString TTaskModel::Text(int row, int column) const {
  const TTask& t = At(row);
  switch (column) {
    case colSource:
      return ExtractFileName(QString::fromStdString(t.Task.input.FileName));
    case colDuration:
      // Whole seconds, truncated: 59.9 s shows 59.
      return t.Source.durationUs > 0 ? QString::number(t.Source.durationUs / 1000000) : QStringLiteral("N/A");
    case colSize:
      return QString::number(t.Source.fileSize);
    case colOutput:
      return ExtractFileName(t.OutputFile);
    case colProgress:
      return t.Progress;
    case colFrameRate:
      return t.FrameRate;
    case colTime:
      return t.Time;
    case colOutputSize:
      return t.OutputSize;
    case colState:
      return StateText(t.State);
    default:
      return QString();
  }
}

QVariant TTaskModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count() || index.column() >= kColumnCount) return {};
  const TTask& t = At(index.row());
  // A failed row stands out.
  const bool failed = t.State == TTaskState::Failed;
  switch (role) {
    case Qt::DisplayRole:
      return Text(index.row(), index.column());
    case Qt::ToolTipRole:
      return ToolTip(t, index.column());
    case Qt::BackgroundRole:
      return failed ? QVariant(QBrush(kFailedBackground)) : QVariant();
    default:
      return {};
  }
}

QVariant TTaskModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case colSource:
      return QCoreApplication::translate("TfrmMain", "源视频");
    case colDuration:
      return QCoreApplication::translate("TfrmMain", "总时间");
    case colSize:
      return QCoreApplication::translate("TfrmMain", "大小");
    case colOutput:
      return QCoreApplication::translate("TfrmMain", "输出视频");
    case colProgress:
      return QCoreApplication::translate("TfrmMain", "转换进度");
    case colFrameRate:
      return QCoreApplication::translate("TfrmMain", "帧速率");
    case colTime:
      return QCoreApplication::translate("TfrmMain", "当前时间");
    case colOutputSize:
      return QCoreApplication::translate("TfrmMain", "输出大小");
    case colState:
      return QCoreApplication::translate("TfrmMain", "状态");
    default:
      return {};
  }
}

void TTaskModel::Append(TTask task) {
  beginInsertRows(QModelIndex(), Count(), Count());
  tasks_.push_back(std::move(task));
  endInsertRows();
}

void TTaskModel::Remove(int row) {
  beginRemoveRows(QModelIndex(), row, row);
  tasks_.erase(tasks_.begin() + row);
  endRemoveRows();
}

void TTaskModel::Clear() {
  beginResetModel();
  tasks_.clear();
  endResetModel();
}

void TTaskModel::RowChanged(int row) { emit dataChanged(index(row, 0), index(row, kColumnCount - 1)); }

int TTaskModel::RowOfEngineId(int id) const {
  if (id < 0) return -1;
  for (int row = 0; row < Count(); ++row)
    if (At(row).Task.index == id) return row;
  return -1;
}

QList<int> TTaskModel::EngineRows() const {
  QList<int> rows;
  for (int row = 0; row < Count(); ++row)
    if (At(row).Task.index >= 0) rows << row;
  // The engine converts in the order it was given its tasks, which its ids follow.
  std::sort(rows.begin(), rows.end(), [this](int a, int b) { return At(a).Task.index < At(b).Task.index; });
  return rows;
}

int TTaskModel::EngineCount() const {
  int count = 0;
  for (const TTask& t : tasks_) count += t.Task.index >= 0 ? 1 : 0;
  return count;
}

void TTaskModel::EngineRemoved(int id) {
  for (TTask& t : tasks_)
    if (t.Task.index == id) t.Task.index = -1;
}

void TTaskModel::EngineCleared() {
  for (TTask& t : tasks_) t.Task.index = -1;
}
