// Putting a task's settings back into the dialog, and the "same settings for the rest" box of a
// batch of files.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "options/TrackBar.h"

namespace {

void SetText(QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); }

}  // namespace

void TfrmOption::ApplySnapshot(const DialogSnapshot& s) {
  grpFormats->SetItemIndex(s.formatIndex);
  grpNorm->SetItemIndex(s.normIndex);
  grpAudioChannels->SetItemIndex(s.audioChannelsIndex);
  grpAudioSampleRate->SetItemIndex(s.audioSampleRateIndex);
  grpFrameRate->SetItemIndex(s.frameRateIndex);
  grpAspectRatio->SetItemIndex(s.aspectRatioIndex);
  grpAudioCodec->SetItemIndex(s.audioCodecIndex);
  grpVideoCodec->SetItemIndex(s.videoCodecIndex);
  cboFrameSize->setCurrentIndex(s.frameSizeIndex);

  // Checking a box runs its unlock handler, so each edit's enabling follows.
  chkAudioVolume->setChecked(s.audioVolumeChecked);
  SetText(edtAudioVolume, s.audioVolumeText);
  chkVideoBitRate->setChecked(s.videoBitRateChecked);
  SetText(edtVideoBitRate, s.videoBitRateText);
  chkAudioBitRate->setChecked(s.audioBitRateChecked);
  SetText(edtAudioBitRate, s.audioBitRateText);
  chkCrop->setChecked(s.cropChecked);
  SetText(edtCropTop, s.cropTopText);
  SetText(edtCropBottom, s.cropBottomText);
  SetText(edtCropLeft, s.cropLeftText);
  SetText(edtCropRight, s.cropRightText);
  chkPad->setChecked(s.padChecked);
  SetText(edtPadTop, s.padTopText);
  SetText(edtPadBottom, s.padBottomText);
  SetText(edtPadLeft, s.padLeftText);
  SetText(edtPadRight, s.padRightText);

  chkCopyTimestamp->setChecked(s.copyTimestampChecked);
  chkCopyCompatible->setChecked(s.copyCompatibleChecked);
  chkOverwrite->setChecked(s.overwriteChecked);
  SetText(edtOutPath, s.outPath);

  chkVertFlip->setChecked(s.vertFlipChecked);
  chkHoriFlip->setChecked(s.horiFlipChecked);
  chkNegate->setChecked(s.negateChecked);
  chkScale->setChecked(s.scaleChecked);
  SetText(edtScale, s.scaleText);
  chkRotate->setChecked(s.rotateChecked);
  SetText(edtRotate, s.rotateText);
}

void TfrmOption::RestoreClip(const DialogSnapshot& s) {
  // The points are kept in source time; on this source's scale they fall on these positions.
  if (FTimeStep <= 0 || s.clipEndMs <= s.clipStartMs) return;
  const auto position = [this](int32_t ms) { return static_cast<int>(int64_t{ms} * 1000 / FTimeStep); };
  if (position(s.clipEndMs) > trcPreview->Max()) return;
  trcPreview->SetPosition(position(s.clipStartMs));
  btnStartTimeClick();
  trcPreview->SetPosition(position(s.clipEndMs));
  btnEndTimeClick();
  chkCutClip->setChecked(s.cutClipChecked);
}

void TfrmOption::SetRestCount(int n) {
  chkSameForRest->setChecked(false);
  chkSameForRest->setVisible(n > 0);
  if (n > 0) chkSameForRest->setText(tr("对其余 %1 个文件使用相同设置").arg(n));
}

bool TfrmOption::SameForRest() const {
  return chkSameForRest->isVisibleTo(this) && chkSameForRest->isChecked();
}
