// A damaged source's decoder complains about every frame: the conversion's log holds each
// complaint a few times and a count of the rest, not thousands of lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/common/LogRepeats.h"
#include "tests/engine_damage/Bytes.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"
#include "tests/support/EverydayClips.h"
#include "tests/support/MediaClips.h"

using namespace transcodetest;

namespace {

std::vector<std::string> Collapsed(const std::vector<std::string>& lines, TLogLevel level) {
  std::vector<std::string> out;
  const ff::LogRepeats::Emit emit = [&](TLogLevel, const std::string& line) { out.push_back(line); };
  ff::LogRepeats repeats;
  for (const std::string& line : lines) repeats.Take(level, line, emit);
  repeats.Flush(emit);
  return out;
}

std::vector<std::string> Times(int n, const std::vector<std::string>& cycle) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i)
    for (const std::string& line : cycle) lines.push_back(line);
  return lines;
}

struct RepeatCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> expected;
  TLogLevel level = TLogLevel::Error;
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class LogRepeatsTable : public testing::TestWithParam<RepeatCase> {};

TEST_P(LogRepeatsTable, CollapsesWhatRepeats) {
  EXPECT_EQ(Collapsed(GetParam().lines, GetParam().level), GetParam().expected);
}

// Forty errors of forty kinds, each once.
std::vector<std::string> FortyKinds() {
  std::vector<std::string> lines;
  for (char a = 'a'; a < 'e'; ++a)
    for (char b = 'a'; b < 'k'; ++b) lines.push_back(std::string("damaged ") + a + b);
  return lines;
}

const std::string kTex = "[mpeg4 @ 0x55d0c0ffee10] ac-tex damaged at 12 7";
const std::string kTexElsewhere = "[mpeg4 @ 0x55d0c0ffee10] ac-tex damaged at 3 19";
const std::string kMb = "[mpeg4 @ 0x55d0c0ffee10] Error at MB: 345";
const std::string kConceal =
    "[mpeg4 @ 0x55d0c0ffee10] concealing 1200 DC, 1200 AC, 1200 MV errors in P frame";

INSTANTIATE_TEST_SUITE_P(
    Table, LogRepeatsTable,
    testing::Values(
        RepeatCase{"DifferentLinesPass",
                   {"a line", "another line", "a third"},
                   {"a line", "another line", "a third"}},
        RepeatCase{
            "SameLineCounted", {kMb, kMb, kMb, "next"}, {kMb, "Last message repeated 2 times", "next"}},
        RepeatCase{"OtherNumbersCounted",
                   {kTex, kTexElsewhere, "next"},
                   {kTex, "Last message repeated with other numbers once", "next"}},
        RepeatCase{"CountAtTheEnd", {kMb, kMb}, {kMb, "Last message repeated once"}},
        // An encoder's statistics differ in their numbers only, and say different things.
        RepeatCase{"StatisticsKeepTheirNumbers",
                   {"i8 v,h,dc,ddl: 41% 29%", "i4 v,h,dc,ddl: 30% 19%", "i4 v,h,dc,ddl: 30% 19%"},
                   {"i8 v,h,dc,ddl: 41% 29%", "i4 v,h,dc,ddl: 30% 19%", "Last message repeated once"},
                   TLogLevel::Info},
        // A screenful of errors, then counts: the first kinds left out by name, the rest in one line.
        RepeatCase{"AScreenfulOfErrors", FortyKinds(),
                   [] {
                     std::vector<std::string> lines = FortyKinds();
                     std::vector<std::string> shown(lines.begin(),
                                                    lines.begin() + ff::LogRepeats::kErrorsShown);
                     for (size_t i = ff::LogRepeats::kErrorsShown; i < ff::LogRepeats::kErrorsShown + 3; ++i)
                       shown.push_back("Lines like \"" + lines[i] + "\" came once more and were left out");
                     shown.push_back("7 more error lines of 7 other kinds were left out");
                     return shown;
                   }()},
        // A decoder's round of complaints per frame: each kind a few times, then a count of each.
        RepeatCase{
            "RoundsOfComplaints", Times(100, {kTex, kMb, kConceal}),
            [] {
              std::vector<std::string> shown = Times(ff::LogRepeats::kShownPerKind, {kTex, kMb, kConceal});
              const std::string more = std::to_string(100 - ff::LogRepeats::kShownPerKind) + " times more";
              for (const std::string& line : {kTex, kMb, kConceal})
                shown.push_back("Lines like \"" + line + "\" came " + more + " and were left out");
              return shown;
            }()}),
    [](const testing::TestParamInfo<RepeatCase>& param) { return std::string(param.param.name); });

// An XviD + MP3 AVI whose every picture after the first is noise, its chunks' sizes intact: the
// decoder's threads complain about each picture in several ways.
std::string XvidAviWhosePicturesAreNoise() {
  const std::string path = testclips::Folder() + "log_flood.avi";
  if (std::filesystem::exists(path)) return path;
  std::ifstream in(everydayclips::XvidAviWithMp3(44100, false), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::mt19937 noise(3);
  int pictures = 0;
  for (size_t at = bytes.find("movi") + 4; at + 8 <= bytes.size();) {
    const std::string tag = bytes.substr(at, 4);
    if (tag == "idx1") break;
    if (tag == "LIST") {
      at += 12;
      continue;
    }
    const uint32_t size = Le32(bytes, at + 4);
    if (tag == "00dc" && ++pictures > 1)
      for (size_t i = at + 12; i < at + 8 + size && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(noise());
    at += 8 + size + (size & 1);
  }
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The damage is still found and said, in a log a person can read: a screenful of the decoder's
// complaints and the counts of the rest, not hundreds of lines.
TEST(LogFlood, NoisyPicturesLogAFewLines) {
  TOutputOptions out;
  out.FileName = OutPath("log_flood.mkv");
  out.Overwrite = true;
  const RunOutcome run = Convert(InputFor(XvidAviWhosePicturesAreNoise()), out);
  EXPECT_FALSE(run.errorLines.empty());
  EXPECT_LT(run.errorLines.size(), 40u) << run.Log();
  EXPECT_TRUE(run.Logged("more and were left out")) << run.Log();
}

}  // namespace
