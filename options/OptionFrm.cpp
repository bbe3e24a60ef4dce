#include "options/OptionFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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

QString HookFolder;
QString HookTextColor = QStringLiteral("FFFFFF");

namespace {

const QString& SameAsInput() {
  static const QString text =
      QString::fromUtf8(choices::kSameAsInput.data(), static_cast<qsizetype>(choices::kSameAsInput.size()));
  return text;
}

std::string Utf8(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

TfrmOption::TfrmOption(QWidget* owner, IDialogSeam& seam, QString exeFolder,
                       std::function<bool(const QString& path)> isCdrom)
    : QDialog(owner), FSeam(seam), FExeFolder(std::move(exeFolder)), FIsCdrom(std::move(isCdrom)) {
  if (!FIsCdrom) FIsCdrom = IsCdromPath;
  setObjectName(QStringLiteral("frmOption"));
  setModal(true);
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
  connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });

  connect(trcPreview, &TTrackBar::valueChanged, this, &TfrmOption::trcPreviewChange);
  connect(btnStartTime, &QPushButton::clicked, this, &TfrmOption::btnStartTimeClick);
  connect(btnEndTime, &QPushButton::clicked, this, &TfrmOption::btnEndTimeClick);
  connect(imgPreview, &TImage::clicked, this, &TfrmOption::imgPreviewClick);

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
  HookTextColor = QStringLiteral("FFFFFF");
}

void TfrmOption::FormShow() {
  UpdateHookControls();
  if (QRadioButton* selected = grpFormats->Button(grpFormats->ItemIndex());
      selected && selected->isEnabled() && selected->isVisible())
    selected->setFocus(Qt::OtherFocusReason);
}

void TfrmOption::FormDestroy() { FFrameBitmap = QImage(); }

void TfrmOption::showEvent(QShowEvent* event) {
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
  const QString destination = edtOutPath->text() == SameAsInput() ? SourceFileName() : edtOutPath->text();
  if (!destination.isEmpty() && FIsCdrom(destination)) {
    FSeam.ShowMessage(this, tr("Input folder is located in CD-ROM, please select output folder."),
                      QApplication::applicationDisplayName(), MsgIcon::Information, MsgButtons::Ok);
    btnOutPath->setFocus(Qt::OtherFocusReason);
    return false;
  }
  return WatermarkTimesAccepted();
}

void TfrmOption::done(int result) {
  // Only OK is validated; Cancel, Esc and the close box always close.
  if (result == 1 && !FormCloseQuery()) return;
  QDialog::done(result);
}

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
  QString folder = edtOutPath->text() == SameAsInput() ? FolderOf(SourceFileName()) : edtOutPath->text();
  if (!SelectFolder(FSeam, this, tr("选择输出文件夹"), QString(), folder)) return;
  if (FIsCdrom(folder)) {
    FSeam.ShowMessage(this, tr("输出文件夹不能指定为光驱 CD-ROM."), QApplication::applicationDisplayName(),
                      MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  edtOutPath->setText(folder);
}

DialogSnapshot TfrmOption::Snapshot() const {
  DialogSnapshot s;
  s.formatIndex = grpFormats->ItemIndex();
  s.normIndex = grpNorm->ItemIndex();
  s.audioChannelsIndex = grpAudioChannels->ItemIndex();
  s.audioSampleRateIndex = grpAudioSampleRate->ItemIndex();
  s.frameRateIndex = grpFrameRate->ItemIndex();
  s.aspectRatioIndex = grpAspectRatio->ItemIndex();
  s.audioCodecIndex = grpAudioCodec->ItemIndex();
  s.videoCodecIndex = grpVideoCodec->ItemIndex();
  s.frameSizeIndex = cboFrameSize->currentIndex();

  s.audioVolumeChecked = chkAudioVolume->isChecked();
  s.audioVolumeText = Utf8(edtAudioVolume);
  s.videoBitRateChecked = chkVideoBitRate->isChecked();
  s.videoBitRateText = Utf8(edtVideoBitRate);
  s.audioBitRateChecked = chkAudioBitRate->isChecked();
  s.audioBitRateText = Utf8(edtAudioBitRate);
  s.cropChecked = chkCrop->isChecked();
  s.cropTopText = Utf8(edtCropTop);
  s.cropBottomText = Utf8(edtCropBottom);
  s.cropLeftText = Utf8(edtCropLeft);
  s.cropRightText = Utf8(edtCropRight);
  s.padChecked = chkPad->isChecked();
  s.padTopText = Utf8(edtPadTop);
  s.padBottomText = Utf8(edtPadBottom);
  s.padLeftText = Utf8(edtPadLeft);
  s.padRightText = Utf8(edtPadRight);

  s.copyTimestampChecked = chkCopyTimestamp->isChecked();
  s.copyCompatibleChecked = chkCopyCompatible->isChecked();
  s.overwriteChecked = chkOverwrite->isChecked();
  s.outPath = Utf8(edtOutPath);

  s.vertFlipChecked = chkVertFlip->isChecked();
  s.horiFlipChecked = chkHoriFlip->isChecked();
  s.negateChecked = chkNegate->isChecked();
  s.scaleChecked = chkScale->isChecked();
  s.scaleText = Utf8(edtScale);
  s.rotateChecked = chkRotate->isChecked();
  s.rotateText = Utf8(edtRotate);

  // The dialog is hidden when the builder asks, so judge Enabled up to the dialog itself.
  s.cutClipEnabled = chkCutClip->isEnabledTo(this);
  s.cutClipChecked = chkCutClip->isChecked();
  // The builder and the command line speak milliseconds; the track bar's units stop here.
  s.clipStartMs = UnitsToMs(trcPreview->SelStart(), FTimeStep);
  s.clipEndMs = UnitsToMs(trcPreview->SelEnd(), FTimeStep);

  s.externalHookChecked = rdoExternalHook->isChecked();
  s.hookImgEnabled = chkDelphiHookImg->isEnabledTo(this);
  s.hookImgChecked = chkDelphiHookImg->isChecked();
  s.hookImagePath = Utf8(syimg);
  s.hookTxtEnabled = chkDelphiHookTxt->isEnabledTo(this);
  s.hookTxtChecked = chkDelphiHookTxt->isChecked();
  s.hookText = Utf8(edtDelphiHookTxt);
  s.hookLeftText = Utf8(zuo);
  s.hookTopText = Utf8(you);
  s.hookSizeText = Utf8(sysize);
  s.hookTextColor = HookTextColor.toStdString();
  s.ptssEnabled = rdoPTSs->isEnabledTo(this);
  s.ptssChecked = rdoPTSs->isChecked();
  s.ptssText = Utf8(edtPTSs);
  s.beforeHookChecked = rdoBeforeHook->isChecked();
  return s;
}
