// Interlaced recordings as people have them (a broadcast's H.264 fields, a DV tape's, a capture
// whose woven frames claim to be progressive) come out as a player should show them: progressive
// outputs without combing, MPEG-2 outputs at the source's height with their fields kept and flagged.
// The pictures are judged as FFmpeg's idet filter reads them back.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

#include "engine/common/FFmpegPtr.h"
#include "engine/common/FilterPipe.h"
#include "engine/probe/OutputPicture.h"
#include "tests/engine_transcode/DialogRecords.h"
#include "tests/engine_transcode/OutputProbe.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"
#include "tests/support/EverydayClips.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

using namespace transcodetest;

namespace {

// What a file's decoded pictures say of their fields, and what idet sees in them.
struct FieldReading {
  int frames = 0;
  int flaggedInterlaced = 0;
  int flaggedTopFirst = 0;  // of those flagged interlaced
  // idet's verdicts frame by frame (its multiple-frame verdicts carry one combed frame on for
  // several: the deinterlacer's first frame has no neighbours to take the other field from).
  int tff = 0, bff = 0, progressive = 0;

  int Judged() const { return tff + bff + progressive; }
};

int Count(const AVFrame& frame, const char* key) {
  const AVDictionaryEntry* entry = av_dict_get(frame.metadata, key, nullptr, 0);
  return entry ? std::atoi(entry->value) : 0;
}

FieldReading ReadFields(const std::string& path) {
  FieldReading reading;
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return reading;
  ff::InputContext format(raw);
  if (avformat_find_stream_info(raw, nullptr) < 0) return reading;
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index < 0) return reading;
  ff::CodecContext decoder(avcodec_alloc_context3(codec));
  avcodec_parameters_to_context(decoder.get(), raw->streams[index]->codecpar);
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return reading;
  ff::FilterPipe idet;
  ff::Packet packet = ff::MakePacket();
  ff::Frame frame = ff::MakeFrame();
  ff::Frame judged = ff::MakeFrame();
  const auto take = [&](AVFrame* f) {
    if (f && !idet.graph) {
      std::string error;
      const std::string args = "video_size=" + std::to_string(f->width) + "x" + std::to_string(f->height) +
                               ":pix_fmt=" + std::to_string(f->format) + ":time_base=1/25:pixel_aspect=1/1";
      if (!ff::BuildFilterPipe(AVMEDIA_TYPE_VIDEO, args, "idet", &ff::QuietLogSink(), idet, error)) return;
    }
    if (!idet.graph) return;
    if (f) f->pts = reading.frames;
    if (av_buffersrc_add_frame(idet.source, f) < 0) return;
    while (av_buffersink_get_frame(idet.sink, judged.get()) >= 0) {
      reading.tff = Count(*judged, "lavfi.idet.single.tff");
      reading.bff = Count(*judged, "lavfi.idet.single.bff");
      reading.progressive = Count(*judged, "lavfi.idet.single.progressive");
      av_frame_unref(judged.get());
    }
  };
  const auto drain = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
      ++reading.frames;
      if (frame->interlaced_frame) {
        ++reading.flaggedInterlaced;
        if (frame->top_field_first) ++reading.flaggedTopFirst;
      }
      take(frame.get());
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(raw, packet.get()) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0) drain();
    av_packet_unref(packet.get());
  }
  avcodec_send_packet(decoder.get(), nullptr);
  drain();
  take(nullptr);
  return reading;
}

enum class Expect { Progressive, FieldsTopFirst, FieldsBottomFirst, Combed };

struct Source {
  const char* name;
  std::string (*make)();
};
const Source kBroadcast{"broadcast", everydayclips::InterlacedBroadcastTs};
const Source kDv{"dv", everydayclips::DvCaptureBottomFirst};
const Source kWoven{"woven", everydayclips::WovenCaptureCodedProgressive};

struct InterlaceCase {
  const char* format;  // the dialog's item
  Source source;
  Expect expect;
  int32_t choice = 0;  // the record's Deinterlace
  // A picture too small for idet to see combing in (it cannot judge a single frame): only the log
  // and the frames' flags are read.
  bool tooSmallToJudge = false;
};

