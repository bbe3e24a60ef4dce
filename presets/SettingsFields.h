#pragma once
// The settings dialog's settings, each listed once: the key it is saved under and the snapshot
// member that holds it. The saved files (DialogSettings.cpp) and the dialog's controls
// (options/SettingsBinding.cpp) both walk this list, so a setting added here is saved and bound:
// the dialog's build fails while one has no control.
//
// The clip and which watermark kinds the engine could draw belong to one task, not to the
// settings: the kept task list stores them beside these (QueueFile.cpp).
//
// Plain constants; any thread.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "builder/DialogSnapshot.h"

using IntSetting = int DialogSnapshot::*;
using BoolSetting = bool DialogSnapshot::*;
using TextSetting = std::string DialogSnapshot::*;

struct SettingsField {
  std::string_view key;  // part of the files' format: never rename one
  std::variant<IntSetting, BoolSetting, TextSetting> member;
  size_t choices = 0;        // for an index: the length of its list
  bool sessionOnly = false;  // remembered from one run to the next, but no part of a preset
};

inline constexpr SettingsField kSettingsFields[] = {
    {"format", &DialogSnapshot::formatIndex, choices::kFormats.size()},
    {"norm", &DialogSnapshot::normIndex, choices::kNorms.size()},
    {"audioChannels", &DialogSnapshot::audioChannelsIndex, choices::kAudioChannels.size()},
    {"audioSampleRate", &DialogSnapshot::audioSampleRateIndex, choices::kAudioSampleRates.size()},
    {"frameRate", &DialogSnapshot::frameRateIndex, choices::kFrameRates.size()},
    {"aspectRatio", &DialogSnapshot::aspectRatioIndex, choices::kAspectRatios.size()},
    {"audioCodec", &DialogSnapshot::audioCodecIndex, choices::kAudioCodecs.size()},
    {"videoCodec", &DialogSnapshot::videoCodecIndex, choices::kVideoCodecs.size()},
    {"frameSize", &DialogSnapshot::frameSizeIndex, choices::kFrameSizes.size()},
    {"audioVolumeOn", &DialogSnapshot::audioVolumeChecked},
    {"audioVolume", &DialogSnapshot::audioVolumeText},
    {"videoBitRateOn", &DialogSnapshot::videoBitRateChecked},
    {"videoBitRate", &DialogSnapshot::videoBitRateText},
    {"audioBitRateOn", &DialogSnapshot::audioBitRateChecked},
    {"audioBitRate", &DialogSnapshot::audioBitRateText},
    {"cropOn", &DialogSnapshot::cropChecked},
    {"cropTop", &DialogSnapshot::cropTopText},
    {"cropBottom", &DialogSnapshot::cropBottomText},
    {"cropLeft", &DialogSnapshot::cropLeftText},
    {"cropRight", &DialogSnapshot::cropRightText},
    {"padOn", &DialogSnapshot::padChecked},
    {"padTop", &DialogSnapshot::padTopText},
    {"padBottom", &DialogSnapshot::padBottomText},
    {"padLeft", &DialogSnapshot::padLeftText},
    {"padRight", &DialogSnapshot::padRightText},
    {"copyTimestamps", &DialogSnapshot::copyTimestampChecked},
    {"copyCompatible", &DialogSnapshot::copyCompatibleChecked},
    {"overwrite", &DialogSnapshot::overwriteChecked},
    {"vertFlip", &DialogSnapshot::vertFlipChecked},
    {"horiFlip", &DialogSnapshot::horiFlipChecked},
    {"negate", &DialogSnapshot::negateChecked},
    {"scaleOn", &DialogSnapshot::scaleChecked},
    {"scale", &DialogSnapshot::scaleText},
    {"rotateOn", &DialogSnapshot::rotateChecked},
    {"rotate", &DialogSnapshot::rotateText},
    {"watermarkImageOn", &DialogSnapshot::hookImgChecked},
    {"watermarkImage", &DialogSnapshot::hookImagePath},
    {"watermarkTextOn", &DialogSnapshot::hookTxtChecked},
    {"watermarkText", &DialogSnapshot::hookText},
    {"watermarkLeft", &DialogSnapshot::hookLeftText},
    {"watermarkTop", &DialogSnapshot::hookTopText},
    {"watermarkSize", &DialogSnapshot::hookSizeText},
    {"watermarkColor", &DialogSnapshot::hookTextColor},
    {"watermarkTimesOn", &DialogSnapshot::ptssChecked},
    {"watermarkTimes", &DialogSnapshot::ptssText},
    {"outputFolder", &DialogSnapshot::outPath, 0, true},
};

// The member of type Value saved under `key`. In a constant expression, an unknown key or a
// member of another type fails the build.
template <class Value>
constexpr Value DialogSnapshot::*SettingMember(std::string_view key) {
  for (const SettingsField& field : kSettingsFields)
    if (field.key == key) return std::get<Value DialogSnapshot::*>(field.member);
  throw std::invalid_argument("no setting is saved under this key");
}
