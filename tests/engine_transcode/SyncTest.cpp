// Pictures and sound in step, judged as a viewer meets them: each output is decoded and placed by
// its time stamps as a player places it, and the time from each white flash to its beep must stay
// within 45 ms of the source's. Sources as people have them: an MP4, a broadcast TS whose sound
// starts half a second after its picture, a phone's variable-frame-rate MOV.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>

#include "formats/OutputFormats.h"
#include "tests/engine_transcode/DialogRecords.h"
#include "tests/engine_transcode/FlashBeep.h"
#include "tests/engine_transcode/OutputProbe.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"
#include "tests/support/EverydayClips.h"

using namespace transcodetest;

namespace {

constexpr double kToleranceSec = 0.045;

struct SyncSource {
  const char* name;
  std::string (*make)();
};

const SyncSource kSources[] = {
    {"Mp4", everydayclips::FlashBeepMp4},
    {"TsLateSound", everydayclips::FlashBeepTsLateSound},
    {"PhoneVfrMov", everydayclips::FlashBeepPhoneMov},
};

// Measured once per source file and process.
const testsync::Onsets& SourceOnsets(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, testsync::Onsets> measured;
  std::lock_guard lock(mutex);
  auto it = measured.find(path);
  if (it == measured.end()) it = measured.emplace(path, testsync::FindOnsets(path)).first;
  return it->second;
}

std::string Describe(const std::vector<double>& values) {
  std::ostringstream text;
  for (double v : values) text << v << " ";
  return text.str();
}

struct SyncCase {
  SyncSource source;
  const formats::OutputFormat* format;
};

std::string CaseName(const ::testing::TestParamInfo<SyncCase>& param) {
  std::string name = std::string(param.param.source.name) + "To" + std::string(param.param.format->item);
  for (char& c : name)  // "MP4 (HEVC)"
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}
void PrintTo(const SyncCase& c, std::ostream* out) { *out << c.source.name << " to " << c.format->item; }

// Every format with a picture and a sound from every source; the sound-only formats from the
// sources whose sound starts with the file (their beeps are judged against the source's times).
std::vector<SyncCase> AllCases() {
  std::vector<SyncCase> cases;
  for (const SyncSource& source : kSources)
    for (const formats::OutputFormat& format : formats::kOutputFormats) {
      const bool videoOnly =
          format.muxer == "mpeg1video" || format.muxer == "mpeg2video" || format.muxer == "gif";
      if (videoOnly || (format.audioOnly && std::string(source.name) == "TsLateSound")) continue;
      cases.push_back({source, &format});
    }
  return cases;
}

std::string FolderFor(const std::string& testName) { return OutPath("sync/" + testName + "/"); }

// The log's lines about time, for a failure's message.
std::string Measured(const testsync::Onsets& source, const testsync::Onsets& output) {
  return "source flashes " + Describe(source.flash) + "beeps " + Describe(source.beep) + "\noutput flashes " +
         Describe(output.flash) + "beeps " + Describe(output.beep);
}

// Each time within the tolerance of the source's; the worst difference goes into the test's
// record (--gtest_output=xml), for the figures of a run.
void ExpectInStep(const std::vector<double>& got, const std::vector<double>& expected,
                  const std::string& measured) {
  ASSERT_EQ(got.size(), expected.size()) << measured;
  double worst = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(got[i], expected[i], kToleranceSec) << "at " << i << ": " << Describe(got) << "\n"
                                                    << measured;
    worst = std::max(worst, std::fabs(got[i] - expected[i]));
  }
  ::testing::Test::RecordProperty("worst_offset_ms", static_cast<int>(std::lround(worst * 1000)));
}

std::vector<double> FromStart(const testsync::Onsets& onsets) {
  std::vector<double> times;
  for (double beep : onsets.beep) times.push_back(beep - onsets.startSec);
  return times;
}

class SyncTable : public ::testing::TestWithParam<SyncCase> {};

