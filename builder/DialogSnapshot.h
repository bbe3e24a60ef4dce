#pragma once
// Every state of the settings dialog that the option builder reads, as a plain value. The dialog
// fills it when it closes (TfrmOption::Snapshot); the command-line front end fills it from flags.
// Defaults are the dialog's state when it is first created.

#include <cstdint>
#include <string>

#include "builder/Choices.h"

struct DialogSnapshot {
  // Radio groups and the frame-size list: the chosen item's index.
  int formatIndex = choices::kDefaultFormat;
  int normIndex = 0;
  int audioChannelsIndex = 0;
  int audioSampleRateIndex = 0;
  int frameRateIndex = 0;
  int aspectRatioIndex = 0;
  int audioCodecIndex = 0;
  int videoCodecIndex = 0;
  int frameSizeIndex = 0;

  // Check boxes with the edits they unlock; edit texts are kept as typed.
  bool audioVolumeChecked = false;
  std::string audioVolumeText = "256";
  bool videoBitRateChecked = false;
  std::string videoBitRateText = "200";
  bool audioBitRateChecked = false;
  std::string audioBitRateText = "64";
  bool cropChecked = false;
  std::string cropTopText = "0", cropBottomText = "0", cropLeftText = "0", cropRightText = "0";
  bool padChecked = false;
  std::string padTopText = "0", padBottomText = "0", padLeftText = "0", padRightText = "0";

  bool copyTimestampChecked = false;
  bool copyCompatibleChecked = false;
  bool overwriteChecked = true;
  std::string outPath = std::string(choices::kSameAsInput);  // or a folder ending in a delimiter

  // Video effects.
  bool vertFlipChecked = false;
  bool horiFlipChecked = false;
  bool negateChecked = false;
  bool scaleChecked = false;
  std::string scaleText = "320:240";
  bool rotateChecked = false;
  std::string rotateText = "45";

  // Clip: chkCutClip and the marked in and out points in milliseconds of the source.
  bool cutClipEnabled = false;
  bool cutClipChecked = false;
  int32_t clipStartMs = 0;
  int32_t clipEndMs = 0;

  // Watermark box. A kind counts when its check box is both enabled (the engine can draw it) and
  // checked; texts as typed, HookTextColor as blue-green-red hex digits.
  bool externalHookChecked = true;  // rdoExternalHook
  bool hookImgEnabled = false;      // chkDelphiHookImg
  bool hookImgChecked = false;
  std::string hookImagePath;    // syimg
  bool hookTxtEnabled = false;  // chkDelphiHookTxt
  bool hookTxtChecked = false;
  std::string hookText = "Brelvane";  // edtDelphiHookTxt
  std::string hookLeftText = "10";    // zuo
  std::string hookTopText = "20";     // you
  std::string hookSizeText = "16";    // sysize
  std::string hookTextColor = "FFFFFF";
  bool ptssEnabled = false;  // rdoPTSs: only in the spans of edtPTSs
  bool ptssChecked = false;
  std::string ptssText = "0-5000,10000-15000";

  // Hidden watermark control that the before-hook switch depends on; never checked by the user.
  bool beforeHookChecked = false;

  bool operator==(const DialogSnapshot&) const = default;
};
