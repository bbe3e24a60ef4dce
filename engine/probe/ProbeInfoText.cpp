/*
 * Builds the probe's readable description of an opened source. DescribeSource writes the file,
 * size, container, duration, start and bit rate lines, then one line per stream: video goes to
 * DescribeVideo, audio to DescribeAudio, and any other type is named by its media type and codec.
 * Each stream line is then finished the same way, with its bit rate and language. The helpers only
 * append to the one stream that DescribeSource owns, and nothing is kept between calls.
 */
#include "engine/probe/ProbeInfoText.h"

#include "engine/api/ClockText.h"
#include "engine/probe/ProbeOpen.h"
#include "engine/probe/ProbePicture.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <string_view>

namespace {

// snprintf truncates to the 64-byte buffer, and the formats used here ("%.5g fps", "%.3f s") stay
// well below that length.
std::string FormatDouble(const char* format, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// Rounds to the nearest kilobit: 1,499,999 b/s gives (1499999 + 500) / 1000 = 1500 kb/s, while
// 1,499,499 gives 1499.
std::string BitRateText(int64_t bitsPerSecond) {
  return std::to_string((bitsPerSecond + 500) / 1000) + " kb/s";
}

// The profile is appended only when FFmpeg has a name for it, giving text such as "h264 (High)".
std::string CodecText(const AVCodecParameters& par) {
  std::string text = avcodec_get_name(par.codec_id);
  if (const char* profile = avcodec_profile_name(par.codec_id, par.profile))
    text += std::string(" (") + profile + ")";
  return text;
}

// Prefers the average rate and falls back to the base rate. The result is empty when neither is a
// positive fraction, and the caller skips it then. With %.5g, 30000/1001 prints as "29.97 fps".
std::string FrameRateText(const AVStream& stream) {
  AVRational rate = stream.avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = stream.r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) return {};
  return FormatDouble("%.5g fps", av_q2d(rate));
}

void DescribeVideo(std::ostringstream& out, const AVStream& stream) {
  const AVCodecParameters& par = *stream.codecpar;
  out << "Video";
  // Cover art stays under "Video" but is marked as such, and it gets no frame rate below.
  if (!IsMovingVideo(&stream)) out << " (attached picture)";
  out << ": " << CodecText(par);
  if (const char* pixels = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par.format))) out << ", " << pixels;
  out << ", " << par.width << "x" << par.height;
  // A sample aspect ratio is shown only when it is known and not square, so 1:1 is left out.
  if (par.sample_aspect_ratio.num > 0 && par.sample_aspect_ratio.den > 0 &&
      par.sample_aspect_ratio.num != par.sample_aspect_ratio.den)
    out << ", SAR " << par.sample_aspect_ratio.num << ":" << par.sample_aspect_ratio.den;
  if (IsMovingVideo(&stream)) {
    if (const std::string rate = FrameRateText(stream); !rate.empty()) out << ", " << rate;
  }
  // A rotation of 0 is false, so an upright stream adds nothing here.
  if (const int rotation = DisplayRotationDegrees(&stream))
    out << ", rotated " << rotation << " degrees clockwise";
}

void DescribeAudio(std::ostringstream& out, const AVCodecParameters& par) {
  out << "Audio: " << CodecText(par);
  if (par.sample_rate > 0) out << ", " << par.sample_rate << " Hz";
  const int channels = par.ch_layout.nb_channels;
  if (channels > 0) {
    out << ", " << channels << (channels == 1 ? " channel" : " channels");
    // The layout is printed only when the channel order is specified and the describe call reports
    // a positive length.
    char layout[64] = {};
    if (par.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC &&
        av_channel_layout_describe(&par.ch_layout, layout, sizeof layout) > 0)
      out << " (" << layout << ")";
  }
  if (const char* samples = av_get_sample_fmt_name(static_cast<AVSampleFormat>(par.format)))
    out << ", " << samples;
}

}  // namespace

std::string FormatDurationUs(int64_t us) {
  // Both negative times and the unknown timestamp read "N/A"; every other value is handed to
  // ClockText.
  if (us < 0 || us == AV_NOPTS_VALUE) return "N/A";
  return ClockText(us);
}

std::string DescribeSource(const AVFormatContext& context, const std::string& fileName, int64_t fileSize) {
  std::ostringstream out;
  out << "File: " << fileName << "\n";
  out << "Size: " << fileSize << " bytes\n";
  out << "Container: " << context.iformat->name;
  if (context.iformat->long_name) out << " (" << context.iformat->long_name << ")";
  out << "\n";
  // A zero or negative container duration reads "N/A" without reaching FormatDurationUs.
  out << "Duration: " << (context.duration > 0 ? FormatDurationUs(context.duration) : std::string("N/A"))
      << "\n";
  // start_time is in microseconds, so 1,500,000 prints as "1.500 s". A start of zero or an unknown
  // start prints no line at all.
  if (context.start_time != AV_NOPTS_VALUE && context.start_time != 0)
    out << "Start: " << FormatDouble("%.3f s", context.start_time / 1e6) << "\n";
  out << "Bit rate: " << (context.bit_rate > 0 ? BitRateText(context.bit_rate) : std::string("N/A")) << "\n";
  // Streams are numbered by their index in the container, starting at 0.
  for (unsigned i = 0; i < context.nb_streams; ++i) {
    const AVStream& stream = *context.streams[i];
    const AVCodecParameters& par = *stream.codecpar;
    out << "Stream #" << i << ": ";
    switch (par.codec_type) {
      case AVMEDIA_TYPE_VIDEO:
        DescribeVideo(out, stream);
        break;
      case AVMEDIA_TYPE_AUDIO:
        DescribeAudio(out, par);
        break;
      default: {
        const char* type = av_get_media_type_string(par.codec_type);
        out << (type ? type : "unknown") << ": " << avcodec_get_name(par.codec_id);
      }
    }
    if (par.bit_rate > 0) out << ", " << BitRateText(par.bit_rate);
    const AVDictionaryEntry* language = av_dict_get(stream.metadata, "language", nullptr, 0);
    // The "und" (undetermined) tag is hidden; any other tag is printed as it is stored.
    if (language && std::string_view(language->value) != "und") out << ", language " << language->value;
    out << "\n";
  }
  return out.str();
}