// Every format with a picture, the three sources spread over them; the MPEG-2 formats at the
// source's height keep its fields, a DVD of another height does not.
const InterlaceCase kCases[] = {
    {"VCD", kDv, Expect::Progressive},
    {"SVCD", kDv, Expect::FieldsBottomFirst},
    {"DVD", kDv, Expect::FieldsBottomFirst},
    {"DVD", kBroadcast, Expect::Progressive},
    {"3GP", kWoven, Expect::Progressive, 0, true},
    {"AVI", kBroadcast, Expect::Progressive},
    {"FLV", kDv, Expect::Progressive},
    {"iPod", kWoven, Expect::Progressive},
    {"MKV", kBroadcast, Expect::Progressive},
    {"MOV", kDv, Expect::Progressive},
    {"MP4", kWoven, Expect::Progressive},
    {"OGG", kBroadcast, Expect::Progressive},
    {"PSP", kDv, Expect::Progressive},
    {"RM10", kWoven, Expect::Progressive},
    {"RM20", kBroadcast, Expect::Progressive},
    {"SWF", kDv, Expect::Progressive},
    {"WMV", kWoven, Expect::Progressive},
    {"M1V", kBroadcast, Expect::Progressive},
    {"M2V", kBroadcast, Expect::FieldsTopFirst},
    {"M2V", kWoven, Expect::FieldsTopFirst},
    {"WebM", kBroadcast, Expect::Progressive},
    {"MP4 (HEVC)", kWoven, Expect::Progressive},
    {"MKV (AV1)", kBroadcast, Expect::Progressive},
    {"GIF", kDv, Expect::Progressive},
    // The choice overrides: deinterlacing into a DVD when always asked, and never when never.
    {"DVD", kDv, Expect::Progressive, 1},
    {"MP4", kBroadcast, Expect::Combed, 2},
};

class InterlacedSources : public ::testing::TestWithParam<int> {};

TEST_P(InterlacedSources, ShowWithoutCombingOrWithTheirFieldsKept) {
  const InterlaceCase& c = kCases[GetParam()];
  DialogRecords records = RecordsFromDialog(c.source.make(), c.format, OutPath("interlace/"));
  records.output.Deinterlace = c.choice;
  records.output.FileName = OutPath("interlace/") + std::to_string(GetParam()) + "_" + c.source.name +
                            "_(new)" + records.output.FileExt;
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const FieldReading out = ReadFields(records.output.FileName);
  ASSERT_GT(out.frames, 0);
  // idet judges frames with motion between their fields; the sources move everywhere.
  if (!c.tooSmallToJudge) {
    ASSERT_GE(out.Judged() * 2, out.frames) << out.Judged() << " of " << out.frames;
  }
  const std::string counts = "tff " + std::to_string(out.tff) + ", bff " + std::to_string(out.bff) +
                             ", progressive " + std::to_string(out.progressive) + "\n" + run.Log();
  switch (c.expect) {
    case Expect::Progressive:
      if (!c.tooSmallToJudge) {
        EXPECT_GE(out.progressive * 10, out.Judged() * 9) << counts;
      }
      EXPECT_EQ(out.flaggedInterlaced, 0) << counts;
      EXPECT_TRUE(run.Logged("deinterlaced")) << counts;
      break;
    case Expect::FieldsTopFirst:
    case Expect::FieldsBottomFirst: {
      const bool top = c.expect == Expect::FieldsTopFirst;
      EXPECT_GE((top ? out.tff : out.bff) * 10, out.Judged() * 9) << counts;
      EXPECT_EQ(out.flaggedInterlaced, out.frames) << counts;
      EXPECT_EQ(out.flaggedTopFirst, top ? out.frames : 0) << counts;
      EXPECT_TRUE(run.Logged(std::string("kept interlaced, ") + (top ? "top" : "bottom") + " field first"))
          << counts;
      const testprobe::FileFacts facts = testprobe::ProbeOutput(records.output.FileName);
      const testprobe::FileFacts source = testprobe::ProbeOutput(records.input.FileName);
      EXPECT_EQ(facts.video.height, source.video.height);
      break;
    }
    case Expect::Combed:
      EXPECT_GT(out.tff, out.progressive) << counts;
      EXPECT_FALSE(run.Logged("deinterlaced")) << counts;
      break;
  }
}

