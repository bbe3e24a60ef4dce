#include "engine/convert/FailureCodes.h"

#include <string_view>

namespace ff {

namespace {

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// What follows `separator` after the start of `text`, or the whole text when it is absent.
std::string After(const std::string& text, std::string_view separator, size_t from = 0) {
  const size_t at = text.find(separator, from);
  return at == std::string::npos ? text : text.substr(at + separator.size());
}

}  // namespace

TMessage CodedFailure(const std::string& fileName, const std::string& text) {
  // "Encoding with "libx264" failed: <FFmpeg's text>", "Cannot open the encoder "libx264": <...>".
  for (std::string_view start :
       {std::string_view("Encoding with \""), std::string_view("Cannot open the encoder \"")}) {
    if (!StartsWith(text, start)) continue;
    const size_t nameEnd = text.find('"', start.size());
    if (nameEnd == std::string::npos) break;
    const std::string encoder = text.substr(start.size(), nameEnd - start.size());
    return {TMessageCode::EncodingFailed, {fileName, encoder}, After(text, ": ", nameEnd)};
  }
  if (StartsWith(text, "Filtering failed: "))
    return {TMessageCode::FilteringFailed, {fileName}, After(text, ": ")};
  if (StartsWith(text, "Cannot set up the filters")) {
    // The filters' text may hold a file name with ": " in it: FFmpeg's text is the last part.
    const size_t at = text.rfind(": ");
    return {TMessageCode::FilteringFailed, {fileName}, at == std::string::npos ? text : text.substr(at + 2)};
  }
  // "Cannot open the watermark picture "<path>"", "The watermark picture "<path>" is not a ...".
  for (std::string_view start : {std::string_view("Cannot open the watermark picture \""),
                                 std::string_view("The watermark picture \"")}) {
    if (!StartsWith(text, start)) continue;
    const size_t end = text.rfind('"');
    if (end <= start.size()) break;
    return {TMessageCode::WatermarkUnreadable, {text.substr(start.size(), end - start.size())}, {}};
  }
  // The output preview's decoding: "Cannot decode the source: <FFmpeg's text>".
  if (StartsWith(text, "Cannot decode the source: "))
    return {TMessageCode::NoPicture, {fileName}, After(text, ": ")};
  if (text == "No frame of the source could be decoded") return {TMessageCode::NoPicture, {fileName}, {}};
  return {TMessageCode::ConversionFailed, {fileName}, text};
}

}  // namespace ff
