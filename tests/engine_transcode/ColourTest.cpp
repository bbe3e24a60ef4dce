// Colours as a viewer meets them: each output decoded as a player decodes it (its colour tags, or,
// untagged, the convention for its frame size) and its colour bars measured against the source's.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "builder/OptionBuilder.h"
#include "engine/convert/picture/ColourDescription.h"
#include "engine/probe/MediaProbe.h"
#include "formats/OutputFormats.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"
#include "tests/support/ColourClips.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

using namespace transcodetest;
using colourclips::kBars;

namespace {

// An HDR10 grade as a player finds it, in the container or on the decoded frames.
struct GradeSeen {
  std::optional<AVMasteringDisplayMetadata> mastering;
  std::optional<AVContentLightMetadata> light;
};

template <class T>
std::optional<T> SideData(const uint8_t* data, size_t size) {
  if (!data || size < sizeof(T)) return std::nullopt;
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

GradeSeen GradeOf(const AVStream& stream) {
  size_t size = 0;
  GradeSeen grade;
  const uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, &size);
  grade.mastering = SideData<AVMasteringDisplayMetadata>(data, size);
  data = av_stream_get_side_data(&stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, &size);
  grade.light = SideData<AVContentLightMetadata>(data, size);
  return grade;
}

GradeSeen GradeOf(const AVFrame& frame) {
  GradeSeen grade;
  if (const AVFrameSideData* side = av_frame_get_side_data(&frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA))
    grade.mastering = SideData<AVMasteringDisplayMetadata>(side->data, side->size);
  if (const AVFrameSideData* side = av_frame_get_side_data(&frame, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL))
    grade.light = SideData<AVContentLightMetadata>(side->data, side->size);
  return grade;
}

// An RGB picture and the colour description the player read it with.
struct Seen {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel
  AVColorSpace matrixTag = AVCOL_SPC_UNSPECIFIED;
  AVColorRange rangeTag = AVCOL_RANGE_UNSPECIFIED;
  AVColorPrimaries primariesTag = AVCOL_PRI_UNSPECIFIED;
  AVColorTransferCharacteristic transferTag = AVCOL_TRC_UNSPECIFIED;
  // The HDR10 grade that sets up a display: the container's, and the first frame's (from the
  // bitstream's messages).
  GradeSeen containerGrade, firstFrameGrade;
  std::string error;
};

bool IsJpegFormat(int format) {
  return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
}

// The player's reading of a frame: its matrix tag, else BT.709 from 720 lines and BT.601 under;
// its range tag, else full for the JPEG formats and limited for the others.
void ToRgb(const AVFrame& frame, Seen& seen) {
  seen.width = frame.width;
  seen.height = frame.height;
  seen.matrixTag = frame.colorspace;
  seen.rangeTag = frame.color_range;
  seen.primariesTag = frame.color_primaries;
  seen.transferTag = frame.color_trc;
  int matrix = frame.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
  if (frame.colorspace == AVCOL_SPC_BT709) matrix = SWS_CS_ITU709;
  if (frame.colorspace == AVCOL_SPC_BT470BG || frame.colorspace == AVCOL_SPC_SMPTE170M)
    matrix = SWS_CS_ITU601;
  if (frame.colorspace == AVCOL_SPC_BT2020_NCL) matrix = SWS_CS_BT2020;
  const bool full = frame.color_range == AVCOL_RANGE_JPEG ||
                    (frame.color_range == AVCOL_RANGE_UNSPECIFIED && IsJpegFormat(frame.format));
  AVPixelFormat format = static_cast<AVPixelFormat>(frame.format);
  if (format == AV_PIX_FMT_YUVJ420P) format = AV_PIX_FMT_YUV420P;
  if (format == AV_PIX_FMT_YUVJ422P) format = AV_PIX_FMT_YUV422P;
  if (format == AV_PIX_FMT_YUVJ444P) format = AV_PIX_FMT_YUV444P;
  SwsContext* sws =
      sws_getContext(frame.width, frame.height, format, frame.width, frame.height, AV_PIX_FMT_RGB24,
                     SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
  ASSERT_NE(sws, nullptr);
  sws_setColorspaceDetails(sws, sws_getCoefficients(matrix), full ? 1 : 0,
                           sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  seen.rgb.assign(static_cast<size_t>(frame.width) * frame.height * 3, 0);
  uint8_t* planes[4] = {seen.rgb.data(), nullptr, nullptr, nullptr};
  int strides[4] = {frame.width * 3, 0, 0, 0};
  sws_scale(sws, frame.data, frame.linesize, 0, frame.height, planes, strides);
  sws_freeContext(sws);
}

// The fifth frame of the file's video (the last one in a shorter file): past the first frames,
// where rate control is still finding its feet.
Seen PlayerSees(const std::string& path) {
  Seen seen;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    seen.error = "cannot open " + path;
    return seen;
  }
  avformat_find_stream_info(format, nullptr);
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index >= 0) seen.containerGrade = GradeOf(*format->streams[index]);
  AVCodecContext* decoder = index >= 0 ? avcodec_alloc_context3(codec) : nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  AVFrame* kept = av_frame_alloc();
  int frames = 0;
  if (decoder && avcodec_parameters_to_context(decoder, format->streams[index]->codecpar) >= 0 &&
      avcodec_open2(decoder, codec, nullptr) >= 0) {
    bool draining = false;
    while (frames < 5) {
      if (!draining) {
        if (av_read_frame(format, packet) < 0) {
          draining = true;
          avcodec_send_packet(decoder, nullptr);
        } else {
          if (packet->stream_index == index) avcodec_send_packet(decoder, packet);
          av_packet_unref(packet);
        }
      }
      int err = 0;
      while (frames < 5 && (err = avcodec_receive_frame(decoder, frame)) >= 0) {
        if (++frames == 1) seen.firstFrameGrade = GradeOf(*frame);
        av_frame_unref(kept);
        av_frame_move_ref(kept, frame);
      }
      if (draining && err != AVERROR(EAGAIN) && frames < 5) break;
    }
  }
  if (frames > 0)
    ToRgb(*kept, seen);
  else
    seen.error = "no frame decoded from " + path;
  av_frame_free(&kept);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return seen;
}

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// Each bar's mean colour over the middle of the bar, away from its edges and the picture's.
std::array<Rgb, 8> BarColours(int width, int height, const std::function<Rgb(int x, int y)>& pixel) {
  std::array<Rgb, 8> bars;
  for (int i = 0; i < 8; ++i) {
    const int x0 = (i * width) / 8 + width / 32, x1 = ((i + 1) * width) / 8 - width / 32;
    const int y0 = height * 2 / 5, y1 = height * 3 / 5;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgb p = pixel(x, y);
        bars[i].r += p.r;
        bars[i].g += p.g;
        bars[i].b += p.b;
        ++n;
      }
    bars[i].r /= n;
    bars[i].g /= n;
    bars[i].b /= n;
  }
  return bars;
}

