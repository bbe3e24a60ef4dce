// Names for the dialog's controls that a screen reader (or a test driver) can tell apart, and a
// keyboard focus order that follows the three columns top to bottom. Without a name of its own an
// edit inside a group box is named after the box, so the eight crop and pad edits would share one.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include "options/Image.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "options/TrackBar.h"

namespace {

// Captions carry padding blanks (and an ideographic space) for the layout, not for the ear.
QString Spoken(QString caption) { return caption.remove(QChar(0x3000)).remove(QLatin1Char(':')).trimmed(); }

QString Joined(const QString& a, const QString& b) { return Spoken(a) + QLatin1Char(' ') + Spoken(b); }

}  // namespace

void TfrmOption::SetAccessibility() {
  imgPreview->setAccessibleName(tr("预览"));
  trcPreview->setAccessibleName(Spoken(tr("时间: ")));
  edtStartTime->setAccessibleName(Spoken(btnStartTime->text()));
  edtEndTime->setAccessibleName(Spoken(btnEndTime->text()));
  lblOutPath->setBuddy(edtOutPath);
  edtOutPath->setAccessibleName(Spoken(lblOutPath->text()));
  btnOutPath->setAccessibleName(tr("选择输出文件夹"));

  syimg->setAccessibleName(Spoken(chkDelphiHookImg->text()));
  edtDelphiHookTxt->setAccessibleName(Spoken(chkDelphiHookTxt->text()));
  edtPTSs->setAccessibleName(Spoken(rdoPTSs->text()));
  zuo->setAccessibleName(Spoken(tr("水印位置左边距 ")));
  you->setAccessibleName(Spoken(tr("顶端 ")));
  sysize->setAccessibleName(Spoken(tr("大小")));
  btnPTSs->setAccessibleName(tr("帮助"));

  lvTracks->setAccessibleName(Spoken(grpTracks->title()));
  cboSubtitleBurn->setAccessibleName(Spoken(lblSubtitleBurn->text()));

  edtScale->setAccessibleName(Spoken(chkScale->text()));
  edtRotate->setAccessibleName(Spoken(chkRotate->text()));
  edtSetPTS->setAccessibleName(Spoken(chkSetPTS->text()));

  edtAudioVolume->setAccessibleName(Spoken(chkAudioVolume->text()));
  cboFrameSize->setAccessibleName(Spoken(grpFrameSize->title()));
  edtVideoBitRate->setAccessibleName(Spoken(chkVideoBitRate->text()));
  edtAudioBitRate->setAccessibleName(Spoken(chkAudioBitRate->text()));
  const QLabel* edges[] = {lblTop, lblBottom, lblLeft, lblRight};
  QLineEdit* cropEdits[] = {edtCropTop, edtCropBottom, edtCropLeft, edtCropRight};
  QLineEdit* padEdits[] = {edtPadTop, edtPadBottom, edtPadLeft, edtPadRight};
  for (int i = 0; i < 4; ++i) {
    cropEdits[i]->setAccessibleName(Joined(chkCrop->text(), edges[i]->text()));
    padEdits[i]->setAccessibleName(Joined(chkPad->text(), edges[i]->text()));
  }

  // The crop and pad rows are built column by column; the focus goes row by row.
  QWidget* const order[] = {chkCrop, edtCropTop, edtCropBottom, edtCropLeft, edtCropRight,
                            chkPad,  edtPadTop,  edtPadBottom,  edtPadLeft,  edtPadRight};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  // The stream-copy box was added below the time stamps after the others were made.
  setTabOrder(chkCopyTimestamp, chkCopyCompatible);
  setTabOrder(chkCopyCompatible, chkOverwrite);
}
