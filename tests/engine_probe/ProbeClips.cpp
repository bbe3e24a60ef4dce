/*
 * Builds the clips for the probe tests with testclips::Make and FFmpeg's libraries. NumberedFrames
 * encodes frames whose grey level grows by kLumaStep from one frame to the next, and FrameNumberOf
 * reads that level back from a decoded picture's centre pixel. RedCornerRotated makes an upright
 * clip, then stream-copies it through remuxWithRotation into a file that carries a display matrix,
 * and reuses that file when it already exists. TruncatedCopy and FileWithText write chosen bytes
 * into the clips folder. check turns a negative libav result into an exception that names the step
 * that failed.
 */
#include "tests/engine_probe/ProbeClips.h"

#include "engine/common/FFmpegPtr.h"
#include "tests/support/MediaClips.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace probeclips {

namespace {

// Grey levels 16 + 4 * n stay inside the video range for 50 frames and stay 4.7 RGB levels apart.
constexpr int kLumaStep = 4;
// geq sets the luma to 16+4*N for frame N, with neutral chroma. -sc_threshold 0 stops scene-change
// detection from adding key frames, since every frame differs from the last, so -g 30 alone
// decides where key frames fall.
const char* const kNumberedSource =
    "-f lavfi -i color=c=black:size=64x48:rate=25:duration=2 "
    "-vf \"geq=lum='16+4*N':cb=128:cr=128\" -g 30 -sc_threshold 0 ";

// Turns every negative libav return into an exception, so a failed step stops the clip from being
// built.
void check(int err, const char* what) {
  if (err < 0) throw std::runtime_error(std::string(what) + ": " + ff::ErrorText(err));
}

// Stream copy of source into target with a display matrix on the video stream.
void remuxWithRotation(const std::string& source, const std::string& target, int displayMatrixDegrees) {
  // The upright source has a single video stream. Only stream 0 is copied, and every packet read
  // is written to output stream 0.
  AVFormatContext* rawIn = nullptr;
  check(avformat_open_input(&rawIn, source.c_str(), nullptr, nullptr), "open clip");
  ff::InputContext in(rawIn);
  check(avformat_find_stream_info(in.get(), nullptr), "read clip");
  AVFormatContext* rawOut = nullptr;
  check(avformat_alloc_output_context2(&rawOut, nullptr, nullptr, target.c_str()), "create output");
  ff::OutputContext out(rawOut);
  AVStream* video = avformat_new_stream(out.get(), nullptr);
  check(avcodec_parameters_copy(video->codecpar, in->streams[0]->codecpar), "copy parameters");
  // Clearing the tag lets the muxer choose one that suits the target container.
  video->codecpar->codec_tag = 0;
  video->time_base = in->streams[0]->time_base;
  // The display matrix is a 3x3 matrix of int32, so it takes 9 * 4 bytes.
  auto* matrix = reinterpret_cast<int32_t*>(av_stream_new_side_data(video, AV_PKT_DATA_DISPLAYMATRIX, 9 * 4));
  if (!matrix) throw std::runtime_error("no memory for the display matrix");
  // av_display_rotation_set turns the other way round from what av_display_rotation_get reads.
  av_display_rotation_set(matrix, -displayMatrixDegrees);
  check(avio_open(&out->pb, target.c_str(), AVIO_FLAG_WRITE), "open output file");
  check(avformat_write_header(out.get(), nullptr), "write header");
  ff::Packet packet = ff::MakePacket();
  while (av_read_frame(in.get(), packet.get()) >= 0) {
    // Timestamps are rescaled because avformat_write_header may change the output stream's time
    // base.
    av_packet_rescale_ts(packet.get(), in->streams[0]->time_base, video->time_base);
    packet->stream_index = 0;
    check(av_interleaved_write_frame(out.get(), packet.get()), "write packet");
  }
  check(av_write_trailer(out.get()), "write trailer");
}

}  // namespace

// at() throws for any extension outside these four. mp4 and mkv share the same h264 settings with
// B-frames.
std::string NumberedFrames(const std::string& extension) {
  static const std::map<std::string, std::string> codecs = {
      {"mp4", "-c:v libx264 -preset veryfast -bf 3 -qp 10 -pix_fmt yuv420p"},
      {"mkv", "-c:v libx264 -preset veryfast -bf 3 -qp 10 -pix_fmt yuv420p"},
      {"ts", "-c:v mpeg2video -bf 2 -q:v 2"},
      {"avi", "-c:v mpeg4 -q:v 2"},
  };
  return testclips::Make("numbered." + extension, kNumberedSource + codecs.at(extension));
}

// The frames are grey, so green alone gives the level. Limited-range luma 16+4N maps to an RGB
// value of about 4N*255/219, and the 16 drops out. Example: frame 10 has luma 56, which gives
// green 47, and 47*219/255/4 = 10.09 rounds to 10.
int FrameNumberOf(const TFramePicture& picture) {
  if (picture.IsEmpty()) return -1;
  const uint32_t centre =
      picture.Pixels[static_cast<size_t>(picture.Height / 2) * picture.Width + picture.Width / 2];
  const double green = (centre >> 8) & 0xFF;
  return static_cast<int>(std::lround(green * 219.0 / 255.0 / kLumaStep));
}

std::string RedCornerRotated(int displayMatrixDegrees) {
  const std::string upright =
      testclips::Make("redcorner.mp4",
                      "-f lavfi -i color=c=blue:size=64x48:rate=25:duration=0.2 "
                      "-vf drawbox=x=0:y=0:w=16:h=16:color=red:t=fill -c:v libx264 -preset ultrafast "
                      "-pix_fmt yuv420p");
  // The file name carries the angle, so each angle is remuxed once and the file is reused on later
  // calls.
  const std::string target = testclips::Folder() + "rotated" + std::to_string(displayMatrixDegrees) + ".mp4";
  if (!std::filesystem::exists(target)) remuxWithRotation(upright, target, displayMatrixDegrees);
  return target;
}

// The kept size is truncated toward zero. Example: a file of 1001 bytes kept at 0.5 gives 500
// bytes.
std::string TruncatedCopy(const std::string& source, const std::string& name, double keptFraction) {
  std::ifstream in(source, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bytes.resize(static_cast<size_t>(static_cast<double>(bytes.size()) * keptFraction));
  return FileWithText(name, bytes);
}

std::string FileWithText(const std::string& name, const std::string& text) {
  const std::string path = testclips::Folder() + name;
  // Binary mode writes the bytes as given, with no line-ending translation. The temporary stream
  // closes the file before the path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace probeclips