std::array<Rgb, 8> BarColours(const Seen& seen) {
  return BarColours(seen.width, seen.height, [&](int x, int y) {
    const uint8_t* p = &seen.rgb[(static_cast<size_t>(y) * seen.width + x) * 3];
    return Rgb{double(p[0]), double(p[1]), double(p[2])};
  });
}

std::array<Rgb, 8> BarColours(const TFramePicture& picture) {
  return BarColours(picture.Width, picture.Height, [&](int x, int y) {
    const uint32_t p = picture.Pixels[static_cast<size_t>(y) * picture.Width + x];
    return Rgb{double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF)};
  });
}

std::string Text(const Rgb& c) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f)", c.r, c.g, c.b);
  return text;
}

// SDR: every bar within 12 of 255 levels of the source's.
void ExpectSdrBars(const std::array<Rgb, 8>& bars) {
  for (size_t i = 0; i < kBars.size(); ++i) {
    const Rgb& c = bars[i];
    const bool near = std::abs(c.r - kBars[i].r) <= 12 && std::abs(c.g - kBars[i].g) <= 12 &&
                      std::abs(c.b - kBars[i].b) <= 12;
    EXPECT_TRUE(near) << kBars[i].name << " bar is " << Text(c) << ", the source's (" << int(kBars[i].r)
                      << ", " << int(kBars[i].g) << ", " << int(kBars[i].b) << ")";
  }
}

