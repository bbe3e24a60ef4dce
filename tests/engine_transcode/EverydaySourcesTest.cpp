// The kinds of source people actually have, converted with the records the option builder makes
// for the formats where each went wrong: AVI with MP3 or AC-3 audio, recordings put end to end,
// programmes that change their parameters, a subtitle track that outlasts the media, and damage
// in the middle of a file.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "builder/OptionBuilder.h"
#include "engine/common/FFmpegPtr.h"
#include "tests/engine_transcode/OutputProbe.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"
#include "tests/support/EverydayClips.h"

using namespace transcodetest;

namespace {

struct Records {
  TInputOptions input;
  TOutputOptions output;
};

// What the window would hand the engine for this source with the format chosen and everything
// else left as the dialog starts.
Records RecordsFor(const std::string& source, std::string_view format) {
  DialogSnapshot dialog;
  const auto chosen = std::find(choices::kFormats.begin(), choices::kFormats.end(), format);
  if (chosen == choices::kFormats.end()) throw std::invalid_argument("no format " + std::string(format));
  dialog.formatIndex = static_cast<int>(chosen - choices::kFormats.begin());
  dialog.outPath = OutPath("");
  dialog.overwriteChecked = true;
  const ProbeView probe{source, "", 0};
  Records records;
  records.output = BuildOutputOptions(dialog, probe, NamingContext{RegularFileExists, {}});
  records.input = BuildInputOptions(dialog, probe);
  return records;
}

RunOutcome ConvertTo(const std::string& source, std::string_view format, std::string* outputPath = nullptr) {
  const Records records = RecordsFor(source, format);
  if (outputPath) *outputPath = records.output.FileName;
  return Convert(records.input, records.output);
}

// The time stamps of the audio packets, in the stream's time base.
std::vector<int64_t> AudioPacketTimes(const std::string& path) {
  std::vector<int64_t> times;
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return times;
  ff::InputContext input(raw);
  const int audio = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  ff::Packet packet = ff::MakePacket();
  while (audio >= 0 && av_read_frame(raw, packet.get()) >= 0) {
    if (packet->stream_index == audio) times.push_back(packet->dts);
    av_packet_unref(packet.get());
  }
  return times;
}

// A copy of an MKV whose MP3 audio frame at about atSec has its side information overwritten: the
// decoder refuses that one frame, everything else plays.
std::string WithOneBadAudioFrame(const std::string& source, const std::string& name, double atSec) {
  const std::string path = testclips::Folder() + name;
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, source.c_str(), nullptr, nullptr) < 0)
    throw std::runtime_error("open " + source);
  ff::InputContext input(raw);
  const int audio = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  const AVRational timeBase = raw->streams[audio]->time_base;
  int64_t blockPos = -1;
  ff::Packet packet = ff::MakePacket();
  while (blockPos < 0 && av_read_frame(raw, packet.get()) >= 0) {
    if (packet->stream_index == audio && packet->pts * av_q2d(timeBase) >= atSec) blockPos = packet->pos;
    av_packet_unref(packet.get());
  }
  std::ifstream in(source, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The MPEG audio frame header follows the block's few header bytes.
  size_t header = std::string::npos;
  for (size_t i = blockPos; blockPos >= 0 && i < static_cast<size_t>(blockPos) + 16 && i + 40 < bytes.size();
       ++i)
    if (static_cast<unsigned char>(bytes[i]) == 0xFF &&
        (static_cast<unsigned char>(bytes[i + 1]) & 0xE0) == 0xE0) {
      header = i;
      break;
    }
  if (header == std::string::npos) throw std::runtime_error("no MP3 frame found in " + source);
  std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(header) + 4, 32, '\xFF');
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

struct EverydayCase {
  const char* name;
  std::function<std::string()> source;
  const char* format;
  double lengthSec;  // of each output stream
  const char* videoCodec;
  const char* audioCodec;
};

std::string EverydayCaseName(const ::testing::TestParamInfo<EverydayCase>& param) { return param.param.name; }
void PrintTo(const EverydayCase& c, std::ostream* out) { *out << c.name; }

void ExpectWhole(const EverydayCase& c, const RunOutcome& run, const std::string& path) {
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const auto facts = testprobe::ProbeOutput(path);
  ASSERT_TRUE(facts.opened) << facts.error;
  EXPECT_EQ(facts.video.codec, c.videoCodec);
  EXPECT_EQ(facts.audio.codec, c.audioCodec);
  EXPECT_NEAR(facts.video.durationSec, c.lengthSec, 0.12);
  EXPECT_NEAR(facts.audio.durationSec, c.lengthSec, 0.12);
  EXPECT_NEAR(facts.video.firstSec, 0, 0.05);
  // No two audio packets share a time stamp: the encoder was given sample-exact times.
  const std::vector<int64_t> times = AudioPacketTimes(path);
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(std::adjacent_find(times.begin(), times.end(), std::greater_equal<int64_t>()), times.end());
  EXPECT_FALSE(run.Logged("backward in time")) << run.Log();
}

