// Adding, removing and clearing tasks.

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "app/AppException.h"
#include "app/ConfigFile.h"
#include "app/MainFrm.h"
#include "app/PathText.h"
#include "builder/OptionBuilder.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "tasks/AddTask.h"

namespace {

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void TfrmMain::btnAddClick() {
  if (!PrepareEngine()) return;
  const QStringList fileNames = FSeam.ChooseOpenFiles(this, OpenDialog1);
  if (fileNames.isEmpty()) return;
  OpenDialog1.initialFolder = QFileInfo(fileNames.first()).absolutePath();
  AddSources(fileNames);
}

// The dialog is made on first use and starts from the settings remembered from the last session.
void TfrmMain::EnsureOptionForm() {
  if (frmOption) return;
  frmOption = new TfrmOption(this, FSeam, WithTrailingSeparator(FExeFolder));
  if (FSettings) frmOption->RestoreSettings(*FSettings);
}

bool TfrmMain::PrepareEngine() {
  if (!FFVCL->AVLibLoaded() && !FFVCL->LoadAVLib(WithTrailingSeparator(FExeFolder) + AVLibFolder)) {
    Log(FFVCL->LastErrMsg());
    ShowMessage(tr("解码包未找到，软件可能损坏或相关组件丢失，请重新安装本软件:") + QLatin1Char('\r') +
                FFVCL->LastErrMsg());
    return false;
  }
  FFVCL->SetLogLevel(static_cast<TLogLevel>(grpLogLevel->ItemIndex()));
  return true;
}

void TfrmMain::AddOneFile(const QString& fileName) {
  std::optional<DialogSnapshot> settings;
  std::string formatName;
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
  const AddTaskResult built =
      ::AddTask(FFVCL->Engine(), fileName.toStdString(), askTheDialog, Naming(), Registration::RecordsOnly);
  if (built.outcome != AddOutcome::Built || !settings) {
    ShowAddOutcome(built);
    return;
  }
  TSourceFacts source;
  source.fileName = fileName;
  source.readable = true;
  source.formatName = formatName;
  source.durationUs = built.task.durationUs;
  source.fileSize = built.task.sourceBytes;
  AddNewTask(built.task, source, &*settings, nullptr);
}

void TfrmMain::ShowAddOutcome(const AddTaskResult& added) {
  const QString error = fromStd(added.error);
  switch (added.outcome) {
    case AddOutcome::NotLoaded:
      LogBlock(QStringLiteral("***File load error: ") + error);
      ShowMessage(tr("文件装入失败:") + QLatin1Char('\r') + error);
      return;
    case AddOutcome::InputRefused:
      LogBlock(QStringLiteral("***File open error: ") + error);
      ShowMessage(tr("文件打开失败:") + QLatin1Char('\r') + error);
      return;
    case AddOutcome::OutputRefused:
      LogBlock(QStringLiteral("***Cannot do convert, error: ") + error);
      ShowMessage(tr("无法输出转换后的文件，错误:") + QLatin1Char('\r') + error);
      return;
    case AddOutcome::Added:
    case AddOutcome::Built:
    case AddOutcome::Cancelled:
      return;
  }
}

bool TfrmMain::AddBuiltTask(const DialogSnapshot& settings, const TSourceFacts& source,
                            QStringList* problems) {
  const ProbeView view{source.fileName.toStdString(), source.formatName, source.durationUs};
  return AddNewTask(BuildTask(settings, view, source.fileSize, Naming()), source, &settings, problems);
}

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
  added.outcome = RegisterTask(FFVCL->Engine(), task, added.error);
  if (added.outcome != AddOutcome::Added) {
    added.task = std::move(task);
    ReportRefusal(added, problems);
    return false;
  }
  FRunRows.append(lvFiles->rowCount());
  AppendTask(std::move(task), source, settings);
  return true;
}

bool TfrmMain::RegisterRow(int row, QStringList* problems) {
  AddTaskResult added;
  added.outcome = RegisterTask(FFVCL->Engine(), FTasks[row].Task, added.error);
  if (added.outcome == AddOutcome::Added) {
    FRunRows.append(row);
    return true;
  }
  added.task = FTasks[row].Task;
  ReportRefusal(added, problems);
  return false;
}