// HDR mapped to SDR: each bar keeps its hue (each channel over the bar's brightest within 0.15 of
// the source's), and the 75 % white is at least 100 of 255 in every channel.
void ExpectToneMappedBars(const std::array<Rgb, 8>& bars) {
  for (size_t i = 0; i + 1 < kBars.size(); ++i) {
    const Rgb& c = bars[i];
    const double brightest = std::max({c.r, c.g, c.b, 1.0});
    const double want = 191;
    const bool hue = std::abs(c.r / brightest - kBars[i].r / want) <= 0.15 &&
                     std::abs(c.g / brightest - kBars[i].g / want) <= 0.15 &&
                     std::abs(c.b / brightest - kBars[i].b / want) <= 0.15;
    EXPECT_TRUE(hue) << kBars[i].name << " bar is " << Text(c);
  }
  EXPECT_GE(std::min({bars[0].r, bars[0].g, bars[0].b}), 100) << "white bar is " << Text(bars[0]);
  EXPECT_LE(std::max({bars[7].r, bars[7].g, bars[7].b}), 12) << "black bar is " << Text(bars[7]);
}

// The PQ source's grade, within what the codec's fields keep (AV1 codes chromaticities in 1/65536,
// the least luminance in 1/16384 and the greatest in 1/256 cd/m²).
void ExpectPqGrade(const GradeSeen& seen, unsigned maxCll = colourclips::kPqGrade.maxCll,
                   unsigned maxFall = colourclips::kPqGrade.maxFall) {
  const colourclips::Hdr10Grade& want = colourclips::kPqGrade;
  ASSERT_TRUE(seen.mastering.has_value()) << "no mastering display";
  const AVMasteringDisplayMetadata& m = *seen.mastering;
  EXPECT_TRUE(m.has_primaries && m.has_luminance);
  const char* names[] = {"red", "green", "blue"};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j)
      EXPECT_NEAR(av_q2d(m.display_primaries[i][j]), want.primaries[i][j], 1e-4)
          << names[i] << (j ? " y" : " x");
  EXPECT_NEAR(av_q2d(m.white_point[0]), want.whitePoint[0], 1e-4);
  EXPECT_NEAR(av_q2d(m.white_point[1]), want.whitePoint[1], 1e-4);
  EXPECT_NEAR(av_q2d(m.max_luminance), want.maxLuminance, 0.01);
  EXPECT_NEAR(av_q2d(m.min_luminance), want.minLuminance, 1e-4);
  ASSERT_TRUE(seen.light.has_value()) << "no content light level";
  EXPECT_EQ(seen.light->MaxCLL, maxCll);
  EXPECT_EQ(seen.light->MaxFALL, maxFall);
}

void ExpectNoGrade(const GradeSeen& seen) {
  EXPECT_FALSE(seen.mastering.has_value()) << "a mastering display on an SDR picture";
  EXPECT_FALSE(seen.light.has_value()) << "a content light level on an SDR picture";
}

struct Source {
  const char* name;
  std::string (*make)();
  bool hdr;
};

std::string HlgMov() { return colourclips::HdrHevcMov(true); }
std::string PqMov() { return colourclips::HdrHevcMov(false); }

