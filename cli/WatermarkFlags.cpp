/*
 * Turns one --watermark-* flag into the settings the dialog snapshot would hold after a user's
 * edit. Where the flag picks a watermark kind, it ticks the enabled and checked pair. Only the
 * picture name, the shape of the margin pair, the colour and the time spans are checked here; the
 * size and margin texts are stored without being read.
 */
#include "cli/WatermarkFlags.h"

#include <cctype>

#include "engine/api/TimeSpans.h"

namespace {

bool HexDigits(const std::string& text, size_t count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string ApplyWatermarkFlag(DialogSnapshot& d, const std::string& flag, const std::string& value) {
  if (flag == "--watermark-image") {
    if (value.empty()) return flag + ": no picture given";
    d.hookImgEnabled = d.hookImgChecked = true;
    d.hookImagePath = value;
  } else if (flag == "--watermark-text") {
    d.hookTxtEnabled = d.hookTxtChecked = true;
    d.hookText = value;
  } else if (flag == "--watermark-at") {
    // The value needs exactly one comma: "10,20" gives left "10" and top "20", while "10" or
    // "1,2,3" is refused.
    const size_t comma = value.find(',');
    if (comma == std::string::npos || value.find(',', comma + 1) != std::string::npos)
      return flag + ": expected X,Y (left and top margins in pixels)";
    d.hookLeftText = value.substr(0, comma);
    d.hookTopText = value.substr(comma + 1);
  } else if (flag == "--watermark-size") {
    d.hookSizeText = value;
  } else if (flag == "--watermark-color") {
    if (!HexDigits(value, 6)) return flag + ": '" + value + "' is not RRGGBB, six hexadecimal digits";
    const std::string rgb = Upper(value);
    // The byte pairs are reversed: "1a2b3c" becomes "1A2B3C" and is stored as "3C2B1A".
    d.hookTextColor = rgb.substr(4, 2) + rgb.substr(2, 2) + rgb.substr(0, 2);
  } else if (flag == "--watermark-times") {
    const TTimeSpanList list = ParseTimeSpans(value);
    if (!list.Ok())
      return flag + ": '" + value + "' is not a list of START-END spans in milliseconds" +
             (list.Item.empty() ? std::string() : " (at '" + list.Item + "')");
    d.ptssEnabled = d.ptssChecked = true;
    // The text is kept as typed, not as the parsed list.
    d.ptssText = value;
  } else {
    return flag + ": unknown flag";
  }
  return {};
}
