#pragma once
// The settings dialog: one source file's output settings, its preview and clip points, the
// watermark and effects boxes. The main window creates it once and reuses it, so every setting
// carries over from one file to the next; only LoadProbe resets the preview and the clip.
//
// Ownership: the probe is lent by the conversion component (never freed here); every widget is
// owned by the dialog. Threading: GUI thread only; each track-bar move seeks and decodes one frame
// synchronously. exec() returns 1 for OK and 2 for Cancel, Esc or the close box.

#include <QDialog>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builder/DialogSnapshot.h"
#include "engine/api/Probe.h"
#include "seam/DialogSeam.h"

class QCheckBox;
class QComboBox;
class QLayout;
class QSettings;
class PresetStore;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TImage;
class TRadioGroup;
class TTrackBar;

class TfrmOption : public QDialog {
  Q_OBJECT

 public:
  // isCdrom tells whether a path lies on an optical disc; the default asks the system (QStorageInfo).
  TfrmOption(QWidget* owner, IDialogSeam& seam, std::function<bool(const QString& path)> isCdrom = {});
  ~TfrmOption() override;

  void LoadProbe(TAVProbe* probe);
  DialogSnapshot Snapshot() const;
  // After LoadProbe: marks the task's clip again when it was marked on the same track-bar scale,
  // and adds the task's subtitle files to the source's tracks again.
  void RestoreClip(const DialogSnapshot& settings);
  // Offers "use the same settings for the other N files" when n > 0; hides the box otherwise.
  void SetRestCount(int n);
  bool SameForRest() const;

  // Puts every setting of `settings` but the clip into the controls (the inverse of Snapshot): a
  // task's own settings, a preset, the remembered ones. The clip goes back with RestoreClip, since
  // LoadProbe resets it.
  void ApplySettings(const DialogSnapshot& settings);
  // The settings that carry over from file to file, remembered between sessions.
  void SaveSettings(QSettings& settings) const;
  void RestoreSettings(QSettings& settings);
  // The presets' folder; the program's data folder unless set.
  void UsePresetFolder(const QString& folder);

  // The preset row and "恢复默认".
  QLabel* lblPreset = nullptr;
  QComboBox* cboPreset = nullptr;
  QPushButton* btnSavePreset = nullptr;
  QPushButton* btnDeletePreset = nullptr;
  QPushButton* btnDefaults = nullptr;
  void cboPresetSelect(int index);
  void btnSavePresetClick();
  void btnDeletePresetClick();
  void btnDefaultsClick();

  // Controls, named as the design names them.
  TRadioGroup* grpFormats = nullptr;
  TRadioGroup* grpNorm = nullptr;
  TRadioGroup* grpAudioChannels = nullptr;
  TRadioGroup* grpAudioSampleRate = nullptr;
  TRadioGroup* grpFrameRate = nullptr;
  TRadioGroup* grpAspectRatio = nullptr;
  TRadioGroup* grpAudioCodec = nullptr;
  TRadioGroup* grpVideoCodec = nullptr;
  QGroupBox* grpFrameSize = nullptr;
  QComboBox* cboFrameSize = nullptr;

  QGroupBox* grpAudioVolume = nullptr;
  QCheckBox* chkAudioVolume = nullptr;
  QLineEdit* edtAudioVolume = nullptr;
  QGroupBox* grpBitRate = nullptr;
  QCheckBox* chkVideoBitRate = nullptr;
  QLineEdit* edtVideoBitRate = nullptr;
  QCheckBox* chkAudioBitRate = nullptr;
  QLineEdit* edtAudioBitRate = nullptr;
  QGroupBox* grpPadCrop = nullptr;
  QLabel* lblTop = nullptr;
  QLabel* lblBottom = nullptr;
  QLabel* lblLeft = nullptr;
  QLabel* lblRight = nullptr;
  QCheckBox* chkCrop = nullptr;
  QLineEdit* edtCropTop = nullptr;
  QLineEdit* edtCropBottom = nullptr;
  QLineEdit* edtCropLeft = nullptr;
  QLineEdit* edtCropRight = nullptr;
  QCheckBox* chkPad = nullptr;
  QLineEdit* edtPadTop = nullptr;
  QLineEdit* edtPadBottom = nullptr;
  QLineEdit* edtPadLeft = nullptr;
  QLineEdit* edtPadRight = nullptr;