const Source kSources[] = {
    {"hd709", colourclips::HdBt709Mp4, false},
    {"sd_untagged", colourclips::SdUntaggedAvi, false},
    {"camera_full_range", colourclips::FullRangeMjpegMov, false},
    {"hlg", HlgMov, true},
    {"pq", PqMov, true},
};

// The records the option builder fills for this format with everything on automatic.
std::pair<TInputOptions, TOutputOptions> RecordsFor(const formats::OutputFormat& format,
                                                    const std::string& source, const std::string& outName) {
  DialogSnapshot dialog;
  dialog.formatIndex = static_cast<int>(&format - formats::kOutputFormats);
  dialog.outPath = OutPath("");
  const ProbeView probe{source, "", 0};
  const TInputOptions in = BuildInputOptions(dialog, probe);
  TOutputOptions out = BuildOutputOptions(dialog, probe, NamingContext{});
  out.FileName = OutPath(outName + out.FileExt);
  out.Overwrite = true;
  return {in, out};
}

std::vector<int> FormatsWithPicture() {
  std::vector<int> list;
  for (size_t i = 0; i < std::size(formats::kOutputFormats); ++i)
    if (!formats::kOutputFormats[i].audioOnly) list.push_back(static_cast<int>(i));
  return list;
}

using Param = std::tuple<int, int>;  // catalogue row, source

class ColourTable : public ::testing::TestWithParam<Param> {};

TEST_P(ColourTable, PlayerSeesTheSourcesBars) {
  const formats::OutputFormat& format = formats::kOutputFormats[std::get<0>(GetParam())];
  const Source& source = kSources[std::get<1>(GetParam())];
  const auto [in, out] = RecordsFor(format, source.make(),
                                    std::string("colour_") + std::string(format.name) + "_" + source.name);
  const RunOutcome run = Convert(in, out);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const Seen seen = PlayerSees(out.FileName);
  ASSERT_TRUE(seen.error.empty()) << seen.error;
  SCOPED_TRACE("output " + std::to_string(seen.width) + "x" + std::to_string(seen.height) + ", tags " +
               av_color_space_name(seen.matrixTag) + " " + av_color_range_name(seen.rangeTag));
  if (source.hdr && (format.name == "hevc" || format.name == "av1")) {
    // Kept as HDR: the source's own description, which a player reads to show it.
    const AVColorTransferCharacteristic transfer =
        std::string(source.name) == "hlg" ? AVCOL_TRC_ARIB_STD_B67 : AVCOL_TRC_SMPTE2084;
    EXPECT_EQ(seen.transferTag, transfer) << av_color_transfer_name(seen.transferTag);
    EXPECT_EQ(seen.primariesTag, AVCOL_PRI_BT2020) << av_color_primaries_name(seen.primariesTag);
    EXPECT_EQ(seen.matrixTag, AVCOL_SPC_BT2020_NCL) << av_color_space_name(seen.matrixTag);
    if (std::string(source.name) == "pq") {
      // The grade reaches the display both ways: through the container and through the bitstream.
      SCOPED_TRACE("grade");
      {
        SCOPED_TRACE("in the container");
        ExpectPqGrade(seen.containerGrade);
      }
      SCOPED_TRACE("on the first frame");
      ExpectPqGrade(seen.firstFrameGrade);
    }
  } else if (source.hdr) {
    ExpectToneMappedBars(BarColours(seen));
    ExpectNoGrade(seen.containerGrade);
    ExpectNoGrade(seen.firstFrameGrade);
  } else {
    ExpectSdrBars(BarColours(seen));
  }
}

