// The conversion component's events: progress into the task rows, log lines into the memo, the
// end of each task and of the run.

#include <QPushButton>
#include <QTableWidget>

#include "app/AppException.h"
#include "app/MainFrm.h"
#include "app/PathText.h"

void TfrmMain::FFVCLProgress(int index, qint64 positionMs, qint64 totalMs, int frameRate,
                             qint64 outputBytes) {
  if (index < 0 || index >= lvFiles->rowCount()) return;  // names no task
  // 64-bit product: positions of many hours still give the right percentage; not clamped.
  setCell(
      index, colProgress,
      totalMs <= 0 ? QStringLiteral("N/A") : QString::number(positionMs * 100 / totalMs) + QLatin1Char('%'));
  if (frameRate > 0) setCell(index, colFrameRate, QString::number(frameRate));
  setCell(index, colTime, QString::number(positionMs / 1000));
  setCell(index, colOutputSize, QString::number(outputBytes));
}

void TfrmMain::FFVCLLog(int index, int level, const QString& message) {
  log(QLatin1Char('#') + QString::number(index) + QLatin1Char('.') + QString::number(level) +
      QStringLiteral(": ") + message);
}

void TfrmMain::FFVCLTerminate(int index, bool finished, bool failed, const QString& message,
                              const QString& outputFile) {
  const bool isTask = index >= 0 && index < slOutputFiles.size();
  if (index < 0) {
    btnAdd->setEnabled(false);
    btnRemove->setEnabled(false);
    btnClear->setEnabled(true);
    btnStart->setEnabled(false);
    btnStop->setEnabled(false);
    btnPause->setEnabled(false);
    btnResume->setEnabled(false);
    FFVCL->ClearInputFiles();
  } else if (finished && index < lvFiles->rowCount()) {
    setCell(index, colProgress, QStringLiteral("100%"));
  }
  // A stopped task's part, or a name the output moved on to: the row and "播放输出文件" follow it.
  if (isTask && !outputFile.isEmpty() && outputFile != slOutputFiles[index].FileName) {
    slOutputFiles[index].FileName = outputFile;
    if (index < lvFiles->rowCount()) setCell(index, colOutput, ExtractFileName(outputFile));
  }
  // A stop before anything was written leaves nothing to play.
  if (isTask && !failed && (finished || !outputFile.isEmpty())) slOutputFiles[index].Done = true;
  if (failed) {
    // Several tasks may fail at once: each box says which file it is about.
    const QString text = isTask ? tr("转换失败:") + QLatin1Char(' ') + slOutputFiles[index].SourceFile +
                                      QLatin1Char('\r') + message
                                : message;
    FSeam.ShowMessage(this, text, ApplicationTitle(), MsgIcon::Warning, MsgButtons::Ok);
  }
}
