// Adding many sources at once (several files, dropped folders, the command line), changing a
// task before it runs, and the list's mouse and key actions.

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <utility>

#include "app/AppException.h"
#include "app/Application.h"
#include "app/ConfigFile.h"
#include "app/MainFrm.h"
#include "app/PathText.h"
#include "builder/OptionBuilder.h"
#include "options/OptionFrm.h"
#include "seam/MessageText.h"

namespace {

// A turn of the event loop adds files for at most this long, so that the window stays responsive
// while a large folder goes into the list.
constexpr qint64 kAddSliceMs = 10;

// The settings for the other files of a batch: a clip belongs to the file it was marked on.
DialogSnapshot WithoutClip(DialogSnapshot settings) {
  settings.cutClipEnabled = false;
  settings.cutClipChecked = false;
  settings.clipStartMs = 0;
  settings.clipEndMs = 0;
  return settings;
}

// One file of a batch's summary: its name, why, and FFmpeg's text on the next line.
QString FileNameLine(const QString& fileName, const TMessage& message) {
  return ExtractFileName(fileName) + QStringLiteral(": ") + MessageText::WithDetail(message);
}

}  // namespace

// Paths are dropped without a message when adding is not possible right now: there are none, Add
// is disabled, a run is going or an add is already under way. If the decoding library cannot be
// loaded, nothing is added.
void TfrmMain::AddFiles(const QStringList& paths) {
  if (paths.isEmpty() || !btnAdd->isEnabled() || FRunGoing || Adding()) return;
  if (!PrepareEngine()) return;
  AddSources(paths);
}

void TfrmMain::TakeHandedFiles(const QStringList& paths) {
  // Clears the minimized flag and raises the window, so the user sees the handed files arrive.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  raise();
  activateWindow();
  // Files pile up here, so several handovers that come in while the window is busy are added
  // together later.
  FHandedFiles += paths;
  if (!FHandedRetry) {
    FHandedRetry = new QTimer(this);
    FHandedRetry->setInterval(300);
    connect(FHandedRetry, &QTimer::timeout, this,
            [this] { Application::Guard(this, [&] { AddHandedFiles(); }); });
  }
  // From the event loop, not from inside the socket's handler.
  FHandedRetry->start(0);
}

void TfrmMain::AddHandedFiles() {
  const bool busy = FTerminateRequested || FRunGoing || Adding() || !btnAdd->isEnabled() ||
                    QApplication::activeModalWidget() != nullptr;
  // The retry stops when nothing is waiting or when the files can be added now. While the window
  // is busy, for example with a modal dialog open, it checks again every 300 ms.
  if (FHandedFiles.isEmpty() || !busy) FHandedRetry->stop();
  if (FHandedFiles.isEmpty()) return;
  if (busy) {
    FHandedRetry->start(300);
    return;
  }
  // Emptying FHandedFiles before adding means files handed over during this add's dialogs go into
  // a fresh list, and TakeHandedFiles starts the timer again for them.
  AddFiles(std::exchange(FHandedFiles, {}));
}