std::string CaseName(const ::testing::TestParamInfo<int>& info) {
  const InterlaceCase& c = kCases[info.param];
  std::string name;
  for (const char* p = c.format; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  name += std::string("_") + c.source.name;
  if (c.choice == 1) name += "_always";
  if (c.choice == 2) name += "_never";
  return name;
}

INSTANTIATE_TEST_SUITE_P(FormatsWithAPicture, InterlacedSources,
                         ::testing::Range(0, static_cast<int>(std::size(kCases))), CaseName);

// A progressive source gets no deinterlacing: its pictures come out as they do without the check.
TEST(ProgressiveSource, IsLeftUntouched) {
  DialogRecords automatic =
      RecordsFromDialog(everydayclips::LandscapeMp4(), "AVI", OutPath("interlace/progressive_auto/"));
  DialogRecords never =
      RecordsFromDialog(everydayclips::LandscapeMp4(), "AVI", OutPath("interlace/progressive_never/"));
  never.output.Deinterlace = 2;
  const RunOutcome autoRun = Convert(automatic.input, automatic.output);
  const RunOutcome neverRun = Convert(never.input, never.output);
  ASSERT_TRUE(autoRun.result.finished) << autoRun.result.message;
  ASSERT_TRUE(neverRun.result.finished) << neverRun.result.message;
  EXPECT_FALSE(autoRun.Logged("interlaced")) << autoRun.Log();
  const testprobe::Luma a = testprobe::FirstFrameLuma(automatic.output.FileName);
  const testprobe::Luma b = testprobe::FirstFrameLuma(never.output.FileName);
  ASSERT_FALSE(a.plane.empty());
  EXPECT_EQ(a.plane, b.plane);
}

// The share of a picture's pixels that stand out from both lines around them in the same
// direction, by more than a faint edge: the comb's teeth where two fields show different moments.
double CombShare(const TFramePicture& picture) {
  const auto green = [&](int x, int y) {
    return static_cast<int>((picture.Pixels[static_cast<size_t>(y) * picture.Width + x] >> 8) & 0xFF);
  };
  int64_t teeth = 0;
  for (int y = 1; y + 1 < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) {
      const int above = green(x, y) - green(x, y - 1), below = green(x, y) - green(x, y + 1);
      if (above * below > 20 * 20) ++teeth;
    }
  return static_cast<double>(teeth) / (static_cast<double>(picture.Width) * picture.Height);
}

// The output preview shows the picture deinterlaced, as the conversion makes it.
TEST(OutputPreview, ShowsTheInterlacedSourceDeinterlaced) {
  DialogRecords records =
      RecordsFromDialog(everydayclips::InterlacedBroadcastTs(), "MP4", OutPath("interlace/"));
  TFramePicture deinterlaced, combed;
  std::string error;
  ASSERT_TRUE(ReadOutputPicture(records.input, records.output, 500000, deinterlaced, error)) << error;
  records.output.Deinterlace = 2;
  ASSERT_TRUE(ReadOutputPicture(records.input, records.output, 500000, combed, error)) << error;
  EXPECT_GT(CombShare(combed), 0.01);
  EXPECT_LT(CombShare(deinterlaced), CombShare(combed) / 5);
}

// RealMedia keeps every picture in one packet of less than 64 kB: a phone's grainy 4K video goes
// into RM20, made smaller as the log says.
TEST(RealMediaPackets, PhoneFourKFitsInRm20) {
  const DialogRecords records =
      RecordsFromDialog(everydayclips::Phone4kPortraitMov(), "RM20", OutPath("interlace/rm4k/"));
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  EXPECT_TRUE(run.Logged("changed to")) << run.Log();
  AVFormatContext* raw = nullptr;
  ASSERT_GE(avformat_open_input(&raw, records.output.FileName.c_str(), nullptr, nullptr), 0);
  ff::InputContext format(raw);
  ff::Packet packet = ff::MakePacket();
  int pictures = 0;
  while (av_read_frame(raw, packet.get()) >= 0) {
    if (raw->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      ++pictures;
      EXPECT_LT(packet->size, 65536);
    }
    av_packet_unref(packet.get());
  }
  EXPECT_GE(pictures, 2);
  const testprobe::FileFacts facts = testprobe::ProbeOutput(records.output.FileName);
  // Upright still: taller than wide.
  EXPECT_GT(facts.video.height, facts.video.width);
}

}  // namespace
