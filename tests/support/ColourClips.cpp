/*
 * Builds ffmpeg arguments for colour-bar clips and hands each, with a file name, to
 * testclips::Make, which returns the clip's path. Most clips share one input: BarsGraph draws one
 * solid-colour lavfi source per kBars entry and stacks them side by side in RGB. Input then
 * appends a caller-given conversion to YUV and adds a 440 Hz sine. The public functions differ in
 * that conversion, the codec and the colour tags. The HDR ones go through HdrHevc, which for PQ
 * also passes kPqGrade, or a brighter copy of it, to x265 in x265's units via X265Grade.
 */
#include "tests/support/ColourClips.h"

#include <cmath>
#include <cstdio>

#include "tests/support/MediaClips.h"

namespace colourclips {

const std::array<Bar, 8> kBars = {{{"white", 191, 191, 191},
                                   {"yellow", 191, 191, 0},
                                   {"cyan", 0, 191, 191},
                                   {"green", 0, 191, 0},
                                   {"magenta", 191, 0, 191},
                                   {"red", 191, 0, 0},
                                   {"blue", 0, 0, 191},
                                   {"black", 0, 0, 0}}};

const Hdr10Grade kPqGrade = {
    {{0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}}, {0.3127, 0.329}, 1000, 0.005, 940, 310};

namespace {

// x265's form of the grade: chromaticities in 1/50000, luminance in 1/10000 cd/m².
std::string X265Grade(const Hdr10Grade& g) {
  // Scales a value into x265's integer unit and rounds to nearest: a red x of 0.68 becomes 0.68 ×
  // 50000 = 34000, and a minimum luminance of 0.005 becomes 0.005 × 10000 = 50.
  const auto n = [](double value, double unit) { return std::to_string(std::lround(value * unit)); };
  const auto xy = [&](const char* name, const double p[2]) {
    return std::string(name) + "(" + n(p[0], 50000) + "," + n(p[1], 50000) + ")";
  };
  // x265 takes the primaries in the order green, blue, red, while the struct stores them red,
  // green, blue, hence indices 1, 2, 0.
  return "hdr10=1:master-display=" + xy("G", g.primaries[1]) + xy("B", g.primaries[2]) +
         xy("R", g.primaries[0]) + xy("WP", g.whitePoint) + "L(" + n(g.maxLuminance, 10000) + "," +
         n(g.minLuminance, 10000) + "):max-cll=" + std::to_string(g.maxCll) + "," + std::to_string(g.maxFall);
}

// The bars as an RGB lavfi graph of width x height at 10 fps, `seconds` long.
std::string BarsGraph(int width, int height, double seconds) {
  std::string graph;
  std::string labels;
  // Each bar is an eighth of the width by integer division, so 1280 gives 160 and 320 gives 40; a
  // width not divisible by 8 yields a stack narrower than asked.
  const std::string size = std::to_string(width / 8) + "x" + std::to_string(height);
  for (size_t i = 0; i < kBars.size(); ++i) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "0x%02X%02X%02X", kBars[i].r, kBars[i].g, kBars[i].b);
    const std::string label = "[b" + std::to_string(i) + "]";
    // Each source gets a label [b0] to [b7] and ends with ';', so that hstack takes the bars in
    // kBars order.
    graph +=
        std::string("color=c=") + colour + ":s=" + size + ":r=10:d=" + std::to_string(seconds) + label + ";";
    labels += label;
  }
  // The stack is fixed as rgb24 here, so the conversion filter that Input appends decides the
  // matrix and range of the stored YUV values.
  return graph + labels + "hstack=inputs=8,format=rgb24";
}

std::string Input(int width, int height, double seconds, const std::string& toYuv, int sampleRate) {
  // The graph is quoted as one argument because it holds ';' and ','. -shortest ends the output
  // with the shorter input, and both inputs last `seconds`.
  return "-f lavfi -i \"" + BarsGraph(width, height, seconds) + "," + toYuv +
         "\" -f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(sampleRate) +
         ":duration=" + std::to_string(seconds) + " -shortest ";
}

}  // namespace

std::string HdBt709Mp4() {
  return testclips::Make(
      "bars_hd709.mp4",
      Input(1280, 720, 1, "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", 44100) +
          "-c:v libx264 -preset ultrafast -color_primaries bt709 -color_trc bt709 "
          "-colorspace bt709 -color_range tv -c:a aac");
}

std::string SdUntaggedAvi() {
  return testclips::Make(
      "bars_sd.avi", Input(320, 240, 1, "scale=out_color_matrix=bt601:out_range=tv,format=yuv420p", 44100) +
                         "-c:v mpeg4 -vtag XVID -q:v 2 -c:a libmp3lame");
}

std::string FullRangeMjpegMov() {
  return testclips::Make(
      "bars_camera.mov",
      Input(320, 240, 1, "scale=out_color_matrix=bt601:out_range=full,format=yuvj422p", 16000) +
          "-c:v mjpeg -q:v 2 -c:a pcm_s16le");
}

namespace {

// The bars in 10-bit HEVC, BT.2020 with this transfer, tagged in the stream and the container,
// x265's grade parameters given (empty: none).
std::string HdrHevc(const std::string& name, const std::string& transfer, const std::string& grade) {
  // zscale reads the bars as BT.709 and writes BT.2020 with the given transfer, and npl=203 sets
  // the nominal peak it maps to.
  return testclips::Make(
      name,
      Input(320, 240, 1,
            "zscale=transfer=" + transfer +
                ":primaries=bt2020:matrix=bt2020nc:range=limited:transferin=bt709:primariesin=bt709:npl=203,"
                "format=yuv420p10le",
            48000) +
          "-c:v libx265 -preset ultrafast -x265-params 'log-level=error" +
          (grade.empty() ? "" : ":" + grade) + "' -tag:v hvc1 -color_primaries bt2020 -color_trc " +
          transfer + " -colorspace bt2020nc -color_range tv -c:a aac");
}

}  // namespace

std::string HdrHevcMov(bool hlg) {
  // The HLG clip is made without a grade; only the PQ clip gets kPqGrade.
  return hlg ? HdrHevc("bars_hlg.mov", "arib-std-b67", "")
             : HdrHevc("bars_pq.mov", "smpte2084", X265Grade(kPqGrade));
}

std::string UngradedPqMov() { return HdrHevc("bars_pq_ungraded.mov", "smpte2084", ""); }

std::string BrightGradedPqMov() {
  // A copy of kPqGrade in which only the maximum luminance and maxCll rise to 4000; the primaries,
  // white point, minimum luminance and maxFall stay as they are.
  Hdr10Grade bright = kPqGrade;
  bright.maxLuminance = bright.maxCll = 4000;
  return HdrHevc("bars_pq_4000.mov", "smpte2084", X265Grade(bright));
}

std::string HlgRgbMkv() {
  // Does not use Input: a testsrc2 picture with no sound, kept in 10-bit planar RGB and tagged
  // with an rgb matrix.
  return testclips::Make("hlg_rgb.mkv",
                         "-f lavfi -i testsrc2=size=160x120:rate=10:duration=0.5 -vf format=gbrp10le "
                         "-c:v ffv1 -color_primaries bt2020 -color_trc arib-std-b67 -colorspace rgb");
}

}  // namespace colourclips