QStringList TfrmMain::MediaPatterns() const {
  // The open dialog's first entry: "视频/音频/图像文件 (*.AVI *.AVM ...)".
  const QString entry = OpenDialog1.filters.value(0);
  // Takes the last pair of parentheses. A filter with no parentheses, or with them the wrong way
  // round, gives an empty list.
  const auto open = entry.lastIndexOf(QLatin1Char('(')), close = entry.lastIndexOf(QLatin1Char(')'));
  if (open < 0 || close < open) return {};
  // Example: "视频文件 (*.AVI  *.MP4)" gives "*.AVI" and "*.MP4"; SkipEmptyParts drops the gap left by
  // the double space.
  return entry.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void TfrmMain::AddSources(const QStringList& paths) {
  // A single file goes straight to its own dialog with no scan; a folder, or several paths, go
  // through the threaded scan.
  if (paths.size() == 1 && !QFileInfo(paths[0]).isDir()) {
    AddOneFile(paths[0]);
    return;
  }
  if (const std::optional<TSourceScan> scan = ScanLocked(paths)) AddScanned(*scan);
}

std::optional<TSourceScan> TfrmMain::ScanLocked(const QStringList& paths) {
  // The disabled Add button keeps AddFiles, and so drops and handovers, out while the scan's local
  // event loop runs.
  FScanning = true;
  btnAdd->setEnabled(false);
  TSourceScan scan = ScanSources(this, FFVCL->Probe(), paths, MediaPatterns());
  btnAdd->setEnabled(true);
  FScanning = false;
  // When FCloseAfterScan is set, the scan's result is thrown away and the window's close is queued
  // to run after this call returns.
  if (FCloseAfterScan) {
    QTimer::singleShot(0, this, &QWidget::close);
    return std::nullopt;
  }
  if (scan.cancelled) return std::nullopt;
  return scan;
}

// A failed load fills failure and returns nullopt, while a cancelled dialog returns nullopt with
// failure empty, so callers test failure first. ProbeCloser keeps the file open through the dialog
// and SourceFactsOf, and closes it on return. beforeLoad runs before LoadProbe and afterLoad after
// it.
std::optional<TSettingsAnswer> TfrmMain::AskSettings(const QString& fileName,
                                                     const std::function<void()>& beforeLoad,
                                                     const std::function<void()>& afterLoad,
                                                     TLoadFailure& failure) {
  failure.reset();
  TAVProbe& probe = FFVCL->Probe();
  if (!probe.LoadFile(fileName.toStdString(), std::string())) {
    failure = TLoadFailureText{QString::fromStdString(probe.LastError()), probe.LastMessage()};
    return std::nullopt;
  }
  ProbeCloser closer(probe);
  if (beforeLoad) beforeLoad();
  frmOption->LoadProbe(&probe);
  if (afterLoad) afterLoad();
  if (frmOption->exec() != 1) return std::nullopt;
  return TSettingsAnswer{frmOption->Snapshot(), SourceFactsOf(probe)};
}

void TfrmMain::AddScanned(const TSourceScan& scan) {
  QStringList unreadable, refused;
  std::vector<TSourceFacts> readable;
  // Splits the scan into readable and unreadable sources, keeping the scan's order in both.
  for (const TSourceFacts& source : scan.sources) {
    if (source.readable) {
      readable.push_back(source);
      continue;
    }
    LogBlock(QStringLiteral("***File load error: ") + source.fileName + QStringLiteral(": ") + source.error);
    unreadable << FileNameLine(source.fileName, source.message);
  }

  EnsureOptionForm();
  const int count = static_cast<int>(readable.size());
  for (int i = 0; i < count; ++i) {
    TLoadFailure failure;
    const std::optional<TSettingsAnswer> answer = AskSettings(
        readable[i].fileName, [&] { frmOption->SetRestCount(count - i - 1); }, {}, failure);
    if (failure) {
      LogBlock(QStringLiteral("***File load error: ") + readable[i].fileName + QStringLiteral(": ") +
               failure->error);
      unreadable << FileNameLine(readable[i].fileName, failure->message);
      continue;
    }
    if (!answer) continue;  // Cancel skips this file only
    const DialogSnapshot& settings = answer->settings;
    AddBuiltTask(settings, answer->source, &refused);
    // When the dialog's "same for the rest" choice is set, the remaining files are not asked
    // about; they are queued with the clip removed and added a slice at a time. The messages
    // gathered so far travel with them, so one summary covers the whole batch.
    if (!frmOption->SameForRest()) continue;
    frmOption->SetRestCount(0);
    FPendingAdds.emplace();
    FPendingAdds->Settings = WithoutClip(settings);
    // Example: at i = 1 of 5 files, the three files after the current one are queued.
    FPendingAdds->Sources.assign(readable.begin() + i + 1, readable.end());
    FPendingAdds->Unreadable = unreadable;
    FPendingAdds->Refused = refused;
    // Add and the task buttons stay off until the last slice, and SetTaskButtons keeps them off
    // while FPendingAdds is set.
    btnAdd->setEnabled(false);
    SetTaskButtons(false);
    AddPendingSlice();
    return;
  }
  // Reached only when every file was asked about one by one.
  frmOption->SetRestCount(0);
  EndAdding(unreadable, refused);
}

void TfrmMain::AddPendingSlice() {
  if (!FPendingAdds) return;
  TPendingAdds& pending = *FPendingAdds;
  QElapsedTimer slice;
  slice.start();
  // The 10 ms limit is checked before each task is built and registered; whatever is left waits
  // for the next turn of the event loop.
  while (pending.Next < pending.Sources.size() && slice.elapsed() < kAddSliceMs)
    AddBuiltTask(pending.Settings, pending.Sources[pending.Next++], &pending.Refused);
  if (pending.Next < pending.Sources.size()) {
    // The zero-delay timer lets the window handle its events between slices.
    QTimer::singleShot(0, this, [this] { Application::Guard(this, [&] { AddPendingSlice(); }); });
    return;
  }
  // The batch is moved out and reset before the buttons come back, so SetTaskButtons no longer
  // sees a pending batch while EndAdding shows its boxes.
  const TPendingAdds done = std::move(pending);
  FPendingAdds.reset();
  btnAdd->setEnabled(true);
  SetTaskButtons(FTasks.Count() > 0);
  EndAdding(done.Unreadable, done.Refused);
}

// Shows two separate boxes, the unreadable files first, then the refused ones.
void TfrmMain::EndAdding(const QStringList& unreadable, const QStringList& refused) {
  if (!unreadable.isEmpty())
    ShowMessage(tr("以下文件无法读取:") + QLatin1Char('\r') + unreadable.join(QLatin1Char('\n')));
  if (!refused.isEmpty())
    ShowMessage(tr("以下文件无法加入转换列表:") + QLatin1Char('\r') + refused.join(QLatin1Char('\n')));
}

void TfrmMain::mnuEditClick() {
  const int row = SelectedRow();
  // Finished rows are not edited here; they take the rerun action instead. Nothing can be edited
  // during a run or an add.
  if (FRunGoing || Adding() || row < 0 || row >= FTasks.Count() || TaskState(row) == TTaskState::Done) return;
  if (!PrepareEngine()) return;
  // This reference into the list is used by the lambdas below; the list is not changed until the
  // dialog has closed.
  const ListedTask& task = FTasks.At(row);
  EnsureOptionForm();
  TLoadFailure failure;
  const std::optional<TSettingsAnswer> answer = AskSettings(
      QString::fromStdString(task.task.input.FileName),
      [&] {
        if (task.settings) frmOption->ApplySettings(*task.settings);
        frmOption->SetRestCount(0);
      },
      [&] {
        // The stored clip is put back only after LoadProbe has taken in the file.
        if (task.settings) frmOption->RestoreClip(*task.settings);
      },
      failure);
  // Unlike a batch, a single edit reports its load failure in a box straight away.
  if (failure) {
    LogBlock(QStringLiteral("***File load error: ") + failure->error);
    ShowMessage(tr("文件装入失败:") + QLatin1Char('\r') + MessageText::WithDetail(failure->message));
    return;
  }
  if (!answer) return;

  const DialogSnapshot& settings = answer->settings;
  const TSourceFacts& source = answer->source;
  FTasks.Update(row, [&](ListedTask& t) {
    t.settings = settings;
    t.source = ProbeViewOf(source);
    t.sourceBytes = source.fileSize;
  });
  // The engine forgets the old records; the new ones are registered at the end of its list under a
  // new id, and Start puts the list back in row order.
  FTasks.Unregister(row, FFVCL->Engine());
  FTasks.Rebuild(row);
  // A null problem list makes any refusal show its own message box.
  RegisterRow(row, nullptr);
  // Clearing the report and setting Waiting makes the row look new, even if it had failed before.
  FTasks.ClearReport(row);
  SetTaskState(row, TTaskState::Waiting);
  LogBlock(QStringLiteral("***Task settings have been changed."));
}

void TfrmMain::mnuRerunClick() {
  const int row = SelectedRow();
  // Only finished rows with stored settings qualify; a task added through AddTask(input, output)
  // has none, so it cannot be rerun.
  if (FRunGoing || Adding() || row < 0 || row >= FTasks.Count() || TaskState(row) != TTaskState::Done ||
      !FTasks.At(row).settings)
    return;
  // Built again as every add builds a task: with overwrite off, the finished output stays and the
  // new one takes the next free name.
  FTasks.Rebuild(row);
  FTasks.ClearReport(row);
  SetTaskState(row, TTaskState::Waiting);
  // Start is enabled because at least this row is no longer Done.
  btnStart->setEnabled(true);
  LogBlock(QStringLiteral("***The task will be converted again."));
}

void TfrmMain::lvFilesDblClick(int row) {
  if (row < 0 || row >= FTasks.Count()) return;
  lvFiles->selectRow(row);
  // A double-click plays a finished task's output and opens the settings of any other task.
  if (TaskState(row) == TTaskState::Done)
    mnuPlayClick();
  else
    mnuEditClick();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  // Delete on the table removes the selected rows; returning true keeps the key from the view.
  if (watched == lvFiles && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Delete)) {
    Application::Guard(lvFiles, [this] { btnRemoveClick(); });
    return true;
  }
  if (watched != lvFiles->viewport()) return QMainWindow::eventFilter(watched, event);
  const bool canAdd = btnAdd->isEnabled() && !FRunGoing && !Adding();
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      // Drags are always consumed here, but accepted only when adding is possible and they carry
      // URLs, so any other drag shows as refused.
      if (canAdd && drag->mimeData()->hasUrls()) drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      QStringList paths;
      for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile()) paths << QFileInfo(url.toLocalFile()).absoluteFilePath();
      // A drop that cannot be added is still consumed, so it goes no further.
      if (!canAdd || paths.isEmpty()) return true;
      drop->acceptProposedAction();
      // After the drag has finished, so the source's program is not kept waiting by the dialogs.
      QTimer::singleShot(0, this, [this, paths] { Application::Guard(this, [&] { AddFiles(paths); }); });
      return true;
    }
    default:
      return QMainWindow::eventFilter(watched, event);
  }
}
