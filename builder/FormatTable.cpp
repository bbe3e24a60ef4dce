/*
 * Holds the output formats as rows of data and applies the first row whose suffix matches. A disc
 * row sets only the disc target and leaves the suffix. Any other row overwrites the record fields
 * it names and may swap the working suffix for its own. DiscTargetSuffix then turns a disc suffix
 * and the norm into the file's ending. A suffix that no row matches changes nothing.
 */
#include "builder/FormatTable.h"

namespace {

FormatRule Row(std::string_view ext) { return FormatRule{.formatExt = ext}; }

FormatRule Flash(std::string_view ext) { return FormatRule{.formatExt = ext, .flashSampleRate = true}; }

FormatRule Disc(std::string_view ext) {
  return FormatRule{.formatExt = ext, .match = FormatMatch::DiscTargets};
}

// Reached here only through a disc-target match, so anything but ".vcd" or ".svcd" is taken as the
// third target, ".dvd".
int32_t DiscTargetType(std::string_view formatExt) {
  if (formatExt == ".vcd") return 1;
  if (formatExt == ".svcd") return 2;
  return 3;
}

// Index 0 gives 0, 1 gives 1, and anything else, negative values too, gives 2. DiscTargetSuffix
// reads 1 as PAL, 2 as NTSC and others as auto.
int32_t NormTypeOf(int normIndex) {
  if (normIndex == 0) return 0;
  return normIndex == 1 ? 1 : 2;
}

// An Exact row compares the whole suffix. A DiscTargets row ignores its own formatExt and accepts
// any suffix IsDiscTarget accepts.
bool Matches(const FormatRule& rule, std::string_view formatExt) {
  return rule.match == FormatMatch::Exact ? rule.formatExt == formatExt : IsDiscTarget(formatExt);
}

}  // namespace

// Order matters because the loop stops at the first match. The ".vcd" disc row already matches
// every disc-target suffix, and DiscTargetType tells the three apart from the suffix itself.
const std::array<FormatRule, 24> kFormatRules = {
    Flash(".flv"),
    Flash(".swf"),
    FormatRule{.formatExt = ".ogg", .videoCodec = "libtheora", .audioCodec = "flac"},
    FormatRule{.formatExt = ".psp",
               .suffix = "_psp.mp4",
               .fileFormat = "psp",
               .videoCodec = "mpeg4",
               .audioCodec = "libfaac",
               .frameRate = "15000/1001",
               .audioSampleRate = 24000},
    FormatRule{.formatExt = ".ipod",
               .suffix = "_ipod.mp4",
               .videoCodec = "mpeg4",
               .audioCodec = "libfaac",
               .frameSize = "320x240"},
    FormatRule{.formatExt = ".rm10", .suffix = "_rv10.rm", .videoCodec = "rv10"},
    FormatRule{.formatExt = ".rm20", .suffix = "_rv20.rm", .videoCodec = "rv20"},
    Row(".mp4"),
    FormatRule{.formatExt = ".wmv", .videoCodec = "wmv2", .audioCodec = "wmav2"},
    FormatRule{.formatExt = ".mkv", .videoCodec = "libx264"},
    FormatRule{.formatExt = ".wma", .audioCodec = "wmav2", .disableVideo = true},
    FormatRule{.formatExt = ".3gp",
               .frameSize = "128x96",
               .audioChannels = 1,
               .audioSampleRate = 8000,
               .audioBitrate = 7400},
    Disc(".vcd"),
    Disc(".svcd"),
    Disc(".dvd"),
    Row(".avi"),
    Row(".mov"),
    Row(".m1v"),
    Row(".m2v"),
    Row(".aac"),
    Row(".ac3"),
    Row(".mp2"),
    Row(".mp3"),
    Row(".wav"),
};

bool IsDiscTarget(std::string_view formatExt) {
  return kDiscTargets.find(formatExt) != std::string_view::npos;
}

void ApplyFormatOverrides(int normIndex, std::string& formatExt, TOutputOptions& out) {
  // Returns after the first matching row, so at most one row is applied per call; with no match
  // the record and the suffix stay as they were.
  for (const FormatRule& rule : kFormatRules) {
    if (!Matches(rule, formatExt)) continue;
    if (rule.match == FormatMatch::DiscTargets) {
      // The suffix is left alone here; the disc ending is built later from it and the norm by
      // DiscTargetSuffix.
      out.TargetType = DiscTargetType(formatExt);
      out.NormType = NormTypeOf(normIndex);
      out.TargetMode = 1;
      return;
    }
    // For example, a rate of 32000 becomes 22050, while 11025 stays. A row's own audioSampleRate,
    // applied below, would still win over this.
    if (rule.flashSampleRate && out.AudioSampleRate != 11025 && out.AudioSampleRate != 22050 &&
        out.AudioSampleRate != 44100)
      out.AudioSampleRate = 22050;
    if (!rule.fileFormat.empty()) out.FileFormat = rule.fileFormat;
    if (!rule.videoCodec.empty()) out.VideoCodec = rule.videoCodec;
    if (!rule.audioCodec.empty()) out.AudioCodec = rule.audioCodec;
    if (!rule.frameRate.empty()) out.FrameRate = rule.frameRate;
    if (!rule.frameSize.empty()) out.FrameSize = rule.frameSize;
    if (rule.audioChannels != 0) out.AudioChannels = rule.audioChannels;
    if (rule.audioSampleRate != 0) out.AudioSampleRate = rule.audioSampleRate;
    if (rule.audioBitrate != 0) out.AudioBitrate = rule.audioBitrate;
    if (rule.disableVideo) out.DisableVideo = true;
    // For example, ".psp" becomes "_psp.mp4", so the output name ends with that instead of with
    // the format's item suffix.
    if (!rule.suffix.empty()) formatExt = rule.suffix;
    return;
  }
}

std::string DiscTargetSuffix(const std::string& formatExt, int32_t normType) {
  if (!IsDiscTarget(formatExt)) return formatExt;
  // substr(1) drops the leading dot. So ".dvd" with norm 2 gives "_dvd_ntsc.mpg", and with norm 0
  // it gives "_dvd_auto.mpg".
  std::string suffix = "_" + formatExt.substr(1);
  switch (normType) {
    case 1:
      return suffix + "_pal.mpg";
    case 2:
      return suffix + "_ntsc.mpg";
    default:
      return suffix + "_auto.mpg";
  }
}
