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
  const AddTaskResult added = ::AddTask(FFVCL->Engine(), fileName.toStdString(), askTheDialog,
                                        NamingContext{RegularFileExists, TakenOutputNames()});
  if (added.outcome != AddOutcome::Added || !settings) {
    ShowAddOutcome(added);
    return;
  }
  TSourceFacts source;
  source.fileName = fileName;
  source.readable = true;
  source.formatName = formatName;
  source.durationUs = added.task.durationUs;
  source.fileSize = added.task.sourceBytes;
  FRunRows.append(lvFiles->rowCount());
  AppendTask(added.task.input, added.task.output, source, &*settings);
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
  const TOutputOptions output =
      BuildOutputOptions(settings, view, NamingContext{RegularFileExists, TakenOutputNames()});
  const TInputOptions input = BuildInputOptions(settings, view);
  return AddTask(input, output, source, &settings, problems);
}

bool TfrmMain::AddTask(const TInputOptions& input, const TOutputOptions& output) {
  return AddTask(input, output, SourceFactsOf(FFVCL->Probe()), nullptr);
}

bool TfrmMain::RegisterWithEngine(const TInputOptions& input, const TOutputOptions& output,
                                  QStringList* problems) {
  AddTaskResult added;
  added.task.input = input;
  added.task.output = output;
  added.outcome = RegisterTask(FFVCL->Engine(), added.task, added.error);
  if (added.outcome == AddOutcome::Added) return true;
  if (!problems) {
    ShowAddOutcome(added);
    return false;
  }
  // In a batch the refusals are listed together at the end instead of one box each.
  const QString error = fromStd(added.error);
  LogBlock((added.outcome == AddOutcome::InputRefused ? QStringLiteral("***File open error: ")
                                                      : QStringLiteral("***Cannot do convert, error: ")) +
           error);
  *problems << ExtractFileName(fromStd(input.FileName)) + QStringLiteral(": ") + error;
  return false;
}

bool TfrmMain::AddTask(const TInputOptions& input, const TOutputOptions& output, const TSourceFacts& source,
                       const DialogSnapshot* settings, QStringList* problems) {
  if (!RegisterWithEngine(input, output, problems)) return false;
  FRunRows.append(lvFiles->rowCount());
  AppendTask(input, output, source, settings);
  return true;
}

void TfrmMain::AppendTask(const TInputOptions& input, const TOutputOptions& output,
                          const TSourceFacts& source, const DialogSnapshot* settings) {
  const QString inputName = fromStd(input.FileName);
  const QString outputName = fromStd(output.FileName);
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
  TTaskRecord task;
  task.Input = input;
  task.Output = output;
  task.Source = source;
  if (settings) {
    task.HasSettings = true;
    task.Settings = *settings;
  }
  FTasks.append(task);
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

std::set<std::string> TfrmMain::TakenOutputNames() const {
  std::set<std::string> names;
  for (const TOutputFileEntry& entry : slOutputFiles) {
    names.insert(entry.FileName.toStdString());
    names.insert(entry.SourceFile.toStdString());
  }
  return names;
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
