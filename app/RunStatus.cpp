// Where each task stands (the "状态" column) and the whole run at a glance (the status line, the
// window title, a desktop notification when the run ends unseen).

#include <QLabel>

#include "app/MainFrm.h"

void TfrmMain::SetTaskState(int row, TTaskState state, const QString& failure) {
  FTasks.SetState(row, state, failure.toStdString());
}

TRunFigures TfrmMain::RunFigures(bool wholeList) const {
  std::vector<TTaskProgress> tasks;
  for (const ListedTask& t : FTasks.Tasks()) {
    if (!wholeList && t.task.index < 0) continue;
    TTaskProgress p;
    // Until its first report a task weighs its clip, or its whole source.
    p.totalMs = t.progress.totalMs > 0       ? t.progress.totalMs
                : t.task.output.Duration > 0 ? t.task.output.Duration
                                             : t.source.durationUs / 1000;
    p.positionMs = t.progress.positionMs;
    p.converted = t.state == TTaskState::Done;
    p.failed = t.state == TTaskState::Failed;
    tasks.push_back(p);
  }
  return ComputeRunFigures(tasks, FRunClock.ElapsedMs());
}

void TfrmMain::ShowRunFigures() {
  if (!FRunGoing) return;
  const TRunFigures figures = RunFigures(false);
  pnlStatus->setText(RunFiguresText(figures, FPaused ? TRunPhase::Paused : TRunPhase::Running));
  setWindowTitle(QStringLiteral("%1% - ").arg(figures.percent) + FCaption);
}

void TfrmMain::EndRunFigures() {
  FRunClock.Pause();
  FLastRun = RunFigures(false);
  setWindowTitle(FCaption);
}

void TfrmMain::ShowListFigures() {
  // Between runs the line counts the whole list, so a row added or removed after a run shows.
  if (FRunGoing || !FHadRun) return;
  pnlStatus->setText(RunFiguresText(RunFigures(true), TRunPhase::Ended));
}

void TfrmMain::NotifyRunEnd() {
  if (isActiveWindow()) return;
  FSeam.Notify(FCaption, tr("转换结束：%1 个成功，%2 个失败").arg(FLastRun.converted).arg(FLastRun.failed));
}
