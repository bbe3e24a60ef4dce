#pragma once
// The item lists of the settings dialog's choices, each item with the name the command line takes
// for it. The dialog shows them, the command line and the built-in presets name them, so all take
// them from here.

#include <array>
#include <span>
#include <string_view>

#include "formats/OutputFormats.h"

namespace choices {

// The output formats come from their catalogue.
inline constexpr const auto& kFormats = formats::kFormatItems;
inline constexpr int kDefaultFormat = static_cast<int>(formats::kDefaultFormat);

// One item of a radio group: the text the dialog shows and the name the command line takes.
struct Choice {
  std::string_view text;
  std::string_view cliName;
};

inline constexpr std::array<Choice, 3> kNorms = {{{"自动", "auto"}, {"PAL", "pal"}, {"NTSC", "ntsc"}}};
inline constexpr std::array<Choice, 3> kAudioChannels = {
    {{"自动", "auto"}, {"单声道", "mono"}, {"立体", "stereo"}}};
inline constexpr std::array<Choice, 5> kAudioSampleRates = {
    {{"自动", "auto"}, {"8000", "8000"}, {"11025", "11025"}, {"22050", "22050"}, {"44100", "44100"}}};
inline constexpr std::array<Choice, 5> kFrameRates = {
    {{"自动", "auto"}, {"10", "10"}, {"15", "15"}, {"25", "25"}, {"30", "30"}}};
inline constexpr std::array<Choice, 5> kAspectRatios = {
    {{"不变", "unchanged"}, {"4:3", "4:3"}, {"16:9", "16:9"}, {"37:20", "37:20"}, {"47:20", "47:20"}}};
inline constexpr std::array<Choice, 5> kAudioCodecs = {
    {{"自动", "auto"}, {"AAC", "aac"}, {"AC3", "ac3"}, {"FLAC", "flac"}, {"MP3", "mp3"}}};
inline constexpr std::array<Choice, 4> kVideoCodecs = {
    {{"自动", "auto"}, {"DivX", "divx"}, {"XviD", "xvid"}, {"X264", "x264"}}};
// In the order of the output record's Deinterlace (0 automatic, 1 always, 2 never).
inline constexpr std::array<Choice, 3> kDeinterlace = {{{"自动", "auto"}, {"总是", "on"}, {"从不", "off"}}};

// The index of the item whose command-line name is cliName, or -1.
template <size_t N>
constexpr int IndexOf(const std::array<Choice, N>& list, std::string_view cliName) {
  for (size_t i = 0; i < N; ++i)
    if (list[i].cliName == cliName) return static_cast<int>(i);
  return -1;
}

inline constexpr std::array<std::string_view, 29> kFrameSizes = {
    "原始尺寸",           "128x96 - sqcif",     "176x144 - qcif",     "352x288 - cif",
    "704x576 - 4cif",     "160x120 - qqvga",    "320x240 - qvga",     "640x480 - vga",
    "800x600 - svga",     "1024x768 - xga",     "1600x1200 - uxga",   "2048x1536 - qxga",
    "1280x1024 - sxga",   "2560x2048 - qsxga",  "5120x4096 - hsxga",  "852x480 - wvga",
    "1366x768 - wxga",    "1600x1024 - wsxga",  "1920x1200 - wuxga",  "2560x1600 - woxga",
    "3200x2048 - wqsxga", "3840x2400 - wquxga", "6400x4096 - whsxga", "7680x4800 - whuxga",
    "320x200 - cga",      "640x350 - ega",      "852x480 - hd480",    "1280x720 - hd720",
    "1920x1080 - hd1080"};

// The index of the frame size that begins with size ("1280x720"), or -1; 0 is the source's own size.
constexpr int FrameSizeIndex(std::string_view size) {
  for (size_t i = 1; i < kFrameSizes.size(); ++i)
    if (kFrameSizes[i].substr(0, kFrameSizes[i].find(' ')) == size) return static_cast<int>(i);
  return -1;
}

// A choice's items as the command line takes them and the saved settings store them (stable, ASCII),
// and as --help lists them.
struct ChoiceList {
  std::span<const std::string_view> names;
  std::span<const std::string_view> listed;
};

template <size_t N>
constexpr std::array<std::string_view, N> NamesOf(const std::array<Choice, N>& list) {
  std::array<std::string_view, N> names{};
  for (size_t i = 0; i < N; ++i) names[i] = list[i].cliName;
  return names;
}

inline constexpr auto kNormNames = NamesOf(kNorms);
inline constexpr auto kAudioChannelNames = NamesOf(kAudioChannels);
inline constexpr auto kAudioSampleRateNames = NamesOf(kAudioSampleRates);
inline constexpr auto kFrameRateNames = NamesOf(kFrameRates);
inline constexpr auto kAspectRatioNames = NamesOf(kAspectRatios);
inline constexpr auto kAudioCodecNames = NamesOf(kAudioCodecs);
inline constexpr auto kVideoCodecNames = NamesOf(kVideoCodecs);
inline constexpr auto kDeinterlaceNames = NamesOf(kDeinterlace);

// Formats are listed as the dialog shows them where that is the name in another case ("MP4", but
// "hevc" for "MP4 (HEVC)").
inline constexpr std::array<std::string_view, formats::kFormatCount> kFormatListed = [] {
  constexpr auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::array<std::string_view, formats::kFormatCount> listed{};
  for (size_t i = 0; i < formats::kFormatCount; ++i) {
    const formats::OutputFormat& row = formats::kOutputFormats[i];
    bool same = row.item.size() == row.name.size();
    for (size_t c = 0; same && c < row.name.size(); ++c) same = lower(row.item[c]) == row.name[c];
    listed[i] = same ? row.item : row.name;
  }
  return listed;
}();

// Frame sizes are stored as the list shows them ("1280x720 - hd720"; two sizes share 852x480), the
// source's own size as "original".
inline constexpr std::array<std::string_view, kFrameSizes.size()> kFrameSizeNames = [] {
  std::array<std::string_view, kFrameSizes.size()> names = kFrameSizes;
  names[0] = "original";
  return names;
}();

inline constexpr ChoiceList kNoChoices{};

inline constexpr std::string_view kSameAsInput = "<same as input>";

}  // namespace choices
