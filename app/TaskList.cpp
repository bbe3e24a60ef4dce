// Adding, removing and clearing tasks.

#include <QPushButton>
#include <QTableWidget>

#include "app/AppException.h"
#include "app/ConfigFile.h"
#include "app/MainFrm.h"
#include "app/PathText.h"
#include "builder/OptionBuilder.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"

namespace {

// The probe lets go of the file whatever the dialog returned, also when building the records throws.
class ProbeCloser {
 public:
  explicit ProbeCloser(TAVProbe& probe) : probe_(probe) {}
  ~ProbeCloser() { probe_.Close(); }
  ProbeCloser(const ProbeCloser&) = delete;
  ProbeCloser& operator=(const ProbeCloser&) = delete;

 private:
  TAVProbe& probe_;
};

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

  TAVProbe& probe = FFVCL->Probe();
  if (!probe.LoadFile(fileName->toStdString(), std::string())) {
    const QString error = fromStd(probe.LastError());
    logBlock(QStringLiteral("***File load error: ") + error);
    showMessage(tr("文件装入失败:") + QLatin1Char('\r') + error);
    return;
  }
  ProbeCloser closer(probe);

  if (!frmOption) frmOption = new TfrmOption(this, FSeam, WithTrailingSeparator(FExeFolder));
  frmOption->LoadProbe(&probe);
  if (frmOption->exec() != 1) return;

  TInputOptions input;
  TOutputOptions output;
  InitInputOptions(input);
  InitOutputOptions(output);
  const DialogSnapshot settings = frmOption->Snapshot();
  const ProbeView source{probe.GetFileName(), probe.GetFormatName(), probe.GetFileStreamInfo().Duration};
  BuildOutputOptions(settings, source, NamingContext{RegularFileExists, takenOutputNames()}, output);
  BuildInputOptions(settings, source, input);
  AddTask(input, output);
}

void TfrmMain::AddTask(const TInputOptions& input, const TOutputOptions& output) {
  const QString inputName = fromStd(input.FileName);
  const QString outputName = fromStd(output.FileName);

  const int index = FFVCL->AddInputFile(inputName, input);
  if (index < 0) {
    logBlock(QStringLiteral("***File open error: ") + FFVCL->LastErrMsg());
    showMessage(tr("文件打开失败:") + QLatin1Char('\r') + FFVCL->LastErrMsg());
    return;
  }
  if (!FFVCL->SetOutputFile(index, outputName, output)) {
    const QString error = FFVCL->LastErrMsg();
    FFVCL->RemoveInputFile(index);
    logBlock(QStringLiteral("***Cannot do convert, error: ") + error);
    showMessage(tr("无法输出转换后的文件，错误:") + QLatin1Char('\r') + error);
    return;
  }

  const TAVProbe& probe = FFVCL->Probe();
  const int row = lvFiles->rowCount();
  lvFiles->insertRow(row);
  setCell(row, colSource, ExtractFileName(inputName));
  const int64_t durationUs = probe.GetFileStreamInfo().Duration;
  setCell(row, colDuration, durationUs > 0 ? QString::number(durationUs / 1000000) : QStringLiteral("N/A"));
  setCell(row, colSize, QString::number(probe.GetFileSize()));
  setCell(row, colOutput, ExtractFileName(outputName));
  for (int column = colProgress; column <= colOutputSize; ++column) setCell(row, column, QString());

  slOutputFolders.append(ExtractFilePath(outputName));
  slOutputFiles.append(TOutputFileEntry{outputName, false});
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
  for (const TOutputFileEntry& entry : slOutputFiles) names.insert(entry.FileName.toStdString());
  return names;
}

void TfrmMain::setCell(int row, int column, const QString& text) {
  if (QTableWidgetItem* item = lvFiles->item(row, column)) {
    item->setText(text);
    return;
  }
  lvFiles->setItem(row, column, new QTableWidgetItem(text));
}
