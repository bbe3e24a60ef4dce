// The conversion component's events: progress into the task rows, log lines into the memo, the
// end of each task and of the run.

#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "app/AppException.h"
#include "app/MainFrm.h"
#include "app/PathText.h"

void TfrmMain::FFVCLProgress(int index, qint64 positionMs, qint64 totalMs, int frameRate,
                             qint64 outputBytes) {
  const int row = FRunRows.value(index, -1);
  if (row < 0 || row >= lvFiles->rowCount()) return;  // names no task
  // 64-bit product: positions of many hours still give the right percentage; not clamped.
  SetCell(
      row, colProgress,
      totalMs <= 0 ? QStringLiteral("N/A") : QString::number(positionMs * 100 / totalMs) + QLatin1Char('%'));
  if (frameRate > 0) SetCell(row, colFrameRate, QString::number(frameRate));
  SetCell(row, colTime, QString::number(positionMs / 1000));
  SetCell(row, colOutputSize, QString::number(outputBytes));
  FTasks[row].PositionMs = positionMs;
  FTasks[row].TotalMs = totalMs;
  if (FTasks[row].State == TTaskState::Waiting)
    SetTaskState(row, FPaused ? TTaskState::Paused : TTaskState::Converting);
  ShowRunFigures();
}

void TfrmMain::FFVCLLog(int index, int level, const QString& message) {
  Log(QLatin1Char('#') + QString::number(index) + QLatin1Char('.') + QString::number(level) +
      QStringLiteral(": ") + message);
}

void TfrmMain::FFVCLTerminate(int index, bool finished, bool failed, const QString& message,
                              const QString& outputFile) {
  const int row = index >= 0 ? FRunRows.value(index, -1) : -1;
  const bool isTask = row >= 0 && row < slOutputFiles.size();
  if (index < 0) {
    // The list can be changed and the tasks that did not convert can run again.
    for (int r : FRunRows)
      if (FTasks[r].State == TTaskState::Converting || FTasks[r].State == TTaskState::Paused)
        SetTaskState(r, TTaskState::Stopped);
    EndRunFigures();
    FRunGoing = false;
    FPaused = false;
    btnAdd->setEnabled(true);
    SetTaskButtons(lvFiles->rowCount() > 0);
    btnStart->setEnabled(std::any_of(FTasks.cbegin(), FTasks.cend(),
                                     [](const TTaskRecord& t) { return t.State != TTaskState::Done; }));
    btnStop->setEnabled(false);
    btnPause->setEnabled(false);
    btnResume->setEnabled(false);
    FFVCL->ClearInputFiles();
    FRunRows.clear();
    NotifyRunEnd();
  } else if (row >= 0 && row < lvFiles->rowCount()) {
    if (finished) SetCell(row, colProgress, QStringLiteral("100%"));
    // A stopped task's part, or a name the output moved on to: the row and "播放输出文件" follow it.
    if (isTask && !outputFile.isEmpty() && outputFile != slOutputFiles[row].FileName) {
      slOutputFiles[row].FileName = outputFile;
      SetCell(row, colOutput, ExtractFileName(outputFile));
    }
    // A stop before anything was written leaves nothing to play.
    if (isTask && !failed && (finished || !outputFile.isEmpty())) slOutputFiles[row].Done = true;
    SetTaskState(row,
                 failed     ? TTaskState::Failed
                 : finished ? TTaskState::Done
                            : TTaskState::Stopped,
                 failed ? message : QString());
    ShowRunFigures();
  }
  if (failed) {
    // Several tasks may fail at once: each box says which file it is about.
    const QString text = isTask ? tr("转换失败:") + QLatin1Char(' ') + slOutputFiles[row].SourceFile +
                                      QLatin1Char('\r') + message
                                : message;
    FSeam.ShowMessage(this, text, ApplicationTitle(), MsgIcon::Warning, MsgButtons::Ok);
  }
}