void TfrmMain::ReportRefusal(const AddTaskResult& refused, QStringList* problems) {
  if (!problems) {
    ShowAddOutcome(refused);
    return;
  }
  // In a batch the refusals are listed together at the end instead of one box each.
  const QString error = fromStd(refused.error);
  LogBlock((refused.outcome == AddOutcome::InputRefused ? QStringLiteral("***File open error: ")
                                                        : QStringLiteral("***Cannot do convert, error: ")) +
           error);
  *problems << ExtractFileName(fromStd(refused.task.input.FileName)) + QStringLiteral(": ") + error;
}

void TfrmMain::AppendTask(NewTask task, const TSourceFacts& source, const DialogSnapshot* settings) {
  const QString inputName = fromStd(task.input.FileName);
  const QString outputName = fromStd(task.output.FileName);
  const int row = lvFiles->rowCount();
  lvFiles->insertRow(row);
  SetCell(row, colSource, ExtractFileName(inputName));
  SetCell(row, colDuration,
          source.durationUs > 0 ? QString::number(source.durationUs / 1000000) : QStringLiteral("N/A"));
  SetCell(row, colSize, QString::number(source.fileSize));
  SetCell(row, colOutput, ExtractFileName(outputName));
  for (int column = colProgress; column <= colOutputSize; ++column) SetCell(row, column, QString());

  slOutputFolders.append(ExtractFilePath(outputName));
  slOutputFiles.append(TOutputFileEntry{outputName, false, inputName});
  TTaskRecord record;
  record.Task = std::move(task);
  record.Source = source;
  if (settings) {
    record.HasSettings = true;
    record.Settings = *settings;
  }
  FTasks.append(record);
  SetTaskState(row, TTaskState::Waiting);
  LogBlock(QStringLiteral("***File has been added to convert list."));
  SetTaskButtons(true);
}

void TfrmMain::btnRemoveClick() {
  if (FRunGoing || Adding()) return;
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty()) return;
  for (auto row = rows.crbegin(); row != rows.crend(); ++row) RemoveTask(*row);
  SetTaskButtons(lvFiles->rowCount() > 0);
  btnStart->setEnabled(std::any_of(FTasks.cbegin(), FTasks.cend(),
                                   [](const TTaskRecord& t) { return t.State != TTaskState::Done; }));
}

void TfrmMain::RemoveTask(int row) {
  // Its engine input goes, and every later row moves one up, in the engine's list too.
  if (const auto at = FRunRows.indexOf(row); at >= 0) {
    FFVCL->RemoveInputFile(static_cast<int>(at));
    FRunRows.removeAt(at);
  }
  for (int& r : FRunRows)
    if (r > row) --r;
  if (row < slOutputFolders.size()) slOutputFolders.removeAt(row);
  if (row < slOutputFiles.size()) slOutputFiles.removeAt(row);
  if (row < FTasks.size()) FTasks.removeAt(row);
  lvFiles->removeRow(row);
}

void TfrmMain::btnClearClick() {
  if (Adding()) return;
  if (FSeam.ShowMessage(this, tr("确信要清空列表吗？"), ApplicationTitle(), MsgIcon::Information,
                        MsgButtons::YesNo) != MsgAnswer::Yes)
    return;
  FFVCL->ClearInputFiles();
  slOutputFolders.clear();
  slOutputFiles.clear();
  FTasks.clear();
  FRunRows.clear();
  lvFiles->setRowCount(0);
  btnAdd->setEnabled(true);
  SetTaskButtons(false);
  ConcurrentFiles = 1;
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
  return rows.isEmpty() ? -1 : rows.constFirst();
}

QList<int> TfrmMain::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : lvFiles->selectionModel()->selectedRows()) rows << index.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

NamingContext TfrmMain::Naming(int exceptRow) const {
  NamingContext naming{RegularFileExists, {}};
  for (int row = 0; row < slOutputFiles.size(); ++row) {
    if (row != exceptRow) naming.takenNames.insert(slOutputFiles[row].FileName.toStdString());
    naming.takenNames.insert(slOutputFiles[row].SourceFile.toStdString());
  }
  return naming;
}

void TfrmMain::SetCell(int row, int column, const QString& text) {
  // Number and state columns widen to show their texts whole; the user may narrow them again.
  if (column != colSource && column != colOutput) {
    const int needed = lvFiles->fontMetrics().horizontalAdvance(text) + 12;
    if (lvFiles->columnWidth(column) < needed) lvFiles->setColumnWidth(column, needed);
  }
  if (QTableWidgetItem* item = lvFiles->item(row, column)) {
    item->setText(text);
    return;
  }
  lvFiles->setItem(row, column, new QTableWidgetItem(text));
}
