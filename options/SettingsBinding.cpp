// Each of the dialog's settings (SettingsFields.h) bound to the control that holds it: Snapshot
// reads every binding out of its control and ApplySettings writes it back, so the two cannot drift
// apart, and a setting that is saved has a control. What is not a plain control value (the clip in
// source time, the watermark kinds' enabled states, the text colour, the watermark times' pair of
// radio buttons) is read and written beside the table.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <variant>

#include "builder/ClipRange.h"
#include "options/OptionFrm.h"
#include "options/RadioGroup.h"
#include "options/TrackBar.h"
#include "presets/SettingsFields.h"

namespace {

int Read(const TRadioGroup& c) { return c.ItemIndex(); }
int Read(const QComboBox& c) { return c.currentIndex(); }
bool Read(const QCheckBox& c) { return c.isChecked(); }
std::string Read(const QLineEdit& c) { return c.text().toStdString(); }

void Write(TRadioGroup& c, int v) { c.SetItemIndex(v); }
void Write(QComboBox& c, int v) { c.setCurrentIndex(v); }
void Write(QCheckBox& c, bool v) { c.setChecked(v); }
void Write(QLineEdit& c, const std::string& v) { c.setText(QString::fromStdString(v)); }

// A control and the setting it holds, named by its key; the member is the one the key is saved
// from, of the control's kind of value (else the build fails).
template <class Control>
struct Bound {
  using Value = decltype(Read(std::declval<const Control&>()));
  constexpr Bound(Control* TfrmOption::*c, std::string_view k)
      : control(c), key(k), member(SettingMember<Value>(k)) {}

  Control* TfrmOption::*control;
  std::string_view key;
  Value DialogSnapshot::*member;
};

using Binding = std::variant<Bound<TRadioGroup>, Bound<QComboBox>, Bound<QCheckBox>, Bound<QLineEdit>>;

constexpr Binding kBindings[] = {
    Bound{&TfrmOption::grpFormats, "format"},
    Bound{&TfrmOption::grpNorm, "norm"},
    Bound{&TfrmOption::grpAudioChannels, "audioChannels"},
    Bound{&TfrmOption::grpAudioSampleRate, "audioSampleRate"},
    Bound{&TfrmOption::grpFrameRate, "frameRate"},
    Bound{&TfrmOption::grpAspectRatio, "aspectRatio"},
    Bound{&TfrmOption::grpAudioCodec, "audioCodec"},
    Bound{&TfrmOption::grpVideoCodec, "videoCodec"},
    Bound{&TfrmOption::cboFrameSize, "frameSize"},
    Bound{&TfrmOption::chkAudioVolume, "audioVolumeOn"},
    Bound{&TfrmOption::edtAudioVolume, "audioVolume"},
    Bound{&TfrmOption::chkVideoBitRate, "videoBitRateOn"},
    Bound{&TfrmOption::edtVideoBitRate, "videoBitRate"},
    Bound{&TfrmOption::chkAudioBitRate, "audioBitRateOn"},
    Bound{&TfrmOption::edtAudioBitRate, "audioBitRate"},
    Bound{&TfrmOption::chkCrop, "cropOn"},
    Bound{&TfrmOption::edtCropTop, "cropTop"},
    Bound{&TfrmOption::edtCropBottom, "cropBottom"},
    Bound{&TfrmOption::edtCropLeft, "cropLeft"},
    Bound{&TfrmOption::edtCropRight, "cropRight"},
    Bound{&TfrmOption::chkPad, "padOn"},
    Bound{&TfrmOption::edtPadTop, "padTop"},
    Bound{&TfrmOption::edtPadBottom, "padBottom"},
    Bound{&TfrmOption::edtPadLeft, "padLeft"},
    Bound{&TfrmOption::edtPadRight, "padRight"},
    Bound{&TfrmOption::chkCopyTimestamp, "copyTimestamps"},
    Bound{&TfrmOption::chkCopyCompatible, "copyCompatible"},
    Bound{&TfrmOption::chkOverwrite, "overwrite"},
    Bound{&TfrmOption::edtOutPath, "outputFolder"},
    Bound{&TfrmOption::chkVertFlip, "vertFlip"},
    Bound{&TfrmOption::chkHoriFlip, "horiFlip"},
    Bound{&TfrmOption::chkNegate, "negate"},
    Bound{&TfrmOption::chkScale, "scaleOn"},
    Bound{&TfrmOption::edtScale, "scale"},
    Bound{&TfrmOption::chkRotate, "rotateOn"},
    Bound{&TfrmOption::edtRotate, "rotate"},
    Bound{&TfrmOption::chkDelphiHookImg, "watermarkImageOn"},
    Bound{&TfrmOption::syimg, "watermarkImage"},
    Bound{&TfrmOption::chkDelphiHookTxt, "watermarkTextOn"},
    Bound{&TfrmOption::edtDelphiHookTxt, "watermarkText"},
    Bound{&TfrmOption::zuo, "watermarkLeft"},
    Bound{&TfrmOption::you, "watermarkTop"},
    Bound{&TfrmOption::sysize, "watermarkSize"},
    Bound{&TfrmOption::edtPTSs, "watermarkTimes"},
    Bound{&TfrmOption::grpDeinterlace, "deinterlace"},
};

// Settings whose controls are no plain value, read and written in Snapshot and ApplySettings.
constexpr std::string_view kBoundBeside[] = {"watermarkColor", "watermarkTimesOn", "audioTracks",
                                             "subtitleTracks", "subtitles",        "subtitleFiles"};

constexpr bool EverySettingHasOneControl() {
  if (std::size(kBindings) + std::size(kBoundBeside) != std::size(kSettingsFields)) return false;
  for (const SettingsField& field : kSettingsFields) {
    auto controls = std::count(std::begin(kBoundBeside), std::end(kBoundBeside), field.key);
    for (const Binding& binding : kBindings)
      controls += std::visit([&](const auto& b) { return b.key == field.key; }, binding);
    if (controls != 1) return false;
  }
  return true;
}
static_assert(EverySettingHasOneControl(),
              "each saved setting needs exactly one control: a row of kBindings or kBoundBeside");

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

  s.audioTracksText = FAudioTracks;
  s.subtitleTracksText = FSubtitleTracks;
  s.subtitleBurnText = FSubtitleBurn;
  s.subtitleFiles = FSubtitleFiles;
  return s;
}

void TfrmOption::ApplySettings(const DialogSnapshot& s) {
  for (const Binding& binding : kBindings)
    std::visit([&](const auto& b) { Write(*(this->*b.control), s.*b.member); }, binding);

  SetHookTextColor(QString::fromStdString(s.hookTextColor));
  (s.ptssChecked ? rdoPTSs : rdoStandardHook)->setChecked(true);
  // Hidden, the box is looked at afresh when it shows.
  if (isVisible()) UpdateHookControls();

  FAudioTracks = s.audioTracksText;
  FSubtitleTracks = s.subtitleTracksText;
  FSubtitleBurn = s.subtitleBurnText;
  FSubtitleFiles = s.subtitleFiles;
  ShowTracks();

  // A box checked already does not signal again, so every edit's Enabled state is set here.
  chkAudioVolumeClick();
  chkVideoBitRateClick();
  chkAudioBitRateClick();
  chkCropClick();
  chkPadClick();
  chkScaleClick();
  chkRotateClick();
}
