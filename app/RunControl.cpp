// Starting, pausing, resuming and stopping the run; the live preview.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "app/AppException.h"
#include "app/MainFrm.h"
#include "tasks/ConcurrentFiles.h"

void TfrmMain::btnStartClick() {
  if (Adding() || !SyncEngineTasks()) return;
  FFVCL->SetLogLevel(FConfig.LogLevel);
  FFVCL->SetThreadPriority(FConfig.Priority);
  btnAdd->setEnabled(false);
  btnRemove->setEnabled(false);
  btnClear->setEnabled(false);
  btnStart->setEnabled(false);
  btnStop->setEnabled(FConfig.ThreadMode);
  btnPause->setEnabled(FConfig.ThreadMode);
  btnResume->setEnabled(false);

  // A later run converts only the tasks that have not converted yet.
  ConcurrentFiles = ::ConcurrentFiles(tongshi->text().toStdString(), FTasks.EngineCount());
  if (ConcurrentFiles > 1) {
    chkPreview->setChecked(false);
    FFVCL->SetPreview(false);
  }
  for (int row : FTasks.EngineRows()) {
    FTasks.ClearReport(row);
    SetTaskState(row, TTaskState::Waiting);
  }
  FRunGoing = true;
  ++FRunNumber;
  FHadRun = true;
  FPaused = false;
  FRunClock.Start();
  ShowRunFigures();
  FFVCL->StartConvert(ConcurrentFiles);
}

bool TfrmMain::SyncEngineTasks() {
  // The engine holds the tasks to convert in row order: after adding, they all are; after a run,
  // an edit or a removal the queue registers the tasks not yet converted again.
  IMediaEngine* engine = LoadedEngine();
  if (!engine) return false;
  QStringList refused;
  for (const RegisterRefusal& r : FTasks.SyncWithEngine(*engine)) {
    ReportRefusal(r.result, &refused);
    SetTaskState(r.row, TTaskState::Failed, refused.constLast());
  }
  if (!refused.isEmpty())
    ShowMessage(tr("以下文件无法加入转换列表:") + QLatin1Char('\r') + refused.join(QLatin1Char('\n')));
  return FTasks.EngineCount() > 0;
}

void TfrmMain::btnPauseClick() {
  btnPause->setEnabled(false);
  btnResume->setEnabled(true);
  FFVCL->PauseConverting();
  FPaused = true;
  FRunClock.Pause();
  for (int row : FTasks.EngineRows())
    if (TaskState(row) == TTaskState::Converting) SetTaskState(row, TTaskState::Paused);
  ShowRunFigures();
}

void TfrmMain::btnResumeClick() {
  btnPause->setEnabled(true);
  btnResume->setEnabled(false);
  FFVCL->ResumeConverting();
  FPaused = false;
  FRunClock.Resume();
  for (int row : FTasks.EngineRows())
    if (TaskState(row) == TTaskState::Paused) SetTaskState(row, TTaskState::Converting);
  ShowRunFigures();
}

QString TfrmMain::StopQuestion() const { return tr("确信要停止转换吗？"); }

QString TfrmMain::CloseQuestion() const {
  return StopQuestion() + QLatin1Char('\r') + tr("未完成的任务可以在下次启动时恢复。");
}

void TfrmMain::btnStopClick() {
  // The run goes on while the question is up; when it ends meanwhile the question is closed and
  // there is nothing left to stop (a later run is not this one).
  const int run = FRunNumber;
  FAskingStop = true;
  const MsgAnswer answer =
      FSeam.ShowMessage(this, StopQuestion(), ApplicationTitle(), MsgIcon::Information, MsgButtons::YesNo);
  FAskingStop = false;
  if (answer != MsgAnswer::Yes || !FRunGoing || run != FRunNumber) return;
  btnStop->setEnabled(false);
  FFVCL->BreakConverting();
}

void TfrmMain::chkPreviewClick() {
  if (ConcurrentFiles > 1) {
    // Unchecking runs this handler again, which then finds the box unchecked.
    if (chkPreview->isChecked()) chkPreview->setChecked(false);
    return;
  }
  if (ConcurrentFiles == 1) FFVCL->SetPreview(chkPreview->isChecked());
}
