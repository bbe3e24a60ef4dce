// Adding, removing and clearing tasks.

#include <QPushButton>
#include <QTableWidget>

#include "app/AppException.h"
#include "app/ConfigFile.h"
#include "app/MainFrm.h"
#include "app/PathText.h"
#include "tasks/AddTask.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"

namespace {

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void TfrmMain::btnAddClick() {
  if (!FFVCL->AVLibLoaded() && !FFVCL->LoadAVLib(WithTrailingSeparator(FExeFolder) + AVLibFolder)) {
    log(FFVCL->LastErrMsg());
    showMessage(tr("解码包未找到，软件可能损坏或相关组件丢失，请重新安装本软件:") + QLatin1Char('\r') +
                FFVCL->LastErrMsg());
    return;
  }
  FFVCL->SetLogLevel(static_cast<TLogLevel>(grpLogLevel->ItemIndex()));

  const std::optional<QString> fileName = FSeam.ChooseOpenFile(this, OpenDialog1);
  if (!fileName) return;

  const auto askTheDialog = [this](const ProbeView&) -> std::optional<DialogSnapshot> {
    if (!frmOption) frmOption = new TfrmOption(this, FSeam, WithTrailingSeparator(FExeFolder));
    frmOption->LoadProbe(&FFVCL->Probe());
    if (frmOption->exec() != 1) return std::nullopt;
    return frmOption->Snapshot();
  };
  showAddOutcome(::AddTask(FFVCL->Engine(), fileName->toStdString(), askTheDialog,
                           NamingContext{RegularFileExists, takenOutputNames()}));
}

void TfrmMain::AddTask(const TInputOptions& input, const TOutputOptions& output) {
  const TAVProbe& probe = FFVCL->Probe();
  AddTaskResult added;
  added.task = NewTask{input, output, probe.GetFileStreamInfo().Duration, probe.GetFileSize()};
  added.outcome = RegisterTask(FFVCL->Engine(), added.task, added.error);
  showAddOutcome(added);
}

void TfrmMain::showAddOutcome(const AddTaskResult& added) {
  const QString error = fromStd(added.error);
  switch (added.outcome) {
    case AddOutcome::NotLoaded:
      logBlock(QStringLiteral("***File load error: ") + error);
      showMessage(tr("文件装入失败:") + QLatin1Char('\r') + error);
      return;
    case AddOutcome::InputRefused:
      logBlock(QStringLiteral("***File open error: ") + error);
      showMessage(tr("文件打开失败:") + QLatin1Char('\r') + error);
      return;
    case AddOutcome::OutputRefused:
      logBlock(QStringLiteral("***Cannot do convert, error: ") + error);
      showMessage(tr("无法输出转换后的文件，错误:") + QLatin1Char('\r') + error);
      return;
    case AddOutcome::Added:
      appendTaskRow(added.task);
      return;
    case AddOutcome::Built:
    case AddOutcome::Cancelled:
      return;
  }
}

void TfrmMain::appendTaskRow(const NewTask& task) {
  const QString inputName = fromStd(task.input.FileName);
  const QString outputName = fromStd(task.output.FileName);
  const int row = lvFiles->rowCount();
  lvFiles->insertRow(row);
  setCell(row, colSource, ExtractFileName(inputName));
  setCell(row, colDuration,
          task.durationUs > 0 ? QString::number(task.durationUs / 1000000) : QStringLiteral("N/A"));
  setCell(row, colSize, QString::number(task.sourceBytes));
  setCell(row, colOutput, ExtractFileName(outputName));
  for (int column = colProgress; column <= colOutputSize; ++column) setCell(row, column, QString());

  slOutputFolders.append(ExtractFilePath(outputName));
  slOutputFiles.append(TOutputFileEntry{outputName, false, inputName});
  logBlock(QStringLiteral("***File has been added to convert list."));
  setTaskButtons(true);
}

void TfrmMain::btnRemoveClick() {
  const int row = selectedRow();
  if (row < 0) return;
  FFVCL->RemoveInputFile(row);
  if (row < slOutputFolders.size()) slOutputFolders.removeAt(row);
  if (row < slOutputFiles.size()) slOutputFiles.removeAt(row);
  lvFiles->removeRow(row);
  setTaskButtons(lvFiles->rowCount() > 0);
}

void TfrmMain::btnClearClick() {
  if (FSeam.ShowMessage(this, tr("确信要清空列表吗？"), ApplicationTitle(), MsgIcon::Information,
                        MsgButtons::YesNo) != MsgAnswer::Yes)
    return;
  FFVCL->ClearInputFiles();
  slOutputFolders.clear();
  slOutputFiles.clear();
  lvFiles->setRowCount(0);
  btnAdd->setEnabled(true);
  setTaskButtons(false);
  ConcurrentFiles = 1;
}

void TfrmMain::setTaskButtons(bool enabled) {
  btnRemove->setEnabled(enabled);
  btnClear->setEnabled(enabled);
  btnStart->setEnabled(enabled);
}

int TfrmMain::selectedRow() const {
  const QModelIndexList rows = lvFiles->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.constFirst().row();
}

std::set<std::string> TfrmMain::takenOutputNames() const {
  std::set<std::string> names;
  for (const TOutputFileEntry& entry : slOutputFiles) {
    names.insert(entry.FileName.toStdString());
    names.insert(entry.SourceFile.toStdString());
  }
  return names;
}

void TfrmMain::setCell(int row, int column, const QString& text) {
  if (QTableWidgetItem* item = lvFiles->item(row, column)) {
    item->setText(text);
    return;
  }
  lvFiles->setItem(row, column, new QTableWidgetItem(text));
}
