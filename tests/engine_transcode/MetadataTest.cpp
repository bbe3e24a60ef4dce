// What a file says about itself survives conversion: a phone's MOV with a title, a creation time,
// a location, a French sound track and two chapters, read back from each output as a player or a
// phone's gallery reads it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/common/FFmpegPtr.h"
#include "tests/engine_transcode/DialogRecords.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"
#include "tests/support/EverydayClips.h"

using namespace transcodetest;

namespace {

// Start and end in seconds, each computed as the chapter's tick count times its time base.
struct Chapter {
  std::string title;
  double startSec = 0;
  double endSec = 0;
};

// A non-empty error means the file could not be read and every other field is left empty. A tag
// the file lacks also reads as an empty string.
struct FileTags {
  std::string error;
  std::string title;
  std::string creationTime;
  std::string location;  // "location", else QuickTime's key
  std::string soundLanguage;
  std::vector<Chapter> chapters;
};

// Returns an empty string when the key is absent, so callers can test with empty() rather than
// null.
std::string Tag(const AVDictionary* tags, const char* key) {
  const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0);
  return entry ? entry->value : "";
}

FileTags ReadTags(const std::string& path) {
  FileTags tags;
  AVFormatContext* raw = nullptr;
  // The calls short-circuit. If the first one fails, raw may still be null. If only stream-info
  // fails, the context is open and must be closed by hand, because the owning wrapper below does
  // not exist yet.
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(raw, nullptr) < 0) {
    tags.error = "cannot read " + path;
    if (raw) avformat_close_input(&raw);
    return tags;
  }
  // From here the wrapper closes the context on every return.
  ff::InputContext format(raw);
  tags.title = Tag(raw->metadata, "title");
  tags.creationTime = Tag(raw->metadata, "creation_time");
  // As a phone's gallery reads it: QuickTime's own key first.
  tags.location = Tag(raw->metadata, "com.apple.quicktime.location.ISO6709");
  if (tags.location.empty()) tags.location = Tag(raw->metadata, "location");
  // A negative index means there is no audio stream, and soundLanguage then stays empty.
  const int audio = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (audio >= 0) tags.soundLanguage = Tag(raw->streams[audio]->metadata, "language");
  for (unsigned i = 0; i < raw->nb_chapters; ++i) {
    const AVChapter& c = *raw->chapters[i];
    // For example, a start of 9000 ticks at a time base of 1/1000 gives 9.0 s.
    tags.chapters.push_back(
        {Tag(c.metadata, "title"), c.start * av_q2d(c.time_base), c.end * av_q2d(c.time_base)});
  }
  return tags;
}

struct TagCase {
  const char* format;
  bool chaptersOnly;  // a container that holds chapters but not this program's other tags
};

std::string FormatName(const ::testing::TestParamInfo<TagCase>& param) { return param.param.format; }
void PrintTo(const TagCase& c, std::ostream* out) { *out << c.format; }

class PhoneTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(PhoneTags, SurviveConversion) {
  const TagCase& c = GetParam();
  const DialogRecords records = RecordsFromDialog(everydayclips::FlashBeepPhoneMov(), c.format,
                                                  OutPath(std::string("tags/") + c.format + "/"));
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const FileTags tags = ReadTags(records.output.FileName);
  ASSERT_TRUE(tags.error.empty()) << tags.error;
  // Containers marked chaptersOnly are checked for chapters alone.
  if (!c.chaptersOnly) {
    EXPECT_EQ(tags.title, everydayclips::kPhoneTitle);
    // Only the first 19 characters are compared, so anything a container appends after them does
    // not matter.
    EXPECT_EQ(tags.creationTime.substr(0, 19), everydayclips::kPhoneCreationTime);
    EXPECT_EQ(tags.location, everydayclips::kPhoneLocation);
    // Both three-letter codes for French are accepted.
    EXPECT_TRUE(tags.soundLanguage == "fra" || tags.soundLanguage == "fre") << tags.soundLanguage;
  }
  // Asserting here stops the test before chapters[1] is read when fewer than two chapters come
  // back.
  ASSERT_EQ(tags.chapters.size(), 2u);
  EXPECT_EQ(tags.chapters[0].title, "Arrival");
  EXPECT_EQ(tags.chapters[1].title, "Harbour");
  EXPECT_NEAR(tags.chapters[0].startSec, 0, 0.01);
  EXPECT_NEAR(tags.chapters[1].startSec, 9, 0.01);
}

// OGG is the one container marked chaptersOnly.
INSTANTIATE_TEST_SUITE_P(Containers, PhoneTags,
                         ::testing::Values(TagCase{"MP4", false}, TagCase{"MOV", false},
                                           TagCase{"MKV", false}, TagCase{"OGG", true}),
                         FormatName);

// A clip from 5 to 15 s: the chapters move with it and end with it.
TEST(PhoneTagsClip, ChaptersMoveAndEndWithTheClip) {
  // The clip keeps 5 to 15 s of the source.
  const DialogRecords records = RecordsFromDialog(everydayclips::FlashBeepPhoneMov(), "MKV",
                                                  OutPath("tags/clip/"), ClipMarks{5000, 15000}, 22000000);
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const FileTags tags = ReadTags(records.output.FileName);
  ASSERT_EQ(tags.chapters.size(), 2u);
  EXPECT_NEAR(tags.chapters[0].startSec, 0, 0.01);
  // Worked example: the source's second chapter starts at 9 s, so after a 5 s cut it starts at 9 −
  // 5 = 4 s, and the first chapter ends there. The second chapter ends at the clip's end, 15 − 5 =
  // 10 s, checked with a looser tolerance.
  EXPECT_NEAR(tags.chapters[0].endSec, 4, 0.01);
  EXPECT_NEAR(tags.chapters[1].startSec, 4, 0.01);
  EXPECT_NEAR(tags.chapters[1].endSec, 10, 0.05);
}

}  // namespace
