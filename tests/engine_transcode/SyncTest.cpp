// Pictures and sound in step, judged as a viewer meets them: each output is decoded and placed by
// its time stamps as a player places it, and the time from each white flash to its beep must stay
// within 45 ms of the source's. Sources as people have them: an MP4, a broadcast TS whose sound
// starts half a second after its picture, a phone's variable-frame-rate MOV.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>

#include "formats/OutputFormats.h"
#include "tests/engine_transcode/DialogRecords.h"
#include "tests/engine_transcode/FlashBeep.h"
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

// Measured once per source and process.
const testsync::Onsets& SourceOnsets(const SyncSource& source) {
  static std::mutex mutex;
  static std::map<std::string, testsync::Onsets> measured;
  std::lock_guard lock(mutex);
  auto it = measured.find(source.name);
  if (it == measured.end()) it = measured.emplace(source.name, testsync::FindOnsets(source.make())).first;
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
  return std::string(param.param.source.name) + "To" + std::string(param.param.format->item);
}
void PrintTo(const SyncCase& c, std::ostream* out) { *out << c.source.name << " to " << c.format->item; }

// Every format with a picture and a sound from every source; the sound-only formats from the
// sources whose sound starts with the file (their beeps are judged against the source's times).
std::vector<SyncCase> AllCases() {
  std::vector<SyncCase> cases;
  for (const SyncSource& source : kSources)
    for (const formats::OutputFormat& format : formats::kOutputFormats) {
      const bool videoOnly = format.muxer == "mpeg1video" || format.muxer == "mpeg2video";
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

class SyncTable : public ::testing::TestWithParam<SyncCase> {};

TEST_P(SyncTable, FlashAndBeepStayTogether) {
  const SyncCase& c = GetParam();
  const testsync::Onsets& source = SourceOnsets(c.source);
  ASSERT_TRUE(source.error.empty()) << source.error;
  ASSERT_EQ(source.flash.size(), 3u) << Describe(source.flash);
  const DialogRecords records =
      RecordsFromDialog(c.source.make(), c.format->item,
                        FolderFor(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const testsync::Onsets output = testsync::FindOnsets(records.output.FileName);
  ASSERT_TRUE(output.error.empty()) << output.error;
  if (c.format->audioOnly) {
    // No picture: each beep where it was in the source, counted from the start of the file.
    ASSERT_EQ(output.beep.size(), source.beep.size()) << Measured(source, output);
    for (size_t i = 0; i < source.beep.size(); ++i)
      EXPECT_NEAR(output.beep[i] - output.startSec, source.beep[i] - source.startSec, kToleranceSec)
          << "beep " << i << "\n"
          << Measured(source, output);
    return;
  }
  const std::vector<double> expected = testsync::FlashToBeep(source);
  const std::vector<double> got = testsync::FlashToBeep(output);
  ASSERT_EQ(got.size(), expected.size()) << Measured(source, output);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(got[i], expected[i], kToleranceSec) << "flash " << i << ": offsets " << Describe(got) << "\n"
                                                    << Measured(source, output);
  ::testing::Test::RecordProperty("worst_offset_ms", [&] {
    double worst = 0;
    for (size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::fabs(got[i] - expected[i]));
    return std::to_string(static_cast<int>(std::lround(worst * 1000)));
  }());
}

INSTANTIATE_TEST_SUITE_P(Formats, SyncTable, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