  QCheckBox* chkCopyTimestamp = nullptr;
  QCheckBox* chkCopyCompatible = nullptr;
  QCheckBox* chkOverwrite = nullptr;
  QLabel* lblOutPath = nullptr;
  QLineEdit* edtOutPath = nullptr;
  QPushButton* btnOutPath = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  QCheckBox* chkSameForRest = nullptr;  // shown only while several files are being added
  // Under the formats: whether an HDR source stays HDR in the chosen format or is tone-mapped to
  // SDR; hidden for SDR sources and formats without a picture.
  QLabel* lblHdr = nullptr;

  // Clip box and the hidden source information.
  QGroupBox* grpCutClip = nullptr;
  TImage* imgPreview = nullptr;
  TTrackBar* trcPreview = nullptr;
  QLabel* lblPTS = nullptr;
  QPushButton* btnStartTime = nullptr;
  QLineEdit* edtStartTime = nullptr;
  QPushButton* btnEndTime = nullptr;
  QLineEdit* edtEndTime = nullptr;
  QCheckBox* chkCutClip = nullptr;
  QGroupBox* grpAVFileInfo = nullptr;
  QPlainTextEdit* mmoAVFileInfo = nullptr;

  // Watermark box.
  QGroupBox* grpVideoHook = nullptr;
  QRadioButton* rdoExternalHook = nullptr;
  QFrame* pnlHook = nullptr;
  QCheckBox* chkDelphiHookImg = nullptr;
  QPushButton* Button1 = nullptr;
  QLineEdit* syimg = nullptr;
  QCheckBox* chkDelphiHookTxt = nullptr;
  QLineEdit* edtDelphiHookTxt = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QLineEdit* zuo = nullptr;
  QLineEdit* you = nullptr;
  QLineEdit* sysize = nullptr;
  QRadioButton* rdoStandardHook = nullptr;
  QRadioButton* rdoPTSs = nullptr;
  QLineEdit* edtPTSs = nullptr;
  QPushButton* btnPTSs = nullptr;
  QCheckBox* chkImlib2Img = nullptr;
  QCheckBox* chkImgDancing = nullptr;
  QCheckBox* chkImlib2Txt = nullptr;
  QCheckBox* chkTxtScrolling = nullptr;
  QCheckBox* chkWaterMark = nullptr;
  QCheckBox* chkWaterMarkMode = nullptr;
  QLineEdit* edtImlib2Txt = nullptr;
  QRadioButton* rdoBeforeHook = nullptr;

  // Tracks box: the source's sound and subtitle tracks, each with a tick, the subtitle files added
  // to them, and what is burned into the picture. The choices are held as the settings speak them
  // (builder/TrackChoices.h) and change only when the user changes a tick or the burn choice, so a
  // preset's "jpn" stays "jpn" until then.
  QGroupBox* grpTracks = nullptr;
  QTreeWidget* lvTracks = nullptr;
  QLabel* lblSubtitleBurn = nullptr;
  QComboBox* cboSubtitleBurn = nullptr;
  QPushButton* btnSubtitleFile = nullptr;
  TRadioGroup* grpDeinterlace = nullptr;
  void lvTracksItemChanged(QTreeWidgetItem* item);
  void cboSubtitleBurnSelect(int index);
  void btnSubtitleFileClick();
  // The source's tracks as the probe lists them, the added subtitle files after its own.
  std::vector<TTrackInfo> AudioTrackList() const;
  std::vector<TTrackInfo> SubtitleTrackList() const;

