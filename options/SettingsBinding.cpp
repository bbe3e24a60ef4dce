// The dialog's settings and the controls that hold them, listed once: Snapshot reads every
// binding out of its control and ApplySettings writes it back, so the two cannot drift apart.
// What is not a plain control value (the clip in source time, the watermark kinds' enabled states,
// the text colour) is read and written beside the table.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <variant>

#include "builder/ClipRange.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "options/TrackBar.h"

namespace {

template <class Control, class Value>
struct Bound {
  Control* TfrmOption::*control;
  Value DialogSnapshot::*member;
};

using Binding = std::variant<Bound<TRadioGroup, int>, Bound<QComboBox, int>, Bound<QCheckBox, bool>,
                             Bound<QLineEdit, std::string>>;

const Binding kBindings[] = {
    Bound<TRadioGroup, int>{&TfrmOption::grpFormats, &DialogSnapshot::formatIndex},
    Bound<TRadioGroup, int>{&TfrmOption::grpNorm, &DialogSnapshot::normIndex},
    Bound<TRadioGroup, int>{&TfrmOption::grpAudioChannels, &DialogSnapshot::audioChannelsIndex},
    Bound<TRadioGroup, int>{&TfrmOption::grpAudioSampleRate, &DialogSnapshot::audioSampleRateIndex},
    Bound<TRadioGroup, int>{&TfrmOption::grpFrameRate, &DialogSnapshot::frameRateIndex},
    Bound<TRadioGroup, int>{&TfrmOption::grpAspectRatio, &DialogSnapshot::aspectRatioIndex},
    Bound<TRadioGroup, int>{&TfrmOption::grpAudioCodec, &DialogSnapshot::audioCodecIndex},
    Bound<TRadioGroup, int>{&TfrmOption::grpVideoCodec, &DialogSnapshot::videoCodecIndex},
    Bound<QComboBox, int>{&TfrmOption::cboFrameSize, &DialogSnapshot::frameSizeIndex},
    Bound<QCheckBox, bool>{&TfrmOption::chkAudioVolume, &DialogSnapshot::audioVolumeChecked},
    Bound<QLineEdit, std::string>{&TfrmOption::edtAudioVolume, &DialogSnapshot::audioVolumeText},
    Bound<QCheckBox, bool>{&TfrmOption::chkVideoBitRate, &DialogSnapshot::videoBitRateChecked},
    Bound<QLineEdit, std::string>{&TfrmOption::edtVideoBitRate, &DialogSnapshot::videoBitRateText},
    Bound<QCheckBox, bool>{&TfrmOption::chkAudioBitRate, &DialogSnapshot::audioBitRateChecked},
    Bound<QLineEdit, std::string>{&TfrmOption::edtAudioBitRate, &DialogSnapshot::audioBitRateText},
    Bound<QCheckBox, bool>{&TfrmOption::chkCrop, &DialogSnapshot::cropChecked},
    Bound<QLineEdit, std::string>{&TfrmOption::edtCropTop, &DialogSnapshot::cropTopText},
    Bound<QLineEdit, std::string>{&TfrmOption::edtCropBottom, &DialogSnapshot::cropBottomText},
    Bound<QLineEdit, std::string>{&TfrmOption::edtCropLeft, &DialogSnapshot::cropLeftText},
    Bound<QLineEdit, std::string>{&TfrmOption::edtCropRight, &DialogSnapshot::cropRightText},
    Bound<QCheckBox, bool>{&TfrmOption::chkPad, &DialogSnapshot::padChecked},
    Bound<QLineEdit, std::string>{&TfrmOption::edtPadTop, &DialogSnapshot::padTopText},
    Bound<QLineEdit, std::string>{&TfrmOption::edtPadBottom, &DialogSnapshot::padBottomText},
    Bound<QLineEdit, std::string>{&TfrmOption::edtPadLeft, &DialogSnapshot::padLeftText},
    Bound<QLineEdit, std::string>{&TfrmOption::edtPadRight, &DialogSnapshot::padRightText},
    Bound<QCheckBox, bool>{&TfrmOption::chkCopyTimestamp, &DialogSnapshot::copyTimestampChecked},
    Bound<QCheckBox, bool>{&TfrmOption::chkCopyCompatible, &DialogSnapshot::copyCompatibleChecked},
    Bound<QCheckBox, bool>{&TfrmOption::chkOverwrite, &DialogSnapshot::overwriteChecked},
    Bound<QLineEdit, std::string>{&TfrmOption::edtOutPath, &DialogSnapshot::outPath},
    Bound<QCheckBox, bool>{&TfrmOption::chkVertFlip, &DialogSnapshot::vertFlipChecked},
    Bound<QCheckBox, bool>{&TfrmOption::chkHoriFlip, &DialogSnapshot::horiFlipChecked},
    Bound<QCheckBox, bool>{&TfrmOption::chkNegate, &DialogSnapshot::negateChecked},
    Bound<QCheckBox, bool>{&TfrmOption::chkScale, &DialogSnapshot::scaleChecked},
    Bound<QLineEdit, std::string>{&TfrmOption::edtScale, &DialogSnapshot::scaleText},
    Bound<QCheckBox, bool>{&TfrmOption::chkRotate, &DialogSnapshot::rotateChecked},
    Bound<QLineEdit, std::string>{&TfrmOption::edtRotate, &DialogSnapshot::rotateText},
    Bound<QCheckBox, bool>{&TfrmOption::chkDelphiHookImg, &DialogSnapshot::hookImgChecked},
    Bound<QLineEdit, std::string>{&TfrmOption::syimg, &DialogSnapshot::hookImagePath},
    Bound<QCheckBox, bool>{&TfrmOption::chkDelphiHookTxt, &DialogSnapshot::hookTxtChecked},
    Bound<QLineEdit, std::string>{&TfrmOption::edtDelphiHookTxt, &DialogSnapshot::hookText},
    Bound<QLineEdit, std::string>{&TfrmOption::zuo, &DialogSnapshot::hookLeftText},
    Bound<QLineEdit, std::string>{&TfrmOption::you, &DialogSnapshot::hookTopText},
    Bound<QLineEdit, std::string>{&TfrmOption::sysize, &DialogSnapshot::hookSizeText},
    Bound<QLineEdit, std::string>{&TfrmOption::edtPTSs, &DialogSnapshot::ptssText},
};

int Read(const TRadioGroup& c) { return c.ItemIndex(); }
int Read(const QComboBox& c) { return c.currentIndex(); }
bool Read(const QCheckBox& c) { return c.isChecked(); }
std::string Read(const QLineEdit& c) { return c.text().toStdString(); }

void Write(TRadioGroup& c, int v) { c.SetItemIndex(v); }
void Write(QComboBox& c, int v) { c.setCurrentIndex(v); }
void Write(QCheckBox& c, bool v) { c.setChecked(v); }
void Write(QLineEdit& c, const std::string& v) { c.setText(QString::fromStdString(v)); }

}  // namespace