// AVI keeps MP3 and AC-3 in time bases of a whole codec frame (1152/44100, 1536/48000): audio is
// timed in samples from the decoder on, or the frames cut for the encoder share time stamps.
class AviAudio : public ::testing::TestWithParam<EverydayCase> {};

TEST_P(AviAudio, ConvertsWholeWithIncreasingTimeStamps) {
  const EverydayCase& c = GetParam();
  std::string path;
  const RunOutcome run = ConvertTo(c.source(), c.format, &path);
  ExpectWhole(c, run, path);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AviAudio,
    ::testing::Values(
        EverydayCase{"XvidMp3Cbr44kToMp4", [] { return everydayclips::XvidAviWithMp3(44100, false); }, "MP4",
                     3.0, "h264", "aac"},
        EverydayCase{"XvidMp3Vbr48kToMov", [] { return everydayclips::XvidAviWithMp3(48000, true); }, "MOV",
                     3.0, "h264", "aac"},
        EverydayCase{"XvidMp3Cbr48kToIpod", [] { return everydayclips::XvidAviWithMp3(48000, false); },
                     "iPod", 3.0, "mpeg4", "aac"},
        EverydayCase{"DivxAc3ToAvi", everydayclips::DivxAviWithAc3, "AVI", 3.0, "mpeg4", "mp3"},
        EverydayCase{"XvidMp3Vbr44kToMkv", [] { return everydayclips::XvidAviWithMp3(44100, true); }, "MKV",
                     3.0, "h264", "vorbis"}),
    EverydayCaseName);

// Two 2 s recordings put end to end make 4 s, whether the second restarts its time stamps or
// jumps ahead; a change of picture size and sound between programmes is taken to the first's.
class JoinedRecordings : public ::testing::TestWithParam<EverydayCase> {};

TEST_P(JoinedRecordings, ConvertToTheirWholeLengthWithoutAGap) {
  const EverydayCase& c = GetParam();
  std::string path;
  const RunOutcome run = ConvertTo(c.source(), c.format, &path);
  ExpectWhole(c, run, path);
  EXPECT_TRUE(run.Logged("time stamps jump")) << run.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Sources, JoinedRecordings,
    ::testing::Values(EverydayCase{"TsRestartingToMp4",
                                   [] { return everydayclips::JoinedTsRecordings(true); }, "MP4", 4.0, "h264",
                                   "aac"},
                      EverydayCase{"TsJumpingAheadToMkv",
                                   [] { return everydayclips::JoinedTsRecordings(false); }, "MKV", 4.0,
                                   "h264", "vorbis"},
                      EverydayCase{"PsWithAChannelChangeToMov", everydayclips::JoinedPsProgrammes, "MOV", 4.0,
                                   "h264", "aac"}),
    EverydayCaseName);

TEST(ProgrammeChange, RebuildsTheFiltersAndKeepsOneSetOfParameters) {
  std::string path;
  const RunOutcome run = ConvertTo(everydayclips::JoinedPsProgrammes(), "AVI", &path);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  EXPECT_TRUE(run.Logged("picture changes from 320x240 yuv420p to 352x288 yuv420p")) << run.Log();
  EXPECT_TRUE(run.Logged("to 48000 Hz mono")) << run.Log();
  const auto facts = testprobe::ProbeOutput(path);
  EXPECT_EQ(facts.video.width, 320);
  EXPECT_EQ(facts.video.height, 240);
  EXPECT_EQ(facts.audio.channels, 2);
  EXPECT_NEAR(facts.video.durationSec, 4.0, 0.12);
  EXPECT_NEAR(facts.audio.durationSec, 4.0, 0.12);
}

// One bad audio frame is no damaged source when the converted streams play to their end, though
// the subtitle track (not converted) lasts 0.35 s longer.
TEST(SourceEnd, IsJudgedByTheConvertedStreams) {
  const std::string source =
      WithOneBadAudioFrame(everydayclips::MkvWithLongerSubtitles(), "longsubs_badframe.mkv", 1.2);
  std::string path;
  const RunOutcome run = ConvertTo(source, "MP4", &path);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  EXPECT_FALSE(run.errorLines.empty()) << "the bad frame was not noticed";
  const auto facts = testprobe::ProbeOutput(path);
  EXPECT_NEAR(facts.video.durationSec, 2.7, 0.1);
  EXPECT_NEAR(facts.audio.durationSec, 2.7, 0.1);
}

// The video decoder runs in frame threads, whose copies of its context log the damage: those
// errors count, so the conversion fails with where the content ended.
TEST(SourceEnd, DamageInTheMiddleFailsWithThePosition) {
  std::string path;
  const RunOutcome run = ConvertTo(everydayclips::DamagedXvidAvi(), "MKV", &path);
  EXPECT_TRUE(run.result.failed) << run.Log();
  EXPECT_NE(run.result.message.find("The source ended with errors at 00:00:0"), std::string::npos)
      << run.result.message;
  EXPECT_NE(run.result.message.find(" of 00:00:05.000"), std::string::npos) << run.result.message;
  EXPECT_FALSE(run.errorLines.empty());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