  // Video effects box.
  QGroupBox* grpVideoFilter = nullptr;
  QCheckBox* chkVertFlip = nullptr;
  QCheckBox* chkHoriFlip = nullptr;
  QCheckBox* chkNegate = nullptr;
  QCheckBox* chkScale = nullptr;
  QLineEdit* edtScale = nullptr;
  QCheckBox* chkRotate = nullptr;
  QLineEdit* edtRotate = nullptr;
  QCheckBox* chkSetPTS = nullptr;
  QLineEdit* edtSetPTS = nullptr;
  QPushButton* btnPreviewEffect = nullptr;

  // Event handlers.
  void FormCreate();
  void FormShow();
  void FormHide();
  void FormDestroy();
  bool FormCloseQuery();  // false refuses the closing
  void chkAudioVolumeClick();
  void chkVideoBitRateClick();
  void chkAudioBitRateClick();
  void chkCropClick();
  void chkPadClick();
  void chkRotateClick();
  void chkScaleClick();
  void chkSetPTSClick();
  void btnOutPathClick();
  void trcPreviewChange();
  void btnStartTimeClick();
  void btnEndTimeClick();
  void imgPreviewClick();
  void PreviewImageClick(QObject* sender);
  void DoUpdateHook();
  void Button1Click();
  void SpeedButton1Click();
  void btnPTSsClick();
  void btnPreviewEffectClick();

  void UpdateHookControls();
  // The watermark text's colour, as blue-green-red hex digits; anything else gives white.
  void SetHookTextColor(const QString& bgrHex);
  // The text watermark colour as blue-green-red hex digits; "FFFFFF" after FormCreate.
  QString HookTextColor() const { return FHookTextColor; }
  void UpdatePreview();
  void SetupPreviewRange();
  void UpdateHdrLabel();

  int64_t TimeStep() const { return FTimeStep; }
  const QImage& FrameBitmap() const { return FFrameBitmap; }

  void done(int result) override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void CreateControls();
  // One per box or row of the dialog, called by CreateControls in the order of the columns.
  QGroupBox* CreateClipBox();
  void CreateOutputChoices(QVBoxLayout* left);
  void CreateSourceInfoBox();
  QGroupBox* CreateHookBox();
  QGroupBox* CreateEffectsBox();
  QGroupBox* CreateTracksBox();
  void ShowTracks();  // the list, its ticks and the burn choice, from the probe and the choices
  void CreateDialogButtons(QVBoxLayout* middle);
  void CreateStreamBoxes(QVBoxLayout* right);
  QGroupBox* CreateVolumeBox();
  QGroupBox* CreateFrameSizeBox();
  QGroupBox* CreateBitRateBox();
  QGroupBox* CreatePadCropBox();
  QLayout* CreatePresetRow();
  void ConnectPresetHandlers();
  PresetStore& Presets();
  void FillPresetList(const QString& current);
  void UpdatePresetButtons();
  void SetAccessibility();
  void ConnectHandlers();
  void UpdateCutClipEnabled();
  int64_t CurrentTimeUs() const;  // the source time of the frame the preview shows
  void ShowActualSize(const QImage& picture, const QString& title);
  bool WatermarkTimesAccepted();  // false after telling the user what is wrong
  QString SourceFileName() const;

  IDialogSeam& FSeam;
  QString FHookTextColor;
  std::function<bool(const QString&)> FIsCdrom;

  TAVProbe* FProbe = nullptr;
  bool FUpdating = false;
  bool FPlaced = false;  // centred on the screen at the first showing only
  QImage FFrameBitmap;
  int64_t FTimeStep = 1;
  int FStreamIndex = -1;
  std::unique_ptr<PresetStore> FPresets;
  std::string FAudioTracks = "all";
  std::string FSubtitleTracks = "all";
  std::string FSubtitleBurn = "keep";
  std::string FSubtitleFiles;
  bool FShowingTracks = false;  // while ShowTracks fills the controls: no choice changes
};
