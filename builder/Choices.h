#pragma once
// The item lists of the settings dialog's choices. The dialog shows them and the option builder
// reads the chosen item's text, so both take them from here.

#include <array>
#include <string_view>

#include "formats/OutputFormats.h"

namespace choices {

// The output formats come from their catalogue.
inline constexpr const auto& kFormats = formats::kFormatItems;
inline constexpr int kDefaultFormat = static_cast<int>(formats::kDefaultFormat);

inline constexpr std::array<std::string_view, 3> kNorms = {"自动", "PAL", "NTSC"};
inline constexpr std::array<std::string_view, 3> kAudioChannels = {"自动", "单声道", "立体"};
inline constexpr std::array<std::string_view, 5> kAudioSampleRates = {"自动", "8000", "11025", "22050",
                                                                      "44100"};
inline constexpr std::array<std::string_view, 5> kFrameRates = {"自动", "10", "15", "25", "30"};
inline constexpr std::array<std::string_view, 5> kAspectRatios = {"不变", "4:3", "16:9", "37:20", "47:20"};
inline constexpr std::array<std::string_view, 5> kAudioCodecs = {"自动", "AAC", "AC3", "FLAC", "MP3"};
inline constexpr std::array<std::string_view, 4> kVideoCodecs = {"自动", "DivX", "XviD", "X264"};

inline constexpr std::array<std::string_view, 29> kFrameSizes = {
    "原始尺寸",           "128x96 - sqcif",     "176x144 - qcif",     "352x288 - cif",
    "704x576 - 4cif",     "160x120 - qqvga",    "320x240 - qvga",     "640x480 - vga",
    "800x600 - svga",     "1024x768 - xga",     "1600x1200 - uxga",   "2048x1536 - qxga",
    "1280x1024 - sxga",   "2560x2048 - qsxga",  "5120x4096 - hsxga",  "852x480 - wvga",
    "1366x768 - wxga",    "1600x1024 - wsxga",  "1920x1200 - wuxga",  "2560x1600 - woxga",
    "3200x2048 - wqsxga", "3840x2400 - wquxga", "6400x4096 - whsxga", "7680x4800 - whuxga",
    "320x200 - cga",      "640x350 - ega",      "852x480 - hd480",    "1280x720 - hd720",
    "1920x1080 - hd1080"};

inline constexpr std::string_view kSameAsInput = "<same as input>";

}  // namespace choices
