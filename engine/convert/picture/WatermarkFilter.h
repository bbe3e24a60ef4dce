#pragma once
// The watermark of an output as libavfilter text: a picture laid over the frame (overlay) and a
// text drawn on it (drawtext, a font found through fontconfig), at margins in the frame's pixels,
// throughout or only in time spans of the output. Every outside text (paths, the watermark text)
// is quoted by the filter graph's rules, so none can change what the filters do.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/Options.h"
#include "engine/api/TimeSpans.h"

namespace ff {

struct WatermarkRequest {
  std::string imagePath;    // empty: no picture
  std::string imageFormat;  // the demuxer that reads exactly that file ("png_pipe")
  std::string text;         // empty: no text
  int left = 10, top = 20;
  int textSize = 16;
  int32_t textColor = 0xFFFFFF;  // 0x00BBGGRR
  std::vector<TTimeSpan> spans;  // empty: throughout
  double outputStartSec = 0;     // the filter time at which the output begins

  bool Empty() const { return imagePath.empty() && text.empty(); }
};

// The font family asked of fontconfig: it has the Chinese glyphs as well as the Latin ones.
inline constexpr const char* kWatermarkFont = "Noto Sans CJK SC";

// Reads the record's watermark. False with `error` when the picture cannot be read as one, the
// spans are malformed, or this FFmpeg lacks a filter the watermark needs.
bool MakeWatermarkRequest(const TOutputOptions& record, double outputStartSec, WatermarkRequest& request,
                          std::string& error);

// Appends the watermark to a chain of single-input filters; the result ends in the one open
// output of the watermarked picture, so further items can be appended with a comma.
void AppendWatermark(std::string& chain, const WatermarkRequest& request);

// Whether this FFmpeg can lay a picture over the video / draw a text in a font chosen by name.
bool CanOverlayPicture();
bool CanDrawText();

// A value quoted for libavfilter's option parser or its graph parser: taken literally by either.
std::string QuoteFilterArgument(std::string_view value);

}  // namespace ff
