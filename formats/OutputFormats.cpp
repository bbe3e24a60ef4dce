#include "formats/OutputFormats.h"

namespace formats {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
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
    if (!format.audioOnly) return false;
    used = true;
  }
  return used;
}

}  // namespace formats
