// Starting, pausing, resuming and stopping the run; the live preview.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "app/AppException.h"
#include "app/MainFrm.h"
#include "options/RadioGroup.h"
#include "tasks/ConcurrentFiles.h"

void TfrmMain::btnStartClick() {
  if (Adding() || !SyncEngineTasks()) return;
  FFVCL->SetLogLevel(static_cast<TLogLevel>(grpLogLevel->ItemIndex()));
  FFVCL->SetThreadPriority(static_cast<TThreadPriority>(grpPriority->ItemIndex()));
  btnAdd->setEnabled(false);
  btnRemove->setEnabled(false);
  btnClear->setEnabled(false);
  btnStart->setEnabled(false);
  btnStop->setEnabled(chkThreadMode->isChecked());
  btnPause->setEnabled(chkThreadMode->isChecked());
  btnResume->setEnabled(false);

  // A later run converts only the tasks that have not converted yet.
  ConcurrentFiles = ::ConcurrentFiles(tongshi->text().toStdString(), static_cast<int>(FRunRows.size()));
  if (ConcurrentFiles > 1) {
    chkPreview->setChecked(false);
    FFVCL->SetPreview(false);
  }
  for (int row : FRunRows) {
    if (FTasks[row].State != TTaskState::Waiting)
      for (int column = colProgress; column <= colOutputSize; ++column) SetCell(row, column, QString());
    FTasks[row].PositionMs = 0;
    FTasks[row].TotalMs = 0;
    SetTaskState(row, TTaskState::Waiting);
  }
  FRunGoing = true;
  FPaused = false;
  FRunClock.Start();
  ShowRunFigures();
  FFVCL->StartConvert(ConcurrentFiles);
}

bool TfrmMain::SyncEngineTasks() {
  // The engine holds the tasks to convert in row order: after adding, they all are; after a run,
  // an edit or a removal the list is made again from the tasks not yet converted.
  QList<int> wanted;
  for (int row = 0; row < FTasks.size(); ++row)
    if (FTasks[row].State != TTaskState::Done) wanted << row;
  if (wanted == FRunRows) return !wanted.isEmpty();
  FFVCL->ClearInputFiles();
  FRunRows.clear();
  QStringList refused;
  for (int row : wanted) {
    RebuildOutput(row);  // the name is checked again: a file may have appeared under it
    if (!RegisterRow(row, &refused)) SetTaskState(row, TTaskState::Failed, refused.constLast());
  }
  if (!refused.isEmpty())
    ShowMessage(tr("以下文件无法加入转换列表:") + QLatin1Char('\r') + refused.join(QLatin1Char('\n')));
  return !FRunRows.isEmpty();
}

void TfrmMain::btnPauseClick() {
  btnPause->setEnabled(false);
  btnResume->setEnabled(true);
  FFVCL->PauseConverting();
  FPaused = true;
  FRunClock.Pause();
  for (int row : FRunRows)
    if (FTasks[row].State == TTaskState::Converting) SetTaskState(row, TTaskState::Paused);
}

void TfrmMain::btnResumeClick() {
  btnPause->setEnabled(true);
  btnResume->setEnabled(false);
  FFVCL->ResumeConverting();
  FPaused = false;
  FRunClock.Resume();
  for (int row : FRunRows)
    if (FTasks[row].State == TTaskState::Paused) SetTaskState(row, TTaskState::Converting);
}

void TfrmMain::btnStopClick() {
  if (FSeam.ShowMessage(this, tr("确信要停止转换吗？"), ApplicationTitle(), MsgIcon::Information,
                        MsgButtons::YesNo) != MsgAnswer::Yes)
    return;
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
