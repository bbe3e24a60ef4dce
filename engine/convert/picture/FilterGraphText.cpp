#include "engine/convert/picture/FilterGraphText.h"

#include "engine/convert/output/EncoderChoice.h"
#include "engine/convert/subtitles/SubtitleBurn.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>

namespace ff {

namespace {

// How much of a GIF's clip its palette is made from.
constexpr int kPaletteSampleSec = 30;

void Append(std::string& chain, const std::string& item) {
  if (item.empty()) return;
  if (!chain.empty()) chain += ',';
  chain += item;
}

bool ParsePositive(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = std::stoi(text);
  return value > 0;
}

std::string PadColorText(int32_t bgr) {
  char text[16];
  const unsigned v = static_cast<unsigned>(bgr);
  std::snprintf(text, sizeof text, "0x%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
  return text;
}

// BT.470 B/G and SMPTE 170M are two names of BT.601's matrix.
bool SameMatrix(AVColorSpace a, AVColorSpace b) {
  const auto bt601 = [](AVColorSpace m) { return m == AVCOL_SPC_BT470BG || m == AVCOL_SPC_SMPTE170M; };
  return a == b || (bt601(a) && bt601(b));
}

// The scale filter's colour options from `in` to `out`; empty when the two agree.
std::string ColourOptions(const ColourDescription& in, const ColourDescription& out) {
  if (SameMatrix(in.matrix, out.matrix) && in.range == out.range) return {};
  std::string options;
  const char* from = ScaleMatrixName(in.matrix);
  const char* to = ScaleMatrixName(out.matrix);
  // Both matrices, even when only the range changes: the filter would otherwise take the frames'
  // own tags, which an untagged source does not have.
  if (from && to) {
    options += std::string(":in_color_matrix=") + from + ":out_color_matrix=" + to;
  } else if (from && !to) {
    options += std::string(":in_color_matrix=") + from;
  } else if (to && !from) {
    options += std::string(":out_color_matrix=") + to;
  }
  if (in.range != AVCOL_RANGE_UNSPECIFIED && out.range != AVCOL_RANGE_UNSPECIFIED)
    options += std::string(":in_range=") + (in.IsFullRange() ? "full" : "limited") +
               ":out_range=" + (out.IsFullRange() ? "full" : "limited");
  return options;
}

std::string ColourTags(const ColourDescription& c) {
  if (c == ColourDescription{}) return {};
  return "setparams=range=" + std::to_string(c.range) + ":color_primaries=" + std::to_string(c.primaries) +
         ":color_trc=" + std::to_string(c.transfer) + ":colorspace=" + std::to_string(c.matrix);
}

std::string FrameRateStart(double seconds) {
  if (seconds < 0) return {};
  char text[48];
  std::snprintf(text, sizeof text, ":start_time=%.6f", seconds);
  return text;
}

}  // namespace

int DisplayRotation(const int32_t* displayMatrix) {
  if (!displayMatrix) return 0;
  const double counterClockwise = av_display_rotation_get(displayMatrix);
  if (std::isnan(counterClockwise)) return 0;
  int clockwise = -static_cast<int>(std::lround(counterClockwise));
  clockwise = ((clockwise % 360) + 360) % 360;
  // Only quarter turns; a matrix that skews or mirrors is left alone.
  return clockwise % 90 == 0 ? clockwise : 0;
}

std::string RotateInRadians(const std::string& filters) {
  static const std::regex rotate(R"((^|,)rotate=([+-]?\d+)(?=,|$))");
  std::string result;
  auto last = filters.cbegin();
  for (std::sregex_iterator it(filters.begin(), filters.end(), rotate), end; it != end; ++it) {
    const std::smatch& m = *it;
    result.append(last, m[0].first);
    const std::string degrees = m[2].str();
    int turn = 0;  // degrees modulo 360, for a number of any length
    for (char c : degrees)
      if (c >= '0' && c <= '9') turn = (turn * 10 + (c - '0')) % 360;
    if (degrees[0] == '-') turn = (360 - turn) % 360;
    result += m[1].str();
    if (turn == 90)
      result += "transpose=clock";
    else if (turn == 270)
      result += "transpose=cclock";
    else
      result += "rotate=" + degrees + "*PI/180";
    last = m[0].second;
  }
  result.append(last, filters.cend());
  return result;
}

AVRational ParseAspect(const std::string& text) {
  const auto colon = text.find_first_of(":/");
  int num = 0, den = 0;
  if (colon == std::string::npos || !ParsePositive(text.substr(0, colon), num) ||
      !ParsePositive(text.substr(colon + 1), den))
    return {0, 1};
  return av_make_q(num, den);
}

AVRational ParseFrameRate(const std::string& text) {
  const auto slash = text.find('/');
  int num = 0, den = 1;
  if (slash == std::string::npos) return ParsePositive(text, num) ? AVRational{num, 1} : AVRational{0, 1};
  if (!ParsePositive(text.substr(0, slash), num) || !ParsePositive(text.substr(slash + 1), den))
    return {0, 1};
  return {num, den};
}

bool ParseFrameSize(const std::string& text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  return x != std::string::npos && ParsePositive(text.substr(0, x), width) &&
         ParsePositive(text.substr(x + 1), height);
}

bool BuildVideoChain(const VideoChainRequest& r, std::string& chain, std::string& error) {
  chain.clear();
  // Fields are woven on the source's own lines, before anything moves or scales them.
  Append(chain, r.deinterlace);
  // Crop and pad refer to the picture as it is shown, so the source is turned first.
  if (r.sourceRotation == 90)
    Append(chain, "transpose=clock");
  else if (r.sourceRotation == 180)
    Append(chain, "hflip,vflip");
  else if (r.sourceRotation == 270)
    Append(chain, "transpose=cclock");
  const int ct = std::max(0, r.cropTop), cb = std::max(0, r.cropBottom);
  const int cl = std::max(0, r.cropLeft), cr = std::max(0, r.cropRight);
  if (ct || cb || cl || cr)
    Append(chain, "crop=iw-" + std::to_string(cl + cr) + ":ih-" + std::to_string(ct + cb) + ":" +
                      std::to_string(cl) + ":" + std::to_string(ct));
  Append(chain, RotateInRadians(r.userFilters));
  // Burned on the picture as cropped, and scaled with it; the rest goes on from a pass-through.
  if (r.burnSubtitles)
    chain = (chain.empty() ? std::string("null") : chain) + "[" + kBurnFrom + "];[" + kBurnTo + "]null";
  const int pt = std::max(0, r.padTop), pb = std::max(0, r.padBottom);
  const int pl = std::max(0, r.padLeft), pr = std::max(0, r.padRight);
  const bool padded = pt || pb || pl || pr;
  const std::string colour = ColourOptions(r.colourIn, r.colourOut);
  if (r.width > 0 && r.height > 0) {
    const int innerW = r.width - pl - pr, innerH = r.height - pt - pb;
    if (innerW <= 0 || innerH <= 0) {
      error = "The padding leaves no picture in the frame size " + std::to_string(r.width) + "x" +
              std::to_string(r.height);
      return false;
    }
    Append(chain, "scale=" + std::to_string(innerW) + ":" + std::to_string(innerH) + colour);
  } else if (r.maxWidth > 0) {
    // The shown width, at most the limit, even; the height from the shown shape.
    const std::string most = std::to_string(r.maxWidth);
    Append(chain, "scale='trunc(min(" + most + ",iw*sar)/2)*2':'trunc(ow/dar/2)*2'" + colour + ",setsar=1");
  } else if (!colour.empty()) {
    Append(chain, "scale=iw:ih" + colour);
  }
  // The converted picture goes on in the output's pixel format: a converter that libavfilter put in
  // later would read the range from the pixel format alone, and convert it a second time.
  if (!colour.empty() && r.pixelFormat != AV_PIX_FMT_NONE && r.pixelFormat != AV_PIX_FMT_PAL8)
    Append(chain, std::string("format=") + av_get_pix_fmt_name(r.pixelFormat));
  // On the scaled picture, so that margins and sizes are the output's pixels; before the pad, so
  // that it sits on the picture and not on the border.
  AppendWatermark(chain, r.watermark);
  if (padded && r.width > 0 && r.height > 0) {
    Append(chain, "pad=" + std::to_string(r.width) + ":" + std::to_string(r.height) + ":" +
                      std::to_string(pl) + ":" + std::to_string(pt) + ":color=" + PadColorText(r.padColor));
  } else if (padded) {
    Append(chain, "pad=iw+" + std::to_string(pl + pr) + ":ih+" + std::to_string(pt + pb) + ":" +
                      std::to_string(pl) + ":" + std::to_string(pt) + ":color=" + PadColorText(r.padColor));
  }
  if (r.frameRate.num > 0)
    Append(chain, "fps=" + RateText(r.frameRate) + FrameRateStart(r.frameRateStartSec));
  if (r.displayAspect.num > 0) Append(chain, "setdar=" + RateText(r.displayAspect));
  // One palette for the clip, made from its frames as a GIF's best 256 colours. Every frame waits
  // for it, half a megabyte each at a GIF's size: the palette is made from the first 30 seconds
  // alone, so that a long clip does not hold gigabytes back.
  if (r.pixelFormat == AV_PIX_FMT_PAL8)
    Append(chain, "split[picture][stats];[stats]trim=duration=" + std::to_string(kPaletteSampleSec) +
                      ",palettegen[palette];[picture][palette]paletteuse");
  else if (r.pixelFormat != AV_PIX_FMT_NONE)
    Append(chain, std::string("format=") + av_get_pix_fmt_name(r.pixelFormat));
  Append(chain, ColourTags(r.colourOut));
  Append(chain, r.fieldFlags);
  return true;
}

std::string BuildAudioChain(const AudioChainRequest& r) {
  std::string chain;
  if (r.trimStartSec >= 0 || r.trimEndSec >= 0) {
    std::string trim = "atrim";
    char value[64];
    if (r.trimStartSec >= 0) {
      std::snprintf(value, sizeof value, "%sstart=%.6f", trim.size() > 5 ? ":" : "=", r.trimStartSec);
      trim += value;
    }
    if (r.trimEndSec >= 0) {
      std::snprintf(value, sizeof value, "%send=%.6f", trim.size() > 5 ? ":" : "=", r.trimEndSec);
      trim += value;
    }
    Append(chain, trim);
  }
  // The resampler that places the first sample keeps the source's rate: left free, libavfilter
  // lets it convert the rate too, first_pts then counts in the output's rate, and FFmpeg 5.1's
  // silence injection writes past its output buffer while resampling.
  if (r.firstSample >= 0 && r.sourceSampleRate > 0)
    Append(chain, "aresample=osr=" + std::to_string(r.sourceSampleRate) +
                      ":first_pts=" + std::to_string(r.firstSample));
  if (r.volume >= 0 && r.volume != 256) {
    char value[64];
    std::snprintf(value, sizeof value, "volume=%.6f", r.volume / 256.0);
    Append(chain, value);
  }
  std::string format = "aformat=";
  std::string sep;
  if (r.sampleFormat != AV_SAMPLE_FMT_NONE) {
    format += std::string("sample_fmts=") + av_get_sample_fmt_name(r.sampleFormat);
    sep = ":";
  }
  if (r.sampleRate > 0) {
    format += sep + "sample_rates=" + std::to_string(r.sampleRate);
    sep = ":";
  }
  if (r.layout.Channels() > 0) format += sep + "channel_layouts=" + LayoutText(r.layout.get());
  if (format.size() > 8) Append(chain, format);
  return chain;
}

}  // namespace ff
