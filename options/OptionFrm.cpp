/*
 * Builds the dialog, wires its controls and guards closing. Construction runs in a fixed order:
 * controls first, then accessibility, handlers, the preset list and FormCreate's starting texts.
 * showEvent centres the dialog once, then refreshes the watermark controls and focus. done()
 * validates only OK, through FormCloseQuery, which refuses an optical-disc or unwritable output
 * folder and then bad watermark times. The output field holds a folder or the same-as-input text.
 */
#include "options/OptionFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

#include "builder/Choices.h"
#include "builder/ClipRange.h"
#include "options/FolderChooser.h"
#include "options/Image.h"
#include "options/RadioGroup.h"
#include "options/TrackBar.h"
#include "presets/PresetStore.h"

namespace {

const QString& SameAsInput() {
  // A function-local static builds the QString once, on first use; the output field is compared
  // against it to tell same-as-input from a real folder.
  static const QString text =
      QString::fromUtf8(choices::kSameAsInput.data(), static_cast<qsizetype>(choices::kSameAsInput.size()));
  return text;
}

}  // namespace

TfrmOption::TfrmOption(QWidget* owner, IDialogSeam& seam, std::function<bool(const QString& path)> isCdrom)
    : QDialog(owner), FSeam(seam), FIsCdrom(std::move(isCdrom)) {
  // An empty function falls back to IsCdromPath, so callers may pass nothing.
  if (!FIsCdrom) FIsCdrom = IsCdromPath;
  setObjectName(QStringLiteral("frmOption"));
  setModal(true);
  // Must run first: every later step dereferences the control pointers, which stay null until
  // CreateControls fills them.
  CreateControls();
  SetAccessibility();
  ConnectHandlers();
  ConnectPresetHandlers();
  FillPresetList(QString());
  FormCreate();
}

TfrmOption::~TfrmOption() { FormDestroy(); }

void TfrmOption::ConnectHandlers() {
  connect(chkAudioVolume, &QCheckBox::toggled, this, &TfrmOption::chkAudioVolumeClick);
  connect(chkVideoBitRate, &QCheckBox::toggled, this, &TfrmOption::chkVideoBitRateClick);
  connect(chkAudioBitRate, &QCheckBox::toggled, this, &TfrmOption::chkAudioBitRateClick);
  connect(chkCrop, &QCheckBox::toggled, this, &TfrmOption::chkCropClick);
  connect(chkPad, &QCheckBox::toggled, this, &TfrmOption::chkPadClick);
  connect(chkRotate, &QCheckBox::toggled, this, &TfrmOption::chkRotateClick);
  connect(chkScale, &QCheckBox::toggled, this, &TfrmOption::chkScaleClick);
  connect(chkSetPTS, &QCheckBox::toggled, this, &TfrmOption::chkSetPTSClick);
  connect(btnOutPath, &QPushButton::clicked, this, &TfrmOption::btnOutPathClick);
  connect(grpFormats, &TRadioGroup::itemIndexChanged, this, &TfrmOption::UpdateHdrLabel);
  connect(chkCopyCompatible, &QCheckBox::toggled, this, &TfrmOption::UpdateHdrLabel);
  // Both buttons go through done(), so OK gets FormCloseQuery's checks and Cancel closes at once;
  // 1 and 2 are what exec() returns.
  connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });

  connect(trcPreview, &TTrackBar::valueChanged, this, &TfrmOption::trcPreviewChange);
  connect(btnStartTime, &QPushButton::clicked, this, &TfrmOption::btnStartTimeClick);
  connect(btnEndTime, &QPushButton::clicked, this, &TfrmOption::btnEndTimeClick);
  connect(imgPreview, &TImage::clicked, this, &TfrmOption::imgPreviewClick);

  // Every watermark choice reruns UpdateHookControls, because each control's enabling depends on
  // the state of the ones before it.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           rdoExternalHook, chkDelphiHookImg, chkDelphiHookTxt, rdoStandardHook, rdoPTSs, chkImlib2Img,
           chkImgDancing, chkImlib2Txt, chkTxtScrolling, chkWaterMark, chkWaterMarkMode, rdoBeforeHook})
    connect(b, &QAbstractButton::clicked, this, &TfrmOption::DoUpdateHook);
  connect(Button1, &QPushButton::clicked, this, &TfrmOption::Button1Click);
  connect(SpeedButton1, &QToolButton::clicked, this, &TfrmOption::SpeedButton1Click);
  connect(btnPTSs, &QPushButton::clicked, this, &TfrmOption::btnPTSsClick);
  connect(btnPreviewEffect, &QPushButton::clicked, this, &TfrmOption::btnPreviewEffectClick);
}

void TfrmOption::FormCreate() {
  imgPreview->setToolTip(tr("点击查看当前图像实际尺寸"));
  edtImlib2Txt->setText(QStringLiteral("Brelvane"));
  edtDelphiHookTxt->setText(QStringLiteral("Brelvane"));
  edtOutPath->setText(SameAsInput());
  FFrameBitmap = QImage();
  FHookTextColor = QStringLiteral("FFFFFF");
}

