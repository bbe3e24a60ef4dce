/*
 * Presents the task queue as a flat table, reading each row straight from the queue by index: Text
 * builds the cell strings, data adds a tooltip and a failure background, and headerData gives
 * translated captions. The constructor registers the model as the queue's view, so the queue
 * drives the private hooks. RowAboutToCome or RowAboutToGo opens an insertion or removal, and
 * RowCameOrWent closes it. AboutToReset and Reset bracket a reset, and RowChanged repaints a row.
 * Only one flag records which kind was opened, so each begin must be closed before the next
 * begins.
 */
#include "app/TaskModel.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>

#include "app/PathText.h"

namespace {

// Light red used as the BackgroundRole brush of every row in the Failed state.
const QColor kFailedBackground(255, 214, 214);

// The name columns are elided in the middle: the pointer resting on one shows the whole path. A
// failed row tells why.
QVariant ToolTip(const ListedTask& t, int column) {
  // Only the source and output columns carry a path; every other column starts empty, so a failed
  // row there shows just the failure text.
  QString path;
  if (column == TTaskModel::colSource) path = QString::fromStdString(t.task.input.FileName);
  if (column == TTaskModel::colOutput) path = QString::fromStdString(t.outputFile);
  // An invalid QVariant rather than an empty string, so a non-failed row without a path shows no
  // tooltip at all.
  if (t.state != TTaskState::Failed) return path.isEmpty() ? QVariant() : QVariant(path);
  const QString failure = QString::fromStdString(t.failure);
  return path.isEmpty() ? failure : path + QLatin1Char('\n') + failure;
}

}  // namespace

TTaskModel::TTaskModel(TaskQueue& queue, QObject* parent) : QAbstractTableModel(parent), queue_(queue) {
  // From here on the queue calls the private view hooks, so the model must be built before the
  // queue changes if its row count is to stay in step.
  queue_.SetView(this);
}

// A flat table: any valid parent has no children.
int TTaskModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int TTaskModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

// Besides the state column, FitColumnsToView measures every one of these texts to size that
// column, so a new state needs adding to its list too.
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
  // Reached only for a value outside the enumerators.
  return QString();
}

QString TTaskModel::Text(int row, int column) const {
  const ListedTask& t = queue_.At(row);
  switch (column) {
    case colSource:
      return ExtractFileName(QString::fromStdString(t.task.input.FileName));
    case colDuration:
      // Whole seconds, truncated: 59.9 s shows 59.
      return t.source.durationUs > 0 ? QString::number(t.source.durationUs / 1000000) : QStringLiteral("N/A");
    case colSize:
      // A raw byte count, with no unit.
      return QString::number(t.sourceBytes);
    case colOutput:
      return ExtractFileName(QString::fromStdString(t.outputFile));
    case colProgress:
      // 64-bit product: positions of many hours still give the right percentage; not clamped.
      if (t.finished) return QStringLiteral("100%");
      // Blank until the engine has reported at least once.
      if (!t.reported) return QString();
      // Integer percentage, e.g. positionMs 90000 of totalMs 360000 gives 25%; an unknown or zero
      // total shows N/A.
      return t.progress.totalMs <= 0
                 ? QStringLiteral("N/A")
                 : QString::number(t.progress.positionMs * 100 / t.progress.totalMs) + QLatin1Char('%');
    case colFrameRate:
      // A zero frame rate leaves the cell blank.
      return t.progress.frameRate > 0 ? QString::number(t.progress.frameRate) : QString();
    case colTime:
      // Whole seconds, truncated.
      return t.reported ? QString::number(t.progress.positionMs / 1000) : QString();
    case colOutputSize:
      return t.reported ? QString::number(t.progress.outputBytes) : QString();
    case colState:
      return StateText(t.state);
    default:
      return QString();
  }
}

QVariant TTaskModel::data(const QModelIndex& index, int role) const {
  // Rejects indexes left stale by a removal, so At is only called with a row below Count.
  if (!index.isValid() || index.row() >= Count() || index.column() >= kColumnCount) return {};
  const ListedTask& t = queue_.At(index.row());
  // A failed row stands out.
  const bool failed = t.state == TTaskState::Failed;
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
  // No vertical captions, so rows are not numbered.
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

void TTaskModel::RowAboutToCome(int row) {
  // Records which end call RowCameOrWent must make.
  inserting_ = true;
  beginInsertRows(QModelIndex(), row, row);
}

void TTaskModel::RowAboutToGo(int row) {
  inserting_ = false;
  beginRemoveRows(QModelIndex(), row, row);
}

void TTaskModel::RowCameOrWent() {
  if (inserting_)
    endInsertRows();
  else
    endRemoveRows();
}

void TTaskModel::AboutToReset() { beginResetModel(); }

void TTaskModel::Reset() { endResetModel(); }

// The whole row, since one progress report changes several columns at once.
void TTaskModel::RowChanged(int row) { emit dataChanged(index(row, 0), index(row, kColumnCount - 1)); }
