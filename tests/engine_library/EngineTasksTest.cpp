// The engine library's task list, its checks, log filtering, failures, and its version check.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/library/FFmpegVersions.h"
#include "tests/engine_library/LoadedEngine.h"
#include "tests/support/MediaClips.h"

extern "C" {
#include <libavutil/error.h>
}

#include <filesystem>
#include <fstream>
#include <vector>

using namespace enginetest;
using ::testing::HasSubstr;

namespace {

// Returns the new task's index, or a negative value when the source is refused; only the file name
// is set in the options.
int AddInput(IMediaEngine& engine, const std::string& source) {
  TInputOptions input;
  input.FileName = source;
  return engine.AddInputFile(source, input);
}

// Every output here is written with Overwrite set; a false return leaves the reason in LastError.
bool SetOutput(IMediaEngine& engine, int index, const std::string& fileName) {
  TOutputOptions output;
  output.FileName = fileName;
  output.Overwrite = true;
  return engine.SetOutputFile(index, fileName, output);
}

// FFmpeg's own message for an error code, so the expected failure text follows the installed
// libavutil rather than a fixed string.
std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

// Each entry is a library name, a version packed as major << 16 | minor << 8, and the major
// expected; the first list matches 57 and 59, the second has libavcodec at 60 against 59.
TEST(EngineVersionCheck, NamesTheLibraryWhoseMajorVersionDiffers) {
  std::string error;
  EXPECT_TRUE(CheckLibraryVersions(
      {{"libavutil", 57u << 16 | 28u << 8, 57}, {"libavcodec", 59u << 16 | 37u << 8, 59}}, error));
  EXPECT_FALSE(
      CheckLibraryVersions({{"libavutil", 57u << 16, 57}, {"libavcodec", 60u << 16 | 3u << 8, 59}}, error));
  // The error must name the library and both majors, and the same string is reused across both
  // calls.
  EXPECT_THAT(error, HasSubstr("libavcodec"));
  EXPECT_THAT(error, HasSubstr("60"));
  EXPECT_THAT(error, HasSubstr("59"));
}

// The buffer starts non-empty so that a failure shows whatever the check left in it; 0 means the
// installed FFmpeg was accepted.
TEST(EngineVersionCheck, TheBuiltLibraryAcceptsTheInstalledFFmpeg) {
  char text[256] = "untouched";
  EXPECT_EQ(EngineCheck()(text, sizeof text), 0) << text;
}

TEST(EngineTasks, AddInputFileChecksTheSourceAndCountsFromZero) {
  auto engine = CreateEngine();
  // A missing file and a text file named .mp4 are both refused with a message, so the extension
  // alone does not get a file in.
  EXPECT_LT(AddInput(*engine, testclips::Folder() + "missing.mp4"), 0);
  EXPECT_FALSE(engine->LastError().empty());

  const std::string garbage = testclips::Folder() + "garbage.mp4";
  std::ofstream(garbage) << "this is not a media file";
  EXPECT_LT(AddInput(*engine, garbage), 0);
  EXPECT_FALSE(engine->LastError().empty());

  EXPECT_EQ(AddInput(*engine, testclips::VideoWithAudio()), 0);
  // Indexes count from 0, and the same source added twice makes two separate tasks.
  EXPECT_EQ(AddInput(*engine, testclips::VideoWithAudio()), 1);  // the same file twice: two tasks
  EXPECT_EQ(engine->InputFileCount(), 2);
}

// What a window words in its own language: the refusal's code and arguments, FFmpeg's text as the
// detail, while LastError keeps the English text the command line prints.
TEST(EngineTasks, RefusalsCarryACodeBesideTheirEnglishText) {
  // The garbage file, a named pipe and a missing path each give their own code and arguments.
  auto engine = CreateEngine();
  const std::string garbage = testclips::Folder() + "coded_garbage.avi";
  std::ofstream(garbage) << "this is not a media file";
  const std::string fifo = testclips::Folder() + "coded_pipe.mp4";
  ::unlink(fifo.c_str());
  // The unlink before it removes a pipe left by an earlier run, since mkfifo fails when the path
  // already exists.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = testclips::Folder() + "coded_missing.mp4";
  struct Case {
    std::string source;
    TMessageCode code;
    std::vector<std::string> args;
    std::string detail;
    std::string english;  // a part of LastError
  };
  // Only the file FFmpeg tried to open carries FFmpeg's text as the detail; the pipe's arguments
  // add its kind, and the other two have an empty detail.
  const Case inputs[] = {
      {garbage, TMessageCode::NotMedia, {garbage}, "Invalid data found when processing input", "Cannot open"},
      {fifo, TMessageCode::NotRegularFile, {fifo, "fifo"}, "", "is a FIFO (named pipe), not a media file"},
      {missing, TMessageCode::FileNotFound, {missing}, "", "No such file or directory"},
  };
  for (const Case& c : inputs) {
    SCOPED_TRACE(c.source);
    EXPECT_LT(AddInput(*engine, c.source), 0);
    const TMessage message = engine->LastMessage();
    EXPECT_EQ(message.Code, c.code);
    EXPECT_EQ(message.Args, c.args);
    EXPECT_EQ(message.Detail, c.detail);
    EXPECT_NE(engine->LastError().find(c.english), std::string::npos) << engine->LastError();
  }

  // A one-second video-only clip: no audio input is given to the generator.
  const std::string silent =
      testclips::Make("coded_silent.mp4", "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -c:v mpeg4");
  ASSERT_EQ(AddInput(*engine, silent), 0) << engine->LastError();
  // An mp3 output needs audio, so this is refused and the format is passed as the argument.
  EXPECT_FALSE(SetOutput(*engine, 0, OutputPath("coded_silent.mp3")));
  EXPECT_EQ(engine->LastMessage().Code, TMessageCode::NoAudioForAudioOnly);
  EXPECT_EQ(engine->LastMessage().Args, std::vector<std::string>{"mp3"});
  EXPECT_NE(engine->LastError().find("The source has no audio stream"), std::string::npos)
      << engine->LastError();
  // A refusal without a code carries the English text as it stands.
  EXPECT_FALSE(SetOutput(*engine, 5, OutputPath("x.mp4")));
  // Index 5 names no task.
  EXPECT_EQ(engine->LastMessage().Code, TMessageCode::None);
  EXPECT_EQ(engine->LastMessage().Detail, engine->LastError());
}

TEST(EngineTasks, SetOutputFileRefusesWhatCannotBeWritten) {
  auto engine = CreateEngine();
  ASSERT_EQ(AddInput(*engine, testclips::VideoWithAudio()), 0);
  struct Case {
    const char* what;
    int index;
    std::string fileName;
  };
  // An index past the end, a negative index and a folder that does not exist are each refused with
  // a message.
  const Case refused[] = {
      {"no such task", 1, OutputPath("x.mp4")},
      {"negative index", -1, OutputPath("x.mp4")},
      {"missing folder", 0, testclips::Folder() + "no/such/folder/x.mp4"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(SetOutput(*engine, c.index, c.fileName)) << c.what;
    EXPECT_FALSE(engine->LastError().empty()) << c.what;
  }
  // A valid output is still accepted after the refusals, so they leave task 0 usable.
  EXPECT_TRUE(SetOutput(*engine, 0, OutputPath("ok.mp4"))) << engine->LastError();
}

// A task keeps its id while another is removed, and the events name it by that id; a cleared list
// gives ids from 0 again.
TEST(EngineTasks, RemovingATaskLeavesTheOthersTheirIds) {
  EventRecorder recorder;  // outlives the engine
  auto engine = CreateEngine();
  engine->SetEvents(recorder.Events());
  const std::string first = testclips::VideoWithAudio();
  const std::string second = testclips::AudioOnly();
  ASSERT_EQ(AddInput(*engine, first), 0);
  ASSERT_EQ(AddInput(*engine, second), 1);
  const std::string removedOutput = OutputPath("removed.mp4");
  const std::string keptOutput = OutputPath("kept.mp3");
  ASSERT_TRUE(SetOutput(*engine, 0, removedOutput));
  // Task 1 keeps its id after task 0 goes; the count drops to 1.
  engine->RemoveInputFile(0);
  engine->RemoveInputFile(5);  // no such task: nothing happens
  ASSERT_EQ(engine->InputFileCount(), 1);
  ASSERT_TRUE(SetOutput(*engine, 1, keptOutput));
  // The removed id can no longer be given an output.
  EXPECT_FALSE(SetOutput(*engine, 0, removedOutput));

  engine->StartConvert(1);
  ASSERT_TRUE(recorder.WaitForEnd());
  // The remaining task is reported under id 1 even though it is the only one left.
  const std::vector<Event> own = EventsOf(recorder.Snapshot(), 1);
  ASSERT_FALSE(own.empty());
  EXPECT_TRUE(own.back().finished) << own.back().text;
  EXPECT_FALSE(HasTerminate(recorder.Snapshot(), 0));
  EXPECT_GT(DurationSeconds(keptOutput), 0.5);
  EXPECT_FALSE(std::filesystem::exists(removedOutput));

  // A cleared list gives ids from 0 again.
  engine->ClearInputFiles();
  EXPECT_EQ(AddInput(*engine, second), 0);
}

// Failures found only when the run opens the file: the task fails with FFmpeg's own text and the
// others still finish.
TEST(EngineTasks, AFailingTaskCarriesFFmpegsTextAndTheOthersGoOn) {
  // spoil breaks the source after the task has been registered, and expected is the text FFmpeg
  // gives for that failure.
  struct Case {
    const char* what;
    void (*spoil)(const std::string& path);
    std::string expected;
  };
  const Case cases[] = {
      {"deleted source", [](const std::string& path) { std::filesystem::remove(path); },
       AvErrorText(AVERROR(ENOENT))},
      {"overwritten source", [](const std::string& path) { std::ofstream(path) << "no longer a media file"; },
       AvErrorText(AVERROR_INVALIDDATA)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string doomed = testclips::Folder() + "doomed.mp4";
    // The same path is reused for every case, so it is copied over whatever the previous case or
    // run left there.
    std::filesystem::copy_file(testclips::VideoWithAudio(), doomed,
                               std::filesystem::copy_options::overwrite_existing);
    EventRecorder recorder;  // outlives the engine
    auto engine = CreateEngine();
    engine->SetEvents(recorder.Events());
    const std::string sources[] = {testclips::VideoWithAudio(), doomed, testclips::VideoWithAudio()};
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(AddInput(*engine, sources[i]), i) << engine->LastError();
      ASSERT_TRUE(SetOutput(*engine, i, OutputPath("fail" + std::to_string(i) + ".mp4")))
          << engine->LastError();
    }
    // Spoiling after AddInput and SetOutput lets the registration checks pass, so the failure can
    // only appear when the run opens the file.
    c.spoil(doomed);
    // Two at a time puts the failing task beside a healthy one.
    engine->StartConvert(2);
    ASSERT_TRUE(recorder.WaitForEnd());
    const std::vector<Event> events = recorder.Snapshot();
    for (int i : {0, 2}) {
      const Event end = EventsOf(events, i).back();
      EXPECT_TRUE(end.finished && !end.failed) << "task " << i << ": " << end.text;
    }
    const Event failed = EventsOf(events, 1).back();
    EXPECT_TRUE(failed.failed);
    EXPECT_FALSE(failed.finished);
    EXPECT_THAT(failed.text, HasSubstr(c.expected));
    // The failed task leaves no file under its output name.
    EXPECT_FALSE(std::filesystem::exists(testclips::Folder() + "out/fail1.mp4"));
    EXPECT_EQ(events.back().index, -1);
  }
}

// The log level to filter at, and whether a clean conversion should produce any log line at that
// level.
struct LogCase {
  TLogLevel filter;
  bool expectLines;
};

class EngineLogLevel : public ::testing::TestWithParam<LogCase> {};

// Each log event must have a level from 1 up to the filter, belong to task 0 and be a single line;
// None and Error give no lines for a conversion that succeeds.
TEST_P(EngineLogLevel, PassesOnlyMessagesUpToTheLevelEachWithItsTask) {
  const LogCase c = GetParam();
  EventRecorder recorder;  // outlives the engine
  auto engine = CreateEngine();
  engine->SetEvents(recorder.Events());
  engine->SetLogLevel(c.filter);
  ASSERT_EQ(AddInput(*engine, testclips::VideoWithAudio()), 0);
  ASSERT_TRUE(SetOutput(*engine, 0, OutputPath("logged.mp4")));
  engine->StartConvert(1);
  ASSERT_TRUE(recorder.WaitForEnd());

  int lines = 0;
  for (const Event& e : recorder.Snapshot()) {
    if (e.kind != Event::Log) continue;
    ++lines;
    EXPECT_GE(e.level, 1);
    EXPECT_LE(e.level, static_cast<int>(c.filter)) << e.text;
    EXPECT_EQ(e.index, 0) << e.text;
    EXPECT_EQ(e.text.find('\n'), std::string::npos) << "not one line: " << e.text;
  }
  EXPECT_EQ(lines > 0, c.expectLines);
}

INSTANTIATE_TEST_SUITE_P(Levels, EngineLogLevel,
                         ::testing::Values(LogCase{TLogLevel::None, false}, LogCase{TLogLevel::Error, false},
                                           LogCase{TLogLevel::Info, true}, LogCase{TLogLevel::All, true}),
                         [](const auto& param) {
                           // Test names use the level's numeric value.
                           return std::to_string(static_cast<int>(param.param.filter));
                         });
