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
void RemovePartialFiles(ListedTask& t) {
  for (const std::string& part : t.partialFiles)
    if (part != t.outputFile) QFile::remove(QString::fromStdString(part));
  t.partialFiles.clear();
}

}  // namespace

void TfrmMain::FFVCLProgress(int index, qint64 positionMs, qint64 totalMs, int frameRate,
                             qint64 outputBytes) {
  const int row = FTasks.RowOfEngineId(index);
  if (row < 0) return;  // names no task
  FTasks.Update(row, [&](ListedTask& t) {
    // 64-bit product: positions of many hours still give the right percentage; not clamped.
    t.progress = totalMs <= 0 ? std::string("N/A") : std::to_string(positionMs * 100 / totalMs) + '%';
    if (frameRate > 0) t.frameRate = std::to_string(frameRate);
    t.time = std::to_string(positionMs / 1000);
    t.outputSize = std::to_string(outputBytes);
    t.positionMs = positionMs;
    t.totalMs = totalMs;
    if (t.state == TTaskState::Waiting) t.state = FPaused ? TTaskState::Paused : TTaskState::Converting;
  });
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
    FTasks.Update(row, [&](ListedTask& t) {
      if (finished) t.progress = "100%";
      // A stopped task's part, or a name the output moved on to: the row and "播放输出文件" follow it.
      if (!outputFile.isEmpty()) t.outputFile = outputFile.toStdString();
      // A stop before anything was written leaves nothing to play.
      if (!failed && (finished || !outputFile.isEmpty())) t.done = true;
      t.state = failed ? TTaskState::Failed : finished ? TTaskState::Done : TTaskState::Stopped;
      if (t.state == TTaskState::Stopped && !outputFile.isEmpty()) t.partialFiles.push_back(outputFile.toStdString());
      if (t.state == TTaskState::Done) RemovePartialFiles(t);
      t.failure = worded.toStdString();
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