std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
  // The command-line name: letters and digits, as test names must be ("MP4 (HEVC)" is "hevc").
  return std::string(formats::kOutputFormats[std::get<0>(info.param)].name) + "_" +
         kSources[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(EveryFormatWithPicture, ColourTable,
                         ::testing::Combine(::testing::ValuesIn(FormatsWithPicture()),
                                            ::testing::Range(0, static_cast<int>(std::size(kSources)))),
                         ParamName);

// The ungraded PQ clip remuxed into Matroska with kPqGrade in its container alone, as a muxing tool
// that took the grade from elsewhere leaves it.
std::string ContainerGradedPqMkv() {
  const std::string path = OutPath("pq_container_graded.mkv");
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, colourclips::UngradedPqMov().c_str(), nullptr, nullptr) < 0) return {};
  AVFormatContext* out = nullptr;
  bool ok = avformat_find_stream_info(in, nullptr) >= 0 &&
            avformat_alloc_output_context2(&out, nullptr, "matroska", path.c_str()) >= 0;
  const colourclips::Hdr10Grade& g = colourclips::kPqGrade;
  const auto q = [](double value, int unit) {
    return AVRational{static_cast<int>(std::lround(value * unit)), unit};
  };
  for (unsigned i = 0; ok && i < in->nb_streams; ++i) {
    AVStream* st = avformat_new_stream(out, nullptr);
    ok = st && avcodec_parameters_copy(st->codecpar, in->streams[i]->codecpar) >= 0;
    if (!ok) continue;
    st->codecpar->codec_tag = 0;  // MP4's tags are not Matroska's
    if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    auto* m = reinterpret_cast<AVMasteringDisplayMetadata*>(av_stream_new_side_data(
        st, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, sizeof(AVMasteringDisplayMetadata)));
    auto* light = reinterpret_cast<AVContentLightMetadata*>(
        av_stream_new_side_data(st, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, sizeof(AVContentLightMetadata)));
    ok = m && light;
    if (!ok) continue;
    *m = AVMasteringDisplayMetadata{};
    for (int c = 0; c < 3; ++c)
      for (int j = 0; j < 2; ++j) m->display_primaries[c][j] = q(g.primaries[c][j], 50000);
    m->white_point[0] = q(g.whitePoint[0], 50000);
    m->white_point[1] = q(g.whitePoint[1], 50000);
    m->max_luminance = q(g.maxLuminance, 10000);
    m->min_luminance = q(g.minLuminance, 10000);
    m->has_primaries = m->has_luminance = 1;
    *light = AVContentLightMetadata{g.maxCll, g.maxFall};
  }
  ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
       avformat_write_header(out, nullptr) >= 0;
  AVPacket* packet = av_packet_alloc();
  while (ok && av_read_frame(in, packet) >= 0) {
    av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                         out->streams[packet->stream_index]->time_base);
    packet->pos = -1;
    ok = av_interleaved_write_frame(out, packet) >= 0;
    av_packet_unref(packet);
  }
  ok = ok && av_write_trailer(out) >= 0;
  av_packet_free(&packet);
  if (out) avio_closep(&out->pb);
  avformat_free_context(out);
  avformat_close_input(&in);
  return ok ? path : std::string();
}

