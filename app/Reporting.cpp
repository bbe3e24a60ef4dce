// The conversion component's events: progress into the task rows, log lines into the memo, the
// end of each task and of the run.

#include <QPushButton>
#include <algorithm>

#include "app/AppException.h"
#include "app/MainFrm.h"
#include "app/PathText.h"
#include "seam/MessageText.h"

void TfrmMain::FFVCLProgress(int index, qint64 positionMs, qint64 totalMs, int frameRate,
                             qint64 outputBytes) {
  const int row = FTasks.RowOfEngineId(index);
  if (row < 0) return;  // names no task
  FTasks.TakeProgress(row, TaskProgress{positionMs, totalMs, frameRate, outputBytes}, FPaused);
  ShowRunFigures();
}

void TfrmMain::FFVCLLog(int index, int level, const QString& message) {
  Log(QLatin1Char('#') + QString::number(index) + QLatin1Char('.') + QString::number(level) +
      QStringLiteral(": ") + message);
}

void TfrmMain::FFVCLTerminate(int index, bool finished, bool failed, const QString& message,
                              const QString& outputFile) {
  const int row = FTasks.RowOfEngineId(index);
  const QString source = row >= 0 ? QString::fromStdString(FTasks.At(row).task.input.FileName) : QString();
  const QString worded =
      failed ? MessageText::WithDetail(FFVCL->TakeFailureMessage(index, message)) : QString();
  if (index < 0) {
    // The list can be changed and the tasks that did not convert can run again.
    for (int r : FTasks.EngineRows())
      if (TaskState(r) == TTaskState::Converting || TaskState(r) == TTaskState::Paused)
        SetTaskState(r, TTaskState::Stopped);
    EndRunFigures();
    FRunGoing = false;
    FPaused = false;
    if (FAskingStop) FSeam.CloseMessage(this, StopQuestion());
    if (FAskingClose) FSeam.CloseMessage(this, CloseQuestion());
    btnAdd->setEnabled(true);
    SetTaskButtons(FTasks.Count() > 0);
    btnStart->setEnabled(std::any_of(FTasks.Tasks().cbegin(), FTasks.Tasks().cend(),
                                     [](const ListedTask& t) { return t.state != TTaskState::Done; }));
    btnStop->setEnabled(false);
    btnPause->setEnabled(false);
    btnResume->setEnabled(false);
    FFVCL->ClearInputFiles();
    FTasks.EngineCleared();
    ShowListFigures();
    NotifyRunEnd();
  } else if (row >= 0) {
    // The row and "播放输出文件" follow the output where it was kept.
    FTasks.TakeEnd(row, finished, failed, outputFile.toStdString(), worded.toStdString());
    ShowRunFigures();
  }
  if (failed) {
    // Several tasks may fail at once: each box says which file it is about.
    const QString text =
        row >= 0 ? tr("转换失败:") + QLatin1Char(' ') + source + QLatin1Char('\r') + worded : worded;
    FSeam.ShowMessage(this, text, ApplicationTitle(), MsgIcon::Warning, MsgButtons::Ok);
  }
}
