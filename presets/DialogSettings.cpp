#include "presets/DialogSettings.h"

#include <variant>

namespace {

template <class Member>
struct ValueOf;
template <class T>
struct ValueOf<T DialogSnapshot::*> {
  using type = T;
};

using IntMember = int DialogSnapshot::*;
using BoolMember = bool DialogSnapshot::*;
using TextMember = std::string DialogSnapshot::*;

struct Field {
  const char* key;
  std::variant<IntMember, BoolMember, TextMember> member;
  size_t choices = 0;  // for an index: the length of its list
  bool sessionOnly = false;
};

// Keys are part of the files' format: never rename one.
const Field kFields[] = {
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

bool InScope(const Field& field, SettingsScope scope) {
  return scope == SettingsScope::Session || !field.sessionOnly;
}

}  // namespace

FlatObject SettingsToFlat(const DialogSnapshot& settings, SettingsScope scope) {
  FlatObject flat;
  for (const Field& field : kFields) {
    if (!InScope(field, scope)) continue;
    std::visit(
        [&](auto member) {
          using Value = typename ValueOf<decltype(member)>::type;
          if constexpr (std::is_same_v<Value, int>)
            flat[field.key] = static_cast<int64_t>(settings.*member);
          else
            flat[field.key] = settings.*member;
        },
        field.member);
  }
  return flat;
}

DialogSnapshot SettingsFromFlat(const FlatObject& flat, SettingsScope scope, DialogSnapshot base) {
  for (const Field& field : kFields) {
    if (!InScope(field, scope)) continue;
    const auto found = flat.find(field.key);
    if (found == flat.end()) continue;
    const FlatValue& value = found->second;
    std::visit(
        [&](auto member) {
          using Value = typename ValueOf<decltype(member)>::type;
          if constexpr (std::is_same_v<Value, int>) {
            const int64_t* n = std::get_if<int64_t>(&value);
            if (n && *n >= 0 && static_cast<size_t>(*n) < field.choices) base.*member = static_cast<int>(*n);
          } else if (const Value* v = std::get_if<Value>(&value)) {
            base.*member = *v;
          }
        },
        field.member);
  }
  return base;
}

DialogSnapshot WithPresetDefaults(DialogSnapshot base) {
  return SettingsFromFlat(SettingsToFlat(DialogSnapshot{}, SettingsScope::Preset), SettingsScope::Preset,
                          std::move(base));
}
