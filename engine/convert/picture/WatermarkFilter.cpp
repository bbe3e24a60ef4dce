#include "engine/convert/picture/WatermarkFilter.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace ff {

namespace {

constexpr size_t kProbeBytes = 4096;

// The image demuxer that reads this one file. Naming it keeps the movie source from reading the
// path as a numbered sequence ("%d") and refuses a file that is not a picture up front.
bool PictureDemuxer(const std::string& path, std::string& name, std::string& error) {
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  if (!file) {
    error = "Cannot open the watermark picture \"" + path + "\"";
    return false;
  }
  std::vector<unsigned char> head(kProbeBytes + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  file.read(reinterpret_cast<char*>(head.data()), kProbeBytes);
  AVProbeData probe{};
  probe.filename = "";
  probe.buf = head.data();
  probe.buf_size = static_cast<int>(file.gcount());
  const AVInputFormat* format = av_probe_input_format(&probe, 1);
  const std::string_view found = format ? format->name : "";
  if (found.size() <= 5 || found.substr(found.size() - 5) != "_pipe") {
    error = "The watermark picture \"" + path + "\" is not a BMP, PNG or JPEG picture";
    return false;
  }
  name = std::string(found);
  return true;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", s);
  return text;
}

// Nonzero exactly inside one of the spans, on the filters' clock.
std::string EnableExpression(const WatermarkRequest& r) {
  std::string expression;
  for (const TTimeSpan& span : r.spans) {
    if (!expression.empty()) expression += '+';
    expression += "gte(t," + Seconds(r.outputStartSec + span.StartMs / 1000.0) + ")*lt(t," +
                  Seconds(r.outputStartSec + span.EndMs / 1000.0) + ")";
  }
  return expression;
}

// The text as drawtext lays it out: line breaks as single newlines, no NUL that would end it.
std::string DrawableText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c != '\0') {
      out += c;
    }
  }
  return out;
}

std::string ColorText(int32_t bgr) {
  char text[16];
  const unsigned v = static_cast<unsigned>(bgr);
  std::snprintf(text, sizeof text, "0x%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
  return text;
}

// "name=" and the options, quoted once for the option parser (by the caller) and once here for
// the graph parser.
std::string FilterItem(const char* name, const std::string& options) {
  return std::string(name) + "=" + QuoteFilterArgument(options);
}

}  // namespace

std::string QuoteFilterArgument(std::string_view value) {
  // Inside single quotes both parsers take every character literally; a quote itself is closed,
  // escaped and reopened.
  std::string quoted = "'";
  for (char c : value) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += '\'';
  return quoted;
}

bool CanOverlayPicture() {
  return avfilter_get_by_name("overlay") && avfilter_get_by_name("movie") &&
         avfilter_get_by_name("scale2ref");
}

bool CanDrawText() {
  // The "font" option exists only when drawtext is built with fontconfig.
  const AVFilter* drawtext = avfilter_get_by_name("drawtext");
  if (!drawtext || !drawtext->priv_class) return false;
  void* classOnly = const_cast<const AVClass**>(&drawtext->priv_class);
  return av_opt_find(classOnly, "font", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr;
}

bool MakeWatermarkRequest(const TOutputOptions& record, double outputStartSec, WatermarkRequest& r,
                          std::string& error) {
  r = WatermarkRequest{};
  r.outputStartSec = outputStartSec;
  r.left = record.WatermarkLeft;
  r.top = record.WatermarkTop;
  r.textSize = record.WatermarkTextSize;
  r.textColor = record.WatermarkTextColor;
  r.text = DrawableText(record.WatermarkText);
  if (!record.WatermarkImage.empty()) {
    if (!CanOverlayPicture()) {
      error = "This FFmpeg cannot lay a picture over the video (filters overlay, movie, scale2ref)";
      return false;
    }
    if (!PictureDemuxer(record.WatermarkImage, r.imageFormat, error)) return false;
    r.imagePath = record.WatermarkImage;
  }
  if (!r.text.empty() && !CanDrawText()) {
    error = "This FFmpeg cannot draw a text in a named font (filter drawtext with fontconfig)";
    return false;
  }
  if (r.textSize <= 0) {
    error = "The watermark text size " + std::to_string(r.textSize) + " is not a size in pixels";
    return false;
  }
  if (record.HookTimeRange && !r.Empty()) {
    const TTimeSpanList list = ParseTimeSpans(record.WatermarkTimes);
    if (!list.Ok()) {
      error = "The watermark's time spans \"" + record.WatermarkTimes + "\" are malformed" +
              (list.Item.empty() ? std::string() : " at \"" + list.Item + "\"");
      return false;
    }
    r.spans = list.Spans;
  }
  return true;
}

void AppendWatermark(std::string& chain, const WatermarkRequest& r) {
  if (r.Empty()) return;
  const std::string enable =
      r.spans.empty() ? std::string() : ":enable=" + QuoteFilterArgument(EnableExpression(r));
  const std::string at = "x=" + std::to_string(r.left) + ":y=" + std::to_string(r.top);
  if (!r.imagePath.empty()) {
    // In scale2ref, main_w/main_h are the picture's size and iw/ih the frame's.
    const std::string fit = "min(1,min(iw/main_w,ih/main_h))";
    // The picture, made to fit inside the frame it is laid on (never enlarged), then laid over it.
    chain = (chain.empty() ? std::string("null") : chain) + "[wm_main];" +
            FilterItem("movie", "filename=" + QuoteFilterArgument(r.imagePath) +
                                    ":format_name=" + QuoteFilterArgument(r.imageFormat)) +
            "[wm_picture];[wm_picture][wm_main]" +
            FilterItem("scale2ref", "w=main_w*" + fit + ":h=main_h*" + fit) + "[wm_fitted][wm_frame];";
    if (enable.empty()) {
      chain += "[wm_frame][wm_fitted]" + FilterItem("overlay", at + ":format=auto");
    } else {
      // An overlay judges its time-line by whichever input it took a frame from last, and the
      // single picture is stamped 0; so the picture goes on a copy of the frame, and the spans
      // choose between two inputs that carry the same time stamps.
      chain += "[wm_frame]split[wm_plain][wm_base];[wm_base][wm_fitted]" +
               FilterItem("overlay", at + ":format=auto") + "[wm_marked];[wm_plain][wm_marked]" +
               FilterItem("overlay", "x=0:y=0:format=auto" + enable);
    }
  }
  if (!r.text.empty()) {
    if (!chain.empty()) chain += ',';
    chain += FilterItem("drawtext", "font=" + QuoteFilterArgument(kWatermarkFont) +
                                        ":text=" + QuoteFilterArgument(r.text) +
                                        ":expansion=none:fontsize=" + std::to_string(r.textSize) +
                                        ":fontcolor=" + ColorText(r.textColor) + ":" + at + enable);
  }
}

}  // namespace ff
