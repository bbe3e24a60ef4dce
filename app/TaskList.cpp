// Adding, removing and clearing tasks.

#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "app/AppException.h"
#include "app/ConfigFile.h"
#include "app/MainFrm.h"
#include "app/PathText.h"
#include "builder/OptionBuilder.h"
#include "options/OptionFrm.h"
#include "seam/MessageText.h"
#include "tasks/AddTask.h"

namespace {

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void TfrmMain::btnAddClick() {
  if (!PrepareEngine()) return;
  const QStringList fileNames = FSeam.ChooseOpenFiles(this, OpenDialog1);
  if (fileNames.isEmpty()) return;
  // The next open dialog starts in the folder of the first file chosen.
  OpenDialog1.initialFolder = QFileInfo(fileNames.first()).absolutePath();
  AddSources(fileNames);
}

// The dialog is made on first use and starts from the settings remembered from the last session.
void TfrmMain::EnsureOptionForm() {
  if (frmOption) return;
  frmOption = new TfrmOption(this, FSeam);
  if (FSettings) frmOption->RestoreSettings(*FSettings);
}

bool TfrmMain::PrepareEngine() {
  // The library is loaded on first use only, from the configured folder under the program's
  // folder. A failure is logged and shown with the engine's error text, and the caller adds
  // nothing.
  if (!FFVCL->AVLibLoaded() && !FFVCL->LoadAVLib(WithTrailingSeparator(FExeFolder) + FConfig.AVLibFolder)) {
    Log(FFVCL->LastErrMsg());
    ShowMessage(tr("解码包未找到，软件可能损坏或相关组件丢失，请重新安装本软件:") + QLatin1Char('\r') +
                FFVCL->LastErrMsg());
    return false;
  }
  // The log level is set on every call, also when the library was loaded earlier.
  FFVCL->SetLogLevel(FConfig.LogLevel);
  return true;
}

void TfrmMain::AddOneFile(const QString& fileName) {
  std::optional<DialogSnapshot> settings;
  std::string formatName;
  // AddTask calls this with the source it probed; the lambda keeps the snapshot and the format
  // name, because the source facts below need them.
  const auto askTheDialog = [&](const ProbeView& source) -> std::optional<DialogSnapshot> {
    EnsureOptionForm();
    frmOption->SetRestCount(0);
    frmOption->LoadProbe(&FFVCL->Probe());
    if (frmOption->exec() != 1) return std::nullopt;
    settings = frmOption->Snapshot();
    formatName = source.formatName;
    return settings;
  };
  // Built only: the list registers it as every other way of adding does.
  const AddTaskResult built = ::AddTask(FFVCL->Engine(), fileName.toStdString(), askTheDialog,
                                        FTasks.Naming(), Registration::RecordsOnly);
  // Any result other than Built, or no snapshot from the dialog, goes to ShowAddOutcome, which
  // stays silent for a cancel.
  if (built.outcome != AddOutcome::Built || !settings) {
    ShowAddOutcome(built);
    return;
  }
  // The facts are put together from the dialog's format name and the built task, so the row looks
  // like one added through a scan.
  TSourceFacts source;
  source.fileName = fileName;
  source.readable = true;
  source.formatName = formatName;
  source.durationUs = built.task.durationUs;
  source.fileSize = built.task.sourceBytes;
  source.audioTracks = built.task.audioTracks;
  source.subtitleTracks = built.task.subtitleTracks;
  AddNewTask(built.task, source, &*settings, nullptr);
}

void TfrmMain::ShowAddOutcome(const AddTaskResult& added) {
  const QString error = fromStd(added.error);
  const QString worded = MessageText::WithDetail(added.message);
  // Added, Built and Cancelled need no message; each of the other outcomes is logged and shown in
  // a box.
  switch (added.outcome) {
    case AddOutcome::NotLoaded:
      LogBlock(QStringLiteral("***File load error: ") + error);
      ShowMessage(tr("文件装入失败:") + QLatin1Char('\r') + worded);
      return;
    case AddOutcome::InputRefused:
      LogBlock(QStringLiteral("***File open error: ") + error);
      ShowMessage(tr("文件打开失败:") + QLatin1Char('\r') + worded);
      return;
    case AddOutcome::OutputRefused:
      LogBlock(QStringLiteral("***Cannot do convert, error: ") + error);
      ShowMessage(tr("无法输出转换后的文件，错误:") + QLatin1Char('\r') + worded);
      return;
    case AddOutcome::Added:
    case AddOutcome::Built:
    case AddOutcome::Cancelled:
      return;
  }
}

bool TfrmMain::AddBuiltTask(const DialogSnapshot& settings, const TSourceFacts& source,
                            QStringList* problems) {
  // Builds the task from the snapshot and the probe view with the list's naming, then registers
  // and appends it like any other add.
  return AddNewTask(BuildTask(settings, ProbeViewOf(source), source.fileSize, FTasks.Naming()), source,
                    &settings, problems);
}

// Reads its facts from whatever file the engine's probe holds now, so it is meaningful only while
// a file is loaded. It stores no settings, so the row cannot be rerun later.
bool TfrmMain::AddTask(const TInputOptions& input, const TOutputOptions& output) {
  NewTask task;
  task.input = input;
  task.output = output;
  const TSourceFacts source = SourceFactsOf(FFVCL->Probe());
  task.durationUs = source.durationUs;
  task.sourceBytes = source.fileSize;
  return AddNewTask(task, source, nullptr, nullptr);
}

bool TfrmMain::AddNewTask(NewTask task, const TSourceFacts& source, const DialogSnapshot* settings,
                          QStringList* problems) {
  AddTaskResult added;
  // The row is appended only after the engine has accepted the task. On a refusal the task goes
  // into the result, so ReportRefusal can name its file.
  added.outcome = RegisterTask(FFVCL->Engine(), task, added.error, &added.message);
  if (added.outcome != AddOutcome::Added) {
    added.task = std::move(task);
    ReportRefusal(added, problems);
    return false;
  }
  AppendTask(std::move(task), source, settings);
  return true;
}

bool TfrmMain::RegisterRow(int row, QStringList* problems) {
  const AddTaskResult added = FTasks.Register(row, FFVCL->Engine());
  if (added.outcome == AddOutcome::Added) return true;
  ReportRefusal(added, problems);
  return false;
}

// With no problem list each refusal gets its own box; in a batch it is logged and added as one
// line.
void TfrmMain::ReportRefusal(const AddTaskResult& refused, QStringList* problems) {
  if (!problems) {
    ShowAddOutcome(refused);
    return;
  }
  // In a batch the refusals are listed together at the end instead of one box each.
  const QString error = fromStd(refused.error);
  // Every outcome other than InputRefused is logged as the convert error.
  LogBlock((refused.outcome == AddOutcome::InputRefused ? QStringLiteral("***File open error: ")
                                                        : QStringLiteral("***Cannot do convert, error: ")) +
           error);
  *problems << ExtractFileName(fromStd(refused.task.input.FileName)) + QStringLiteral(": ") +
                   MessageText::WithDetail(refused.message);
}

void TfrmMain::AppendTask(NewTask task, const TSourceFacts& source, const DialogSnapshot* settings) {
  FTasks.Append(std::move(task), ProbeViewOf(source), source.fileSize, settings);
  LogBlock(QStringLiteral("***File has been added to convert list."));
  SetTaskButtons(true);
  ShowListFigures();
}

void TfrmMain::btnRemoveClick() {
  if (FRunGoing || Adding()) return;
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty()) return;
  // Removes from the highest row down, so a removal does not shift rows still to be removed. With
  // rows 2 and 5 selected, removing 2 first would turn 5 into 4. The engine argument is null while
  // the library is not loaded.
  for (auto row = rows.crbegin(); row != rows.crend(); ++row) FTasks.Remove(*row, LoadedEngine());
  SetTaskButtons(FTasks.Count() > 0);
  // Start stays on only while some task is not Done; an empty list turns it off.
  btnStart->setEnabled(std::any_of(FTasks.Tasks().cbegin(), FTasks.Tasks().cend(),
                                   [](const ListedTask& t) { return t.state != TTaskState::Done; }));
  ShowListFigures();
}

