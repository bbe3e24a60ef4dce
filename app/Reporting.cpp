// The conversion component's events: progress into the task rows, log lines into the memo, the
// end of each task and of the run.

#include <QFile>
#include <QPushButton>
#include <algorithm>

#include "app/AppException.h"
#include "app/MainFrm.h"
#include "app/PathText.h"
#include "seam/MessageText.h"

namespace {

// The whole output is there: the parts this task's earlier stops kept are of no more use.
void RemovePartialFiles(TTask& t) {
  for (const QString& part : std::as_const(t.PartialFiles))
    if (part != t.OutputFile) QFile::remove(part);
  t.PartialFiles.clear();
}

}  // namespace

void TfrmMain::FFVCLProgress(int index, qint64 positionMs, qint64 totalMs, int frameRate,
                             qint64 outputBytes) {
  const int row = FTaskList->RowOfEngineId(index);
  if (row < 0) return;  // names no task
  FTaskList->Update(row, [&](TTask& t) {
    // 64-bit product: positions of many hours still give the right percentage; not clamped.
    t.Progress =
        totalMs <= 0 ? QStringLiteral("N/A") : QString::number(positionMs * 100 / totalMs) + QLatin1Char('%');
    if (frameRate > 0) t.FrameRate = QString::number(frameRate);
    t.Time = QString::number(positionMs / 1000);
    t.OutputSize = QString::number(outputBytes);
    t.PositionMs = positionMs;
    t.TotalMs = totalMs;
    if (t.State == TTaskState::Waiting) t.State = FPaused ? TTaskState::Paused : TTaskState::Converting;
  });
  ShowRunFigures();
}

void TfrmMain::FFVCLLog(int index, int level, const QString& message) {
  Log(QLatin1Char('#') + QString::number(index) + QLatin1Char('.') + QString::number(level) +
      QStringLiteral(": ") + message);
}

void TfrmMain::FFVCLTerminate(int index, bool finished, bool failed, const QString& message,
                              const QString& outputFile) {
  const int row = FTaskList->RowOfEngineId(index);
  const QString source =
      row >= 0 ? QString::fromStdString(FTaskList->At(row).Task.input.FileName) : QString();
  const QString worded =
      failed ? MessageText::WithDetail(FFVCL->TakeFailureMessage(index, message)) : QString();
  if (index < 0) {
    // The list can be changed and the tasks that did not convert can run again.
    for (int r : FTaskList->EngineRows())
      if (TaskState(r) == TTaskState::Converting || TaskState(r) == TTaskState::Paused)
        SetTaskState(r, TTaskState::Stopped);
    EndRunFigures();
    FRunGoing = false;
    FPaused = false;
    if (FAskingStop) FSeam.CloseMessage(this, StopQuestion());
    if (FAskingClose) FSeam.CloseMessage(this, CloseQuestion());
    btnAdd->setEnabled(true);
    SetTaskButtons(FTaskList->Count() > 0);
    btnStart->setEnabled(std::any_of(FTaskList->Tasks().cbegin(), FTaskList->Tasks().cend(),
                                     [](const TTask& t) { return t.State != TTaskState::Done; }));
    btnStop->setEnabled(false);
    btnPause->setEnabled(false);
    btnResume->setEnabled(false);
    FFVCL->ClearInputFiles();
    FTaskList->EngineCleared();
    ShowListFigures();
    NotifyRunEnd();
  } else if (row >= 0) {
    FTaskList->Update(row, [&](TTask& t) {
      if (finished) t.Progress = QStringLiteral("100%");
      // A stopped task's part, or a name the output moved on to: the row and "播放输出文件" follow it.
      if (!outputFile.isEmpty()) t.OutputFile = outputFile;
      // A stop before anything was written leaves nothing to play.
      if (!failed && (finished || !outputFile.isEmpty())) t.Done = true;
      t.State = failed ? TTaskState::Failed : finished ? TTaskState::Done : TTaskState::Stopped;
      if (t.State == TTaskState::Stopped && !outputFile.isEmpty()) t.PartialFiles << outputFile;
      if (t.State == TTaskState::Done) RemovePartialFiles(t);
      t.Failure = worded;
    });
    ShowRunFigures();
  }
  if (failed) {
    // Several tasks may fail at once: each box says which file it is about.
    const QString text =
        row >= 0 ? tr("转换失败:") + QLatin1Char(' ') + source + QLatin1Char('\r') + worded : worded;
    FSeam.ShowMessage(this, text, ApplicationTitle(), MsgIcon::Warning, MsgButtons::Ok);
  }
}
