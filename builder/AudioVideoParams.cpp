/*
 * Turns the dialog snapshot's choice indexes, tick boxes and typed texts into output record
 * fields. Every list choice goes through ChosenItem, whose empty result leaves the field at its
 * default. Typed numbers go through Int32OrDefault. Codec items are lowercased and looked up in
 * local tables that give the engine's codec name and, where the table has one, a tag.
 */
#include "builder/AudioVideoParams.h"

#include <limits>
#include <string_view>

#include "builder/Choices.h"
#include "builder/TypedNumber.h"

namespace {

// The chosen item's text, or nothing for the first item or an index outside the list.
template <size_t N>
std::string_view ChosenItem(const std::array<std::string_view, N>& items, int index) {
  // Index 0 and any index outside the list give the same empty view. For example,
  // kAudioSampleRates index 3 gives "22050", while index 0 or index 5 gives nothing.
  if (index <= 0 || static_cast<size_t>(index) >= N) return {};
  return items[static_cast<size_t>(index)];
}
template <size_t N>
std::string_view ChosenItem(const std::array<choices::Choice, N>& items, int index) {
  if (index <= 0 || static_cast<size_t>(index) >= N) return {};
  return items[static_cast<size_t>(index)].text;
}

// Kbit/s as typed, in bit/s. A number whose product does not fit counts as too large, like any
// other number that does not fit, and gives the default.
int32_t KbpsToBps(std::string_view text, int32_t defaultKbps) {
  // The product is taken in 64 bits so the range check below sees the true value. For example,
  // "3000000" gives 3,000,000,000, which is above 2,147,483,647, so a default of 200 yields
  // 200000.
  const int64_t bps = static_cast<int64_t>(Int32OrDefault(text, defaultKbps)) * 1000;
  if (bps > std::numeric_limits<int32_t>::max() || bps < std::numeric_limits<int32_t>::min())
    return defaultKbps * 1000;
  return static_cast<int32_t>(bps);
}

int32_t EvenOrZero(std::string_view text) { return MakeEven(Int32OrDefault(text, 0)); }

struct VideoCodecChoice {
  std::string_view item;
  std::string_view codec;
  std::string_view tag;
};
// Matched against the lowercased dialog item. The tag is written only when it is non-empty, so
// "xvid" and "x264" leave VideoTag as it was.
constexpr VideoCodecChoice kVideoCodecChoices[] = {
    {"divx", "mpeg4", "DIVX"}, {"xvid", "libxvid", ""}, {"x264", "libx264", ""}};

struct AudioCodecChoice {
  std::string_view item;
  std::string_view codec;
};
constexpr AudioCodecChoice kAudioCodecChoices[] = {
    {"aac", "libfaac"}, {"ac3", "ac3"}, {"flac", "flac"}, {"mp3", "libmp3lame"}};

std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

void ApplyAudioVideoChoices(const DialogSnapshot& dialog, TOutputOptions& out) {
  // For these two items the item index equals the channel count (1 mono, 2 stereo). Index 0,
  // automatic, leaves the field alone.
  if (dialog.audioChannelsIndex == 1 || dialog.audioChannelsIndex == 2)
    out.AudioChannels = dialog.audioChannelsIndex;
  if (const auto rate = ChosenItem(choices::kAudioSampleRates, dialog.audioSampleRateIndex); !rate.empty())
    out.AudioSampleRate = Int32OrDefault(rate, 0);
  // A ticked box with text that does not parse gives -1.
  if (dialog.audioVolumeChecked) out.AudioVolume = Int32OrDefault(dialog.audioVolumeText, -1);
  if (const auto size = ChosenItem(choices::kFrameSizes, dialog.frameSizeIndex); !size.empty())
    out.FrameSize = size.substr(0, size.find(' '));
  if (const auto rate = ChosenItem(choices::kFrameRates, dialog.frameRateIndex); !rate.empty())
    out.FrameRate = rate;
  if (const auto aspect = ChosenItem(choices::kAspectRatios, dialog.aspectRatioIndex); !aspect.empty())
    out.AspectRatio = aspect;
  if (dialog.videoBitRateChecked) out.VideoBitrate = KbpsToBps(dialog.videoBitRateText, 200);
  if (dialog.audioBitRateChecked) out.AudioBitrate = KbpsToBps(dialog.audioBitRateText, 64);

  // "DivX" becomes "divx" and so matches the table. An empty item matches no row, and the codec
  // stays unchanged.
  const std::string videoItem = Lower(ChosenItem(choices::kVideoCodecs, dialog.videoCodecIndex));
  for (const auto& choice : kVideoCodecChoices) {
    if (choice.item != videoItem) continue;
    out.VideoCodec = choice.codec;
    if (!choice.tag.empty()) out.VideoTag = choice.tag;
  }
  const std::string audioItem = Lower(ChosenItem(choices::kAudioCodecs, dialog.audioCodecIndex));
  // For example, "AAC" becomes "aac", which maps to "libfaac".
  for (const auto& choice : kAudioCodecChoices)
    if (choice.item == audioItem) out.AudioCodec = choice.codec;
}

void ApplyCropAndPad(const DialogSnapshot& dialog, TOutputOptions& out) {
  if (dialog.cropChecked) {
    out.CropTop = EvenOrZero(dialog.cropTopText);
    out.CropBottom = EvenOrZero(dialog.cropBottomText);
    out.CropLeft = EvenOrZero(dialog.cropLeftText);
    out.CropRight = EvenOrZero(dialog.cropRightText);
  }
  if (dialog.padChecked) {
    out.PadTop = EvenOrZero(dialog.padTopText);
    out.PadBottom = EvenOrZero(dialog.padBottomText);
    out.PadLeft = EvenOrZero(dialog.padLeftText);
    out.PadRight = EvenOrZero(dialog.padRightText);
    // The pad colour is set to 0 whenever padding is ticked.
    out.PadColor = 0;
  }
}