DialogSnapshot TfrmOption::Snapshot() const {
  DialogSnapshot s;
  for (const Binding& binding : kBindings)
    std::visit([&](const auto& b) { s.*b.member = Read(*(this->*b.control)); }, binding);

  // The dialog is hidden when the builder asks, so judge Enabled up to the dialog itself.
  s.cutClipEnabled = chkCutClip->isEnabledTo(this);
  s.cutClipChecked = chkCutClip->isChecked();
  // The builder and the command line speak milliseconds; the track bar's units stop here.
  s.clipStartMs = UnitsToMs(trcPreview->SelStart(), FTimeStep);
  s.clipEndMs = UnitsToMs(trcPreview->SelEnd(), FTimeStep);

  s.externalHookChecked = rdoExternalHook->isChecked();
  s.hookImgEnabled = chkDelphiHookImg->isEnabledTo(this);
  s.hookTxtEnabled = chkDelphiHookTxt->isEnabledTo(this);
  s.hookTextColor = FHookTextColor.toStdString();
  s.ptssEnabled = rdoPTSs->isEnabledTo(this);
  s.ptssChecked = rdoPTSs->isChecked();
  s.beforeHookChecked = rdoBeforeHook->isChecked();
  return s;
}

void TfrmOption::ApplySettings(const DialogSnapshot& s) {
  for (const Binding& binding : kBindings)
    std::visit([&](const auto& b) { Write(*(this->*b.control), s.*b.member); }, binding);

  SetHookTextColor(QString::fromStdString(s.hookTextColor));
  (s.ptssChecked ? rdoPTSs : rdoStandardHook)->setChecked(true);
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
