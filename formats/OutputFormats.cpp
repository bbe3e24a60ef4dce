/*
 * Answers lookups over the kOutputFormats table by scanning it in row order. It finds a row by
 * name or disc target, builds the output suffix and extension, picks a muxer for a file extension,
 * and asks what the rows that share a muxer have in common. Names and extensions are compared
 * ignoring ASCII case only.
 */
#include "formats/OutputFormats.h"

namespace formats {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Only A to Z are folded, so the comparison does not depend on the locale.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string_view NormName(int32_t normType) {
  switch (normType) {
    case 1:
      return "pal";
    case 2:
      return "ntsc";
    default:
      // Norm 0, and any value other than 1 or 2, gives "auto".
      return "auto";
  }
}

}  // namespace

const OutputFormat* FindByName(std::string_view name) {
  for (const OutputFormat& format : kOutputFormats)
    if (SameIgnoringCase(format.name, name)) return &format;
  return nullptr;
}

const OutputFormat* FindByDiscTarget(int32_t discTarget) {
  // Every non-disc row carries 0, so without this guard 0 would return the 3GP row.
  if (discTarget == 0) return nullptr;
  for (const OutputFormat& format : kOutputFormats)
    if (format.discTarget == discTarget) return &format;
  return nullptr;
}

std::string OutputSuffix(const OutputFormat& format, int32_t normType) {
  if (format.discTarget != 0)
    return "_" + std::string(format.name) + "_" + std::string(NormName(normType)) + ".mpg";
  if (!format.suffix.empty()) return std::string(format.suffix);
  return "." + std::string(format.name);
}

std::string FileExtension(const OutputFormat& format) {
  const std::string suffix = OutputSuffix(format, 0);
  // Every suffix built from the table holds a '.', so "_ipod.mp4" gives ".mp4".
  return suffix.substr(suffix.rfind('.'));
}

std::string_view MuxerForExtension(std::string_view extension) {
  for (const OutputFormat& format : kOutputFormats)
    if (format.discTarget == 0 && format.forced.fileFormat.empty() &&
        SameIgnoringCase(FileExtension(format), extension))
      return format.muxer;
  return {};
}

bool MuxerIsAudioOnly(std::string_view muxer) {
  bool used = false;
  for (const OutputFormat& format : kOutputFormats) {
    if (format.muxer != muxer) continue;
    // One video row decides the answer: "asf" serves both WMV and WMA, so it is false. A muxer no
    // row uses is also false, since used stays unset.
    if (!format.audioOnly) return false;
    used = true;
  }
  return used;
}

int32_t MaxWidthForMuxer(std::string_view muxer) {
  for (const OutputFormat& format : kOutputFormats)
    if (format.muxer == muxer && format.automatic.maxWidth > 0) return format.automatic.maxWidth;
  return 0;
}

bool KeepsHdr(const OutputFormat& format, int sourceBitDepth) {
  // An unknown depth of 0 counts as not above 8.
  return format.keepsHdr && sourceBitDepth > 8;
}

bool AlsoCopiesVideo(std::string_view muxer, std::string_view videoEncoder, std::string_view codec) {
  if (codec.empty()) return false;
  for (const OutputFormat& format : kOutputFormats) {
    if (format.muxer != muxer || format.forced.videoCodec != videoEncoder) continue;
    // Walks the blank-separated list one token at a time; "webm" with "libvpx-vp9" and codec "av1"
    // is true.
    for (std::string_view list = format.alsoCopiesVideo; !list.empty();) {
      const size_t blank = list.find(' ');
      if (list.substr(0, blank) == codec) return true;
      list = blank == std::string_view::npos ? std::string_view{} : list.substr(blank + 1);
    }
  }
  return false;
}

}  // namespace formats