// The grade reaches the output from wherever the source keeps it, converted or copied; an option
// line's own value wins over the source's, in the bitstream and the container alike.
TEST(Hdr10Grade, KeptFromWhereverTheSourceKeepsIt) {
  const std::string containerGraded = ContainerGradedPqMkv();
  ASSERT_FALSE(containerGraded.empty());
  {
    SCOPED_TRACE("the remuxed source: graded in its container, not in its bitstream");
    const Seen source = PlayerSees(containerGraded);
    ExpectPqGrade(source.containerGrade);
    EXPECT_FALSE(source.firstFrameGrade.mastering.has_value());
  }
  const std::string bitstreamGraded = colourclips::HdrHevcMov(false);
  const struct {
    const char* name;
    const std::string& source;
    const char* format;
    bool copy;
    const char* optionLine;
    bool inContainer, onFirstFrame;  // where the grade is looked for
    unsigned maxCll, maxFall;
  } cases[] = {
      {"container's grade into AV1", containerGraded, "av1", false, "", true, true, 940, 310},
      {"container's grade copied into MP4 (HEVC)", containerGraded, "hevc", true, "", true, false, 940, 310},
      {"bitstream's grade copied into MP4 (HEVC)", bitstreamGraded, "hevc", true, "", true, true, 940, 310},
      {"option line's max-cll into HEVC", bitstreamGraded, "hevc", false, "x265-params=max-cll=500,100", true,
       true, 500, 100},
      {"option line's content-light into AV1", bitstreamGraded, "av1", false,
       "svtav1-params=content-light=500,100", true, true, 500, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [in, out] = RecordsFor(*formats::FindByName(c.format), c.source,
                                "grade_" + std::to_string(&c - cases) + "_" + c.format);
    out.CopyCompatible = c.copy;
    if (*c.optionLine) out.ExtOptions += std::string(out.ExtOptions.empty() ? "" : "\r\n") + c.optionLine;
    const RunOutcome run = Convert(in, out);
    ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
    EXPECT_EQ(run.Logged("Video is copied"), c.copy) << run.Log();
    const Seen seen = PlayerSees(out.FileName);
    ASSERT_TRUE(seen.error.empty()) << seen.error;
    if (c.inContainer) {
      SCOPED_TRACE("in the container");
      ExpectPqGrade(seen.containerGrade, c.maxCll, c.maxFall);
    }
    if (c.onFirstFrame) {
      SCOPED_TRACE("on the first frame");
      ExpectPqGrade(seen.firstFrameGrade, c.maxCll, c.maxFall);
    }
  }
}

// Tone mapping fits the source's brightest light into SDR's white: a master graded for 4000 cd/m²
// keeps its highlights apart by showing its 203 cd/m² white darker than a master of the usual 1000,
// though its grade is only in its bitstream's SEI messages.
TEST(ToneMapping, FollowsTheBrightnessTheSourceWasGradedFor) {
  std::array<Rgb, 8> bars[2];
  const std::string sources[2] = {colourclips::UngradedPqMov(), colourclips::BrightGradedPqMov()};
  for (int i = 0; i < 2; ++i) {
    const auto [in, out] =
        RecordsFor(*formats::FindByName("mp4"), sources[i], "peak_" + std::to_string(i) + "_mp4");
    const RunOutcome run = Convert(in, out);
    ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
    const Seen seen = PlayerSees(out.FileName);
    ASSERT_TRUE(seen.error.empty()) << seen.error;
    bars[i] = BarColours(seen);
  }
  const Rgb& usual = bars[0][0];
  const Rgb& bright = bars[1][0];
  {
    SCOPED_TRACE("the settings dialog's source preview shows the white the output will have");
    auto probe = CreateMediaProbe();
    ASSERT_TRUE(probe->LoadFile(sources[1], "")) << probe->LastError();
    ASSERT_TRUE(probe->SeekFrame(400000, probe->VideoStreamIndex()));
    EXPECT_NEAR(BarColours(probe->ReadFramePicture(probe->VideoStreamIndex()))[0].g, bright.g, 3);
  }
  SCOPED_TRACE("white from the 1000 master " + std::to_string(usual.g) + ", from the 4000 master " +
               std::to_string(bright.g));
  EXPECT_LT(bright.g, usual.g - 5);
  EXPECT_GT(bright.g, 40);  // still a light grey, not lost
  // Grey stays grey.
  EXPECT_NEAR(bright.r, bright.g, 4);
  EXPECT_NEAR(bright.b, bright.g, 4);
}

// A picture that crosses 720 lines changes the matrix a player assumes for it: an SD source made HD
// and an HD source made SD keep their colours, tagged or not.
TEST(ColourSizes, CrossingBetweenSdAndHdKeepsTheColours) {
  struct Case {
    const char* format;
    const Source& source;
    const char* frameSize;
  };
  const Case cases[] = {
      {"AVI", kSources[1], "1280x720"},  // untagged both ways: BT.601 in, BT.709 out
      {"MP4", kSources[1], "1280x720"}, {"WMV", kSources[2], "1280x720"},  // full range in, limited out
      {"AVI", kSources[0], "352x288"},  {"FLV", kSources[0], "320x240"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.frameSize + " from " + c.source.name);
    const formats::OutputFormat* format = formats::FindByName(c.format);
    ASSERT_NE(format, nullptr);
    auto [in, out] = RecordsFor(*format, c.source.make(),
                                std::string("size_") + c.format + "_" + c.frameSize + "_" + c.source.name);
    out.FrameSize = c.frameSize;
    const RunOutcome run = Convert(in, out);
    ASSERT_TRUE(run.result.finished) << run.result.message;
    const Seen seen = PlayerSees(out.FileName);
    ASSERT_TRUE(seen.error.empty()) << seen.error;
    ExpectSdrBars(BarColours(seen));
  }
}

// Where the codec or the container holds a colour description, the output carries one that says
// what its pixels are: the matrix a player would otherwise guess for the size, BT.709 SDR for an
// HDR source.
TEST(ColourTags, WrittenWhereCodecOrContainerHoldsThem) {
  struct Case {
    const char* format;
    const Source& source;
    bool hd;  // the output's matrix is BT.709's; otherwise BT.601's (either of its two names)
  };
  const Source& hd = kSources[0];
  const Source& hlg = kSources[3];
  const Case cases[] = {
      {"MP4", hd, true},    // H.264's VUI and the colr box
      {"MOV", hlg, false},  // 320x240: BT.601's matrix on a BT.709 SDR picture
      {"MKV", hlg, false},  // Matroska's colour elements
      {"DVD", hd, false},   // MPEG-2's sequence display extension
      {"SVCD", hd, false}, {"M2V", hlg, false}, {"iPod", hd, false},  // MPEG-4 Part 2 in MP4: the colr box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " from " + c.source.name);
    const formats::OutputFormat* format = formats::FindByName(c.format);
    ASSERT_NE(format, nullptr);
    const auto [in, out] =
        RecordsFor(*format, c.source.make(), std::string("tags_") + c.format + "_" + c.source.name);
    const RunOutcome run = Convert(in, out);
    ASSERT_TRUE(run.result.finished) << run.result.message;
    const Seen seen = PlayerSees(out.FileName);
    ASSERT_TRUE(seen.error.empty()) << seen.error;
    if (c.hd)
      EXPECT_EQ(seen.matrixTag, AVCOL_SPC_BT709) << av_color_space_name(seen.matrixTag);
    else
      EXPECT_TRUE(seen.matrixTag == AVCOL_SPC_BT470BG || seen.matrixTag == AVCOL_SPC_SMPTE170M)
          << av_color_space_name(seen.matrixTag);
    EXPECT_EQ(seen.transferTag, AVCOL_TRC_BT709) << av_color_transfer_name(seen.transferTag);
    EXPECT_EQ(seen.primariesTag, AVCOL_PRI_BT709) << av_color_primaries_name(seen.primariesTag);
    EXPECT_EQ(seen.rangeTag, AVCOL_RANGE_MPEG) << av_color_range_name(seen.rangeTag);
  }
}

// The settings dialog's source preview, its output preview ("预览效果") and the live preview of a
// run all show an HDR source tone-mapped, as the output will be; the log says so once.
TEST(ToneMapping, PreviewsShowTheMappedPictureAndTheLogSaysItOnce) {
  const std::string source = colourclips::HdrHevcMov(true);
  auto probe = CreateMediaProbe();
  ASSERT_TRUE(probe->LoadFile(source, "")) << probe->LastError();
  ASSERT_TRUE(probe->SeekFrame(400000, probe->VideoStreamIndex()));
  {
    SCOPED_TRACE("source preview");
    ExpectToneMappedBars(BarColours(probe->ReadFramePicture(probe->VideoStreamIndex())));
  }
  const auto [in, out] = RecordsFor(*formats::FindByName("MP4"), source, "preview_hlg");
  TFramePicture dialogPicture;
  ASSERT_TRUE(probe->ReadOutputPicture(in, out, 400000, dialogPicture)) << probe->LastError();
  {
    SCOPED_TRACE("output preview");
    ExpectToneMappedBars(BarColours(dialogPicture));
  }

  TFramePicture live;
  std::vector<std::string> log;
  TranscodeCallbacks callbacks;
  callbacks.log = [&](TLogLevel, const std::string& line) { log.push_back(line); };
  callbacks.wantPreview = [] { return true; };
  callbacks.previewFrame = [&](const TFramePicture& picture) { live = picture; };
  PauseStop control;
  const TranscodeResult result = RunTranscode(in, out, TranscodeSettings{}, control, callbacks);
  ASSERT_TRUE(result.finished) << result.message;
  ASSERT_FALSE(live.IsEmpty());
  {
    SCOPED_TRACE("live preview");
    ExpectToneMappedBars(BarColours(live));
  }
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(),
                    [](const std::string& line) { return line.find("tone-mapped") != std::string::npos; }),
      1)
      << testing::PrintToString(log);
}

