#pragma once
// Every state of the settings dialog that the option builder reads, as a plain value. The dialog
// fills it when it closes (TfrmOption::Snapshot); the command-line front end fills it from flags.
// Defaults are the dialog's state when it is first created.

#include <cstdint>
#include <string>

#include "builder/Choices.h"
#include "builder/SettingRows.h"

#define BRELVANE_DECLARE_SETTING(Type, member, value, key, choices, flag, saved) Type member = value;

struct DialogSnapshot {
  // The saved settings (SettingRows.h): radio groups and the frame-size list as the chosen item's
  // index, check boxes, and edit texts kept as typed.
  BRELVANE_DIALOG_SETTINGS(BRELVANE_DECLARE_SETTING)

  // Clip: chkCutClip and the marked in and out points in milliseconds of the source.
  bool cutClipEnabled = false;
  bool cutClipChecked = false;
  int32_t clipStartMs = 0;
  int32_t clipEndMs = 0;

  // Watermark box. A kind counts when its check box is both enabled (the engine can draw it) and
  // checked; HookTextColor as blue-green-red hex digits.
  bool externalHookChecked = true;  // rdoExternalHook
  bool hookImgEnabled = false;      // chkDelphiHookImg
  bool hookTxtEnabled = false;      // chkDelphiHookTxt
  bool ptssEnabled = false;         // rdoPTSs: only in the spans of edtPTSs

  // Hidden watermark control that the before-hook switch depends on; never checked by the user.
  bool beforeHookChecked = false;

  bool operator==(const DialogSnapshot&) const = default;
};

#undef BRELVANE_DECLARE_SETTING