void TfrmOption::FormShow() {
  UpdateHookControls();
  if (QRadioButton* selected = grpFormats->Button(grpFormats->ItemIndex());
      selected && selected->isEnabled() && selected->isVisible())
    selected->setFocus(Qt::OtherFocusReason);
}

void TfrmOption::FormDestroy() { FFrameBitmap = QImage(); }

void TfrmOption::showEvent(QShowEvent* event) {
  // Centred at the first showing only. With a 1920x1040 available area and a 1000x700 frame, the
  // corner lands at (460, 170) plus the area's offset.
  if (!FPlaced) {
    FPlaced = true;
    if (const QScreen* screen = this->screen()) {
      const QRect area = screen->availableGeometry();
      move(area.left() + (area.width() - frameGeometry().width()) / 2,
           area.top() + (area.height() - frameGeometry().height()) / 2);
    }
  }
  QDialog::showEvent(event);
  FormShow();
}

void TfrmOption::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  FormHide();
}

QString TfrmOption::SourceFileName() const {
  return FProbe ? QString::fromStdString(FProbe->GetFileName()) : QString();
}

bool TfrmOption::FormCloseQuery() {
  // For same-as-input, the disc test is given the source file itself, and the write test is given
  // its folder.
  const bool sameAsInput = edtOutPath->text() == SameAsInput();
  const QString destination = sameAsInput ? SourceFileName() : edtOutPath->text();
  if (!destination.isEmpty() && FIsCdrom(destination)) {
    FSeam.ShowMessage(this, tr("Input folder is located in CD-ROM, please select output folder."),
                      QApplication::applicationDisplayName(), MsgIcon::Information, MsgButtons::Ok);
    btnOutPath->setFocus(Qt::OtherFocusReason);
    return false;
  }
  // Found here, the user can choose another folder with every setting still in place; found at
  // the engine, the file would not be added and its settings would be gone. A source that is not a
  // file on disk has no folder to judge.
  const QString folder = sameAsInput ? FolderOf(destination) : destination;
  // With same-as-input, the write test runs only when the source is a regular file; a chosen
  // folder is always tested.
  if ((!sameAsInput || QFileInfo(destination).isFile()) && !IsWritableFolder(folder)) {
    FSeam.ShowMessage(this, tr("输出文件夹无法写入，请选择其他输出文件夹:") + QLatin1Char('\r') + folder,
                      QApplication::applicationDisplayName(), MsgIcon::Information, MsgButtons::Ok);
    btnOutPath->setFocus(Qt::OtherFocusReason);
    return false;
  }
  // Reached only once both folder checks pass.
  return WatermarkTimesAccepted();
}

void TfrmOption::done(int result) {
  // Only OK is validated; Cancel, Esc and the close box always close.
  if (result == 1 && !FormCloseQuery()) return;
  QDialog::done(result);
}

// Esc and the close box arrive here and take the unvalidated Cancel path.
void TfrmOption::reject() { done(2); }

void TfrmOption::chkAudioVolumeClick() { edtAudioVolume->setEnabled(chkAudioVolume->isChecked()); }
void TfrmOption::chkVideoBitRateClick() { edtVideoBitRate->setEnabled(chkVideoBitRate->isChecked()); }
void TfrmOption::chkAudioBitRateClick() { edtAudioBitRate->setEnabled(chkAudioBitRate->isChecked()); }

void TfrmOption::chkCropClick() {
  for (QLineEdit* e : {edtCropLeft, edtCropRight, edtCropTop, edtCropBottom})
    e->setEnabled(chkCrop->isChecked());
}

void TfrmOption::chkPadClick() {
  for (QLineEdit* e : {edtPadLeft, edtPadRight, edtPadTop, edtPadBottom}) e->setEnabled(chkPad->isChecked());
}

void TfrmOption::chkRotateClick() { edtRotate->setEnabled(chkRotate->isChecked()); }
void TfrmOption::chkScaleClick() { edtScale->setEnabled(chkScale->isChecked()); }
void TfrmOption::chkSetPTSClick() { edtSetPTS->setEnabled(chkSetPTS->isChecked()); }

void TfrmOption::btnOutPathClick() {
  // With no source loaded, FolderOf gives an empty string, which SelectFolder treats as nothing
  // preselected.
  QString folder = edtOutPath->text() == SameAsInput() ? FolderOf(SourceFileName()) : edtOutPath->text();
  if (!SelectFolder(FSeam, this, tr("选择输出文件夹"), QString(), folder)) return;
  // A refused disc folder leaves the field unchanged; only an accepted folder, with its trailing
  // separator, is written.
  if (FIsCdrom(folder)) {
    FSeam.ShowMessage(this, tr("输出文件夹不能指定为光驱 CD-ROM."), QApplication::applicationDisplayName(),
                      MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  edtOutPath->setText(folder);
}
