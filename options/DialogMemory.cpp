// The dialog's settings put back from a snapshot, and remembered from one session to the next.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>

#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "presets/DialogSettings.h"
#include "presets/FlatJson.h"

namespace {

// Bump when a remembered setting changes its meaning: an older file then gives the defaults.
constexpr int kSettingsVersion = 1;

void SetText(QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); }

}  // namespace

void TfrmOption::ApplySettings(const DialogSnapshot& s) {
  grpFormats->SetItemIndex(s.formatIndex);
  grpNorm->SetItemIndex(s.normIndex);
  grpAudioChannels->SetItemIndex(s.audioChannelsIndex);
  grpAudioSampleRate->SetItemIndex(s.audioSampleRateIndex);
  grpFrameRate->SetItemIndex(s.frameRateIndex);
  grpAspectRatio->SetItemIndex(s.aspectRatioIndex);
  grpAudioCodec->SetItemIndex(s.audioCodecIndex);
  grpVideoCodec->SetItemIndex(s.videoCodecIndex);
  cboFrameSize->setCurrentIndex(s.frameSizeIndex);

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

  chkDelphiHookImg->setChecked(s.hookImgChecked);
  SetText(syimg, s.hookImagePath);
  chkDelphiHookTxt->setChecked(s.hookTxtChecked);
  SetText(edtDelphiHookTxt, s.hookText);
  SetText(zuo, s.hookLeftText);
  SetText(you, s.hookTopText);
  SetText(sysize, s.hookSizeText);
  SetHookTextColor(QString::fromStdString(s.hookTextColor));
  (s.ptssChecked ? rdoPTSs : rdoStandardHook)->setChecked(true);
  SetText(edtPTSs, s.ptssText);
  // Hidden, the box is looked at afresh when it shows.
  if (isVisible()) UpdateHookControls();

  // A box checked already does not signal again, so every edit's Enabled state is set here.
  chkAudioVolumeClick();
  chkVideoBitRateClick();
  chkAudioBitRateClick();
  chkCropClick();
  chkPadClick();
  chkScaleClick();
  chkRotateClick();
}

void TfrmOption::SaveSettings(QSettings& settings) const {
  settings.beginGroup(QStringLiteral("dialog"));
  settings.setValue(QStringLiteral("version"), kSettingsVersion);
  settings.setValue(
      QStringLiteral("settings"),
      QString::fromStdString(WriteFlatJson(SettingsToFlat(Snapshot(), SettingsScope::Session))));
  settings.endGroup();
}

void TfrmOption::RestoreSettings(QSettings& settings) {
  settings.beginGroup(QStringLiteral("dialog"));
  const int version = settings.value(QStringLiteral("version")).toInt();
  const std::string text = settings.value(QStringLiteral("settings")).toString().toStdString();
  settings.endGroup();
  if (version != kSettingsVersion) return;
  const std::optional<FlatObject> flat = ReadFlatJson(text);
  if (!flat) return;
  DialogSnapshot restored = SettingsFromFlat(*flat, SettingsScope::Session, DialogSnapshot{});
  // A remembered output folder that has gone sends the outputs beside their sources again.
  const QString folder = QString::fromStdString(restored.outPath);
  if (restored.outPath != choices::kSameAsInput &&
      (!folder.endsWith(QLatin1Char('/')) || !QDir(folder).exists()))
    restored.outPath = std::string(choices::kSameAsInput);
  ApplySettings(restored);
}
