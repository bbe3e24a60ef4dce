// Where each task stands (the "状态" column) and the whole run at a glance (the status line, the
// window title, a desktop notification when the run ends unseen).

#include <QLabel>
#include <QTableWidget>

#include "app/MainFrm.h"

namespace {

const QColor kFailedBackground(255, 214, 214);

}  // namespace

QString TfrmMain::TaskStateText(int row) const { return StateText(TaskState(row)); }

QString TfrmMain::StateText(TTaskState state) {
  switch (state) {
    case TTaskState::Waiting:
      return tr("等待");
    case TTaskState::Converting:
      return tr("转换中");
    case TTaskState::Paused:
      return tr("已暂停");
    case TTaskState::Done:
      return tr("完成");
    case TTaskState::Failed:
      return tr("失败");
    case TTaskState::Stopped:
      return tr("已停止");
  }
  return QString();
}

void TfrmMain::SetTaskState(int row, TTaskState state, const QString& failure) {
  if (row < 0 || row >= FTasks.size()) return;
  FTasks[row].State = state;
  FTasks[row].Failure = state == TTaskState::Failed ? failure : QString();
  SetCell(row, colState, TaskStateText(row));
  // A failed row stands out, and tells why when the pointer rests on it.
  const bool failed = state == TTaskState::Failed;
  for (int column = 0; column < lvFiles->columnCount(); ++column) {
    QTableWidgetItem* item = lvFiles->item(row, column);
    if (!item) continue;
    item->setToolTip(failed ? failure : QString());
    item->setBackground(failed ? QBrush(kFailedBackground) : QBrush());
  }
}

TRunFigures TfrmMain::RunFigures() const {
  std::vector<TTaskProgress> tasks;
  for (int row : FRunRows) {
    const TTaskRecord& t = FTasks[row];
    TTaskProgress p;
    // Until its first report a task weighs its clip, or its whole source.
    p.totalMs = t.TotalMs > 0           ? t.TotalMs
                : t.Output.Duration > 0 ? t.Output.Duration
                                        : t.Source.durationUs / 1000;
    p.positionMs = t.PositionMs;
    p.converted = t.State == TTaskState::Done;
    p.failed = t.State == TTaskState::Failed;
    p.ended = p.converted || p.failed || t.State == TTaskState::Stopped;
    tasks.push_back(p);
  }
  return ComputeRunFigures(tasks, FRunClock.ElapsedMs());
}

void TfrmMain::ShowRunFigures() {
  if (!FRunGoing) return;
  const TRunFigures figures = RunFigures();
  pnlStatus->setText(RunFiguresText(figures, true));
  setWindowTitle(QStringLiteral("%1% - ").arg(figures.percent) + FCaption);
}

void TfrmMain::EndRunFigures() {
  FRunClock.Pause();
  FLastRun = RunFigures();
  pnlStatus->setText(RunFiguresText(FLastRun, false));
  setWindowTitle(FCaption);
}

void TfrmMain::NotifyRunEnd() {
  if (isActiveWindow()) return;
  FSeam.Notify(FCaption, tr("转换结束：%1 个成功，%2 个失败").arg(FLastRun.converted).arg(FLastRun.failed));
}
