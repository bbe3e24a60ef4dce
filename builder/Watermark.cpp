/*
 * Fills a TOutputOptions record's watermark fields from the dialog snapshot. ImageOn and TextOn
 * decide each kind from the external-hook box plus that kind's enabled and checked flags.
 * ApplyWatermark copies the picture path and text, then reads the margins and size through
 * TrimBlanks and Int32OrDefault. It copies the time spans only when WatermarkTimesInForce holds.
 */
#include "builder/Watermark.h"

#include "builder/TypedNumber.h"

namespace {

constexpr int32_t kDefaultLeft = 10;
constexpr int32_t kDefaultTop = 20;
constexpr int32_t kDefaultSize = 16;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr std::string_view kDefaultText = "Brelvane";

bool ImageOn(const DialogSnapshot& d) {
  return d.externalHookChecked && d.hookImgEnabled && d.hookImgChecked && !d.hookImagePath.empty();
}
bool TextOn(const DialogSnapshot& d) { return d.externalHookChecked && d.hookTxtEnabled && d.hookTxtChecked; }

}  // namespace

// Reads six hex digits as one number, in the order written, so "0000FF" gives 255. Any other
// length, or any non-hex character, gives kWhite.
int32_t ColorFromBgrHex(std::string_view hex) {
  if (hex.size() != 6) return kWhite;
  int32_t value = 0;
  for (char c : hex) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0) return kWhite;
    value = value * 16 + digit;
  }
  return value;
}

bool WatermarkTimesInForce(const DialogSnapshot& d) {
  return (ImageOn(d) || TextOn(d)) && d.ptssEnabled && d.ptssChecked;
}

void ApplyWatermark(const DialogSnapshot& d, TOutputOptions& out) {
  // Cleared first, so with no watermark in force the record never asks for a time range.
  out.HookTimeRange = false;
  if (!ImageOn(d) && !TextOn(d)) return;
  if (ImageOn(d)) out.WatermarkImage = d.hookImagePath;
  if (TextOn(d)) {
    const std::string_view text = TrimBlanks(d.hookText);
    out.WatermarkText = std::string(text.empty() ? kDefaultText : text);
  }
  // The margins, size and colour are set whenever either kind is on, the picture alone included.
  out.WatermarkLeft = Int32OrDefault(TrimBlanks(d.hookLeftText), kDefaultLeft);
  out.WatermarkTop = Int32OrDefault(TrimBlanks(d.hookTopText), kDefaultTop);
  out.WatermarkTextSize = Int32OrDefault(TrimBlanks(d.hookSizeText), kDefaultSize);
  out.WatermarkTextColor = ColorFromBgrHex(d.hookTextColor);
  if (WatermarkTimesInForce(d)) {
    out.HookTimeRange = true;
    out.WatermarkTimes = std::string(TrimBlanks(d.ptssText));
  }
}
