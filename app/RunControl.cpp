// Starting, pausing, resuming and stopping the run; the live preview.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "app/AppException.h"
#include "app/MainFrm.h"
#include "options/RadioGroup.h"
#include "tasks/ConcurrentFiles.h"

void TfrmMain::btnStartClick() {
  FFVCL->SetLogLevel(static_cast<TLogLevel>(grpLogLevel->ItemIndex()));
  FFVCL->SetThreadPriority(static_cast<TThreadPriority>(grpPriority->ItemIndex()));
  btnAdd->setEnabled(false);
  btnRemove->setEnabled(false);
  btnClear->setEnabled(false);
  btnStart->setEnabled(false);
  btnStop->setEnabled(chkThreadMode->isChecked());
  btnPause->setEnabled(chkThreadMode->isChecked());
  btnResume->setEnabled(false);

  ConcurrentFiles = ::ConcurrentFiles(tongshi->text().toStdString(), lvFiles->rowCount());
  if (ConcurrentFiles > 1) {
    chkPreview->setChecked(false);
    FFVCL->SetPreview(false);
  }
  FFVCL->StartConvert(ConcurrentFiles);
}

void TfrmMain::btnPauseClick() {
  btnPause->setEnabled(false);
  btnResume->setEnabled(true);
  FFVCL->PauseConverting();
}

void TfrmMain::btnResumeClick() {
  btnPause->setEnabled(true);
  btnResume->setEnabled(false);
  FFVCL->ResumeConverting();
}

void TfrmMain::btnStopClick() {
  if (FSeam.ShowMessage(this, tr("确信要停止转换吗？"), ApplicationTitle(), MsgIcon::Information,
                        MsgButtons::YesNo) != MsgAnswer::Yes)
    return;
  btnStop->setEnabled(false);
  FFVCL->BreakConverting();
}

void TfrmMain::chkPreviewClick() {
  if (ConcurrentFiles > 1) {
    // Unchecking runs this handler again, which then finds the box unchecked.
    if (chkPreview->isChecked()) chkPreview->setChecked(false);
    return;
  }
  if (ConcurrentFiles == 1) FFVCL->SetPreview(chkPreview->isChecked());
}