TEST_P(SyncTable, FlashAndBeepStayTogether) {
  const SyncCase& c = GetParam();
  const testsync::Onsets& source = SourceOnsets(c.source.make());
  ASSERT_TRUE(source.error.empty()) << source.error;
  ASSERT_EQ(source.flash.size(), 3u) << Describe(source.flash);
  const DialogRecords records =
      RecordsFromDialog(c.source.make(), c.format->item,
                        FolderFor(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const testsync::Onsets output = testsync::FindOnsets(records.output.FileName);
  ASSERT_TRUE(output.error.empty()) << output.error;
  if (c.format->audioOnly)  // no picture: each beep where it was in the source, from the file's start
    ExpectInStep(FromStart(output), FromStart(source), Measured(source, output));
  else
    ExpectInStep(testsync::FlashToBeep(output), testsync::FlashToBeep(source), Measured(source, output));
}

INSTANTIATE_TEST_SUITE_P(Formats, SyncTable, ::testing::ValuesIn(AllCases()), CaseName);

// A clip and joined recordings, into a container of each kind: those that keep each stream's start
// (MP4, Matroska, FLV, ASF, MPEG program stream) and those that do not (AVI, Ogg, RealMedia, Flash).
struct PartCase {
  const char* name;
  std::string (*source)();
  ClipMarks clip;
  int64_t sourceDurationUs;
  const char* format;
};

std::string PartName(const ::testing::TestParamInfo<PartCase>& param) { return param.param.name; }
void PrintTo(const PartCase& c, std::ostream* out) { *out << c.name; }

class SyncParts : public ::testing::TestWithParam<PartCase> {};

TEST_P(SyncParts, FlashAndBeepStayTogether) {
  const PartCase& c = GetParam();
  const testsync::Onsets& source = SourceOnsets(c.source());
  ASSERT_EQ(source.flash.size(), c.clip.endMs == 0 ? 6u : 3u) << Describe(source.flash);
  const DialogRecords records = RecordsFromDialog(
      c.source(), c.format, FolderFor(std::string("part_") + c.name), c.clip, c.sourceDurationUs);
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const testsync::Onsets output = testsync::FindOnsets(records.output.FileName);
  ASSERT_TRUE(output.error.empty()) << output.error;
  // The source's offsets at the flashes that the output holds: all, or those inside the clip.
  std::vector<double> expected;
  const std::vector<double> all = testsync::FlashToBeep(source);
  for (size_t i = 0; i < source.flash.size(); ++i) {
    const double atSec = source.flash[i] - source.startSec;
    if (c.clip.endMs == 0 || (atSec >= c.clip.startMs / 1000.0 && atSec < c.clip.endMs / 1000.0))
      expected.push_back(all[i]);
  }
  ExpectInStep(testsync::FlashToBeep(output), expected, Measured(source, output));
}

// From 0.2 s, before the sound starts, to 12.2 s: the flashes at 1 and 11 s.
constexpr ClipMarks kEarlyClip{200, 12200};
constexpr int64_t kClipSourceUs = 22000000;

INSTANTIATE_TEST_SUITE_P(
    ClipsAndJoins, SyncParts,
    ::testing::Values(
        PartCase{"ClipToAVI", everydayclips::FlashBeepTsLateSound, kEarlyClip, kClipSourceUs, "AVI"},
        PartCase{"ClipToOGG", everydayclips::FlashBeepTsLateSound, kEarlyClip, kClipSourceUs, "OGG"},
        PartCase{"ClipToRM20", everydayclips::FlashBeepTsLateSound, kEarlyClip, kClipSourceUs, "RM20"},
        PartCase{"ClipToSWF", everydayclips::FlashBeepTsLateSound, kEarlyClip, kClipSourceUs, "SWF"},
        PartCase{"ClipToMP4", everydayclips::FlashBeepTsLateSound, kEarlyClip, kClipSourceUs, "MP4"},
        PartCase{"ClipToMKV", everydayclips::FlashBeepTsLateSound, kEarlyClip, kClipSourceUs, "MKV"},
        PartCase{"ClipToFLV", everydayclips::FlashBeepTsLateSound, kEarlyClip, kClipSourceUs, "FLV"},
        PartCase{"ClipToWMV", everydayclips::FlashBeepTsLateSound, kEarlyClip, kClipSourceUs, "WMV"},
        PartCase{"ClipToDVD", everydayclips::FlashBeepTsLateSound, kEarlyClip, kClipSourceUs, "DVD"},
        PartCase{"JoinedToAVI", everydayclips::JoinedFlashBeepTs, {}, 0, "AVI"},
        PartCase{"JoinedToOGG", everydayclips::JoinedFlashBeepTs, {}, 0, "OGG"},
        PartCase{"JoinedToSWF", everydayclips::JoinedFlashBeepTs, {}, 0, "SWF"},
        PartCase{"JoinedToMP4", everydayclips::JoinedFlashBeepTs, {}, 0, "MP4"}),
    PartName);

}  // namespace

namespace {

// SWF plays frame by frame: music that outlasts a slideshow's two pictures is heard to its end,
// over the last picture held.
TEST(FramePlayedContainers, SlideshowMusicOutlastingPicturesPlaysToItsEnd) {
  const DialogRecords records =
      RecordsFromDialog(everydayclips::SlideshowWithLongerMusic(), "SWF", OutPath("sync/slideshow/"));
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const testprobe::FileFacts facts = testprobe::ProbeOutput(records.output.FileName);
  ASSERT_TRUE(facts.opened) << facts.error;
  EXPECT_NEAR(facts.audio.durationSec, 6.0, 0.1);
  EXPECT_NEAR(facts.video.durationSec, 6.0, 1.05);  // a picture a second
}

// RealMedia keeps a picture in one packet of less than 64 kB: an HDV camcorder's grainy 1440x1080
// pictures go into RM20 (RV10's frame-size limit already shrinks them) within it.
TEST(RealMediaPackets, LargeGrainyPicturesFitInRm20) {
  const DialogRecords records =
      RecordsFromDialog(everydayclips::HdvCameraClip(), "RM20", OutPath("sync/hdv/"));
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const testprobe::FileFacts facts = testprobe::ProbeOutput(records.output.FileName);
  ASSERT_TRUE(facts.opened) << facts.error;
  EXPECT_EQ(facts.video.codec, "rv20");
  EXPECT_EQ(facts.video.width, 1440);
  EXPECT_EQ(facts.video.height, 1080);
  EXPECT_NEAR(facts.video.durationSec, 0.4, 0.1);
}

}  // namespace