// An HDR source in a pixel format the mapping does not read is refused before anything is written,
// rather than written washed out.
TEST(ToneMapping, HdrThatCannotBeMappedIsRefusedWithAClearMessage) {
  const auto [in, out] = RecordsFor(*formats::FindByName("MP4"), colourclips::HlgRgbMkv(), "refused_hlg_rgb");
  std::filesystem::remove(out.FileName);
  const RunOutcome run = Convert(in, out);
  EXPECT_TRUE(run.result.failed);
  EXPECT_NE(run.result.message.find("cannot be tone-mapped"), std::string::npos) << run.result.message;
  EXPECT_FALSE(std::filesystem::exists(out.FileName));
}

// The rule for the output's description, and the switch that keeps HDR for outputs that carry it.
TEST(ColourChoice, ConventionForTheOutputSizeAndTheKeepHdrSwitch) {
  const ff::ColourDescription hlg{AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, AVCOL_PRI_BT2020,
                                  AVCOL_TRC_ARIB_STD_B67};
  const ff::ColourDescription camera{AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG, AVCOL_PRI_BT470BG, AVCOL_TRC_BT709};
  struct Case {
    const char* name;
    ff::ColourDescription source;
    ff::OutputColourRequest request;
    ff::ColourDescription expected;
    bool toneMap;
  };
  const Case cases[] = {
      {"HLG to SD",
       hlg,
       {480, AV_PIX_FMT_YUV420P, false},
       {AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, AVCOL_PRI_BT709, AVCOL_TRC_BT709},
       true},
      {"HLG to HD",
       hlg,
       {1080, AV_PIX_FMT_YUV420P, false},
       {AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCOL_PRI_BT709, AVCOL_TRC_BT709},
       true},
      {"HLG kept", hlg, {1080, AV_PIX_FMT_YUV420P10, true}, hlg, false},
      {"camera to MJPEG",
       camera,
       {240, AV_PIX_FMT_YUVJ420P, true},
       {AVCOL_SPC_SMPTE170M, AVCOL_RANGE_JPEG, AVCOL_PRI_BT470BG, AVCOL_TRC_BT709},
       false},
      {"camera to PAL DVD",
       camera,
       {576, AV_PIX_FMT_YUV420P, false},
       {AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, AVCOL_PRI_BT470BG, AVCOL_TRC_BT709},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ff::OutputColourChoice choice = ff::ChooseOutputColour(c.source, c.request);
    EXPECT_EQ(choice.colour.Text(), c.expected.Text());
    EXPECT_EQ(choice.toneMap, c.toneMap);
  }
}

}  // namespace