IMediaEngine* TfrmMain::LoadedEngine() const { return FFVCL->AVLibLoaded() ? &FFVCL->Engine() : nullptr; }

void TfrmMain::btnClearClick() {
  if (Adding()) return;
  if (FSeam.ShowMessage(this, tr("确信要清空列表吗？"), ApplicationTitle(), MsgIcon::Information,
                        MsgButtons::YesNo) != MsgAnswer::Yes)
    return;
  FTasks.Clear(LoadedEngine());
  btnAdd->setEnabled(true);
  SetTaskButtons(false);
  // Clearing resets the concurrency to 1 and forgets the last run, so ShowListFigures leaves the
  // status line empty until the next run.
  ConcurrentFiles = 1;
  FHadRun = false;
  pnlStatus->clear();
}

void TfrmMain::SetTaskButtons(bool enabled) {
  enabled = enabled && !FPendingAdds;  // they come back once the batch is in the list
  btnRemove->setEnabled(enabled);
  btnClear->setEnabled(enabled);
  btnStart->setEnabled(enabled);
}

int TfrmMain::SelectedRow() const {
  const QList<int> rows = SelectedRows();
  // The lowest selected row, or -1 when nothing is selected.
  return rows.isEmpty() ? -1 : rows.constFirst();
}

QList<int> TfrmMain::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : lvFiles->selectionModel()->selectedRows()) rows << index.row();
  // Sorted ascending, because btnRemoveClick relies on walking the list from its end.
  std::sort(rows.begin(), rows.end());
  return rows;
}

QStringList TfrmMain::slOutputFolders() const {
  QStringList folders;
  // One entry per task in row order, so a folder appears once for each task whose output is in it.
  for (const ListedTask& t : FTasks.Tasks()) folders << ExtractFilePath(fromStd(t.outputFile));
  return folders;
}

QList<TOutputFileEntry> TfrmMain::slOutputFiles() const {
  QList<TOutputFileEntry> files;
  for (const ListedTask& t : FTasks.Tasks())
    files << TOutputFileEntry{fromStd(t.outputFile), t.done, fromStd(t.task.input.FileName)};
  return files;
}

TTaskState TfrmMain::TaskState(int row) const {
  // A row outside the list reads as Waiting.
  return row >= 0 && row < FTasks.Count() ? FTasks.At(row).state : TTaskState::Waiting;
}

void TfrmMain::FitColumns(int firstRow, int lastRow) {
  const QFontMetrics metrics = lvFiles->fontMetrics();
  for (int column = 0; column < TTaskModel::kColumnCount; ++column) {
    // The source and output columns are left alone.
    if (column == colSource || column == colOutput) continue;
    int needed = 0;
    for (int row = std::max(firstRow, 0); row <= lastRow && row < FTasks.Count(); ++row)
      needed = std::max(needed, metrics.horizontalAdvance(FTaskList->Text(row, column)) + 12);
    // Widths only grow, so a column that is already 100 px wide keeps its width.
    if (lvFiles->columnWidth(column) < needed) lvFiles->setColumnWidth(column, needed);
  }
}
