// Adding a task reads its source once: the checks of the input and the output reuse what the probe
// found, as long as the file has not changed since; their refusals read as when they open it.
// Opens are counted by the kernel (inotify), whoever makes them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "formats/OutputFormats.h"
#include "tasks/AddTask.h"
#include "tests/engine_library/LoadedEngine.h"
#include "tests/support/EverydayClips.h"
#include "tests/support/MediaClips.h"

using namespace enginetest;
using ::testing::HasSubstr;

namespace {

// Counts the opens of one file by any process. Reads and closes are watched too, so that two
// opens in a row are never merged into one event.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE) < 0)
      throw std::runtime_error("cannot watch " + path);
  }
  ~OpenCounter() { close(fd_); }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  // The opens since the last call.
  int Take() {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

 private:
  int fd_;
};

DialogSnapshot SettingsFor(std::string_view format) {
  const formats::OutputFormat* row = formats::FindByName(format);
  if (!row) throw std::invalid_argument("no format " + std::string(format));
  DialogSnapshot settings;
  settings.formatIndex = static_cast<int>(row - formats::kOutputFormats);
  settings.outPath = testclips::Folder() + "out/";
  std::filesystem::create_directories(settings.outPath);
  return settings;
}

// The window's and the command line's way in: probe, settings, records, input and output checks.
AddTaskResult AddWith(IMediaEngine& engine, const std::string& source, const DialogSnapshot& settings) {
  return AddTask(
      engine, source, [&](const ProbeView&) { return settings; }, NamingContext{RegularFileExists, {}});
}

// A private copy, so that no other test's reading of the clip is counted.
std::string CopyOf(const std::string& clip, const std::string& name) {
  const std::string copy = testclips::Folder() + "once/" + name;
  std::filesystem::create_directories(testclips::Folder() + "once");
  std::filesystem::copy_file(clip, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

}  // namespace

TEST(AddOnce, AddingATaskOpensItsSourceOnceAndTheRunOnceMore) {
  const struct {
    const char* what;
    std::string source;
    const char* format;
    int runOpens;  // the conversion's own: the field check reads its first frames from it
  } cases[] = {
      {"H.264/AAC MP4 to MP4", testclips::VideoWithAudio(), "mp4", 1},
      {"XviD AVI with MP3 to MKV", everydayclips::XvidAviWithMp3(44100, true), "mkv", 1},
      {"portrait phone MOV to MP3, video left out", everydayclips::PortraitPhoneMov(), "mp3", 1},
      {"MKV with subtitles to AVI", everydayclips::MkvWithLongerSubtitles(), "avi", 1},
      {"WAV to WMA", testclips::AudioOnly(), "wma", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source =
        CopyOf(c.source, "source" + std::filesystem::path(c.source).extension().string());
    EventRecorder recorder;  // outlives the engine
    auto engine = CreateEngine();
    engine->SetEvents(recorder.Events());
    OpenCounter opens(source);

    const AddTaskResult added = AddWith(*engine, source, SettingsFor(c.format));
    ASSERT_EQ(added.outcome, AddOutcome::Added) << added.error;
    EXPECT_EQ(opens.Take(), 1);

    engine->StartConvert(1);
    ASSERT_TRUE(recorder.WaitForEnd());
    const Event end = EventsOf(recorder.Snapshot(), 0).back();
    EXPECT_TRUE(end.finished && !end.failed) << end.text;
    EXPECT_EQ(opens.Take(), c.runOpens);  // on its worker
  }
}

// A folder's files are probed first and registered later with settings given once: registering
// opens none of them.
TEST(AddOnce, ProbedSourcesAreRegisteredWithoutOpeningThem) {
  auto engine = CreateEngine();
  const std::string sources[] = {CopyOf(testclips::VideoWithAudio(), "a.mp4"),
                                 CopyOf(testclips::OddVideo(), "b.avi"),
                                 CopyOf(testclips::Surround(), "c.mkv")};
  std::vector<ProbeView> probed;
  for (const std::string& source : sources) {
    TAVProbe& probe = engine->Probe();
    ASSERT_TRUE(probe.LoadFile(source, "")) << probe.LastError();
    probed.push_back({probe.GetFileName(), probe.GetFormatName(), probe.GetFileStreamInfo().Duration});
    probe.Close();
  }
  const DialogSnapshot settings = SettingsFor("mp4");
  for (const ProbeView& source : probed) {
    SCOPED_TRACE(source.fileName);
    OpenCounter opens(source.fileName);
    NewTask task;
    task.output = BuildOutputOptions(settings, source, NamingContext{RegularFileExists, {}});
    task.input = BuildInputOptions(settings, source);
    std::string error;
    EXPECT_EQ(RegisterTask(*engine, task, error), AddOutcome::Added) << error;
    EXPECT_EQ(opens.Take(), 0);
  }
}

// What the probe found does not stand for a file that changed since, nor for records that open the
// source otherwise than the probe did: those are opened and judged afresh.
TEST(AddOnce, AChangedSourceOrRecordsOfTheirOwnAreOpenedAgain) {
  const std::string source = CopyOf(testclips::VideoWithAudio(), "changed.mp4");
  const DialogSnapshot settings = SettingsFor("mp4");
  const struct {
    const char* what;
    void (*change)(const std::string& path, NewTask& task);
    bool refused;
  } cases[] = {
      {"overwritten with other bytes",
       [](const std::string& path, NewTask&) { std::ofstream(path) << "no longer a media file"; }, true},
      {"replaced by another MP4",
       [](const std::string& path, NewTask&) {
         std::filesystem::copy_file(everydayclips::LandscapeMp4(), path,
                                    std::filesystem::copy_options::overwrite_existing);
       },
       false},
      {"a demuxer option of its own",
       [](const std::string&, NewTask& task) { task.input.ExtOptions = "probesize=5000000"; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::copy_file(testclips::VideoWithAudio(), source,
                               std::filesystem::copy_options::overwrite_existing);
    auto engine = CreateEngine();
    AddTaskResult built = AddTask(
        *engine, source, [&](const ProbeView&) { return settings; }, NamingContext{RegularFileExists, {}},
        Registration::RecordsOnly);
    ASSERT_EQ(built.outcome, AddOutcome::Built) << built.error;
    c.change(source, built.task);
    OpenCounter opens(source);
    std::string error;
    const AddOutcome outcome = RegisterTask(*engine, built.task, error);
    if (c.refused) {
      EXPECT_EQ(outcome, AddOutcome::InputRefused);
      EXPECT_THAT(error, HasSubstr("Cannot open \"" + source + "\""));
      EXPECT_EQ(opens.Take(), 1);
    } else {
      EXPECT_EQ(outcome, AddOutcome::Added) << error;
      EXPECT_EQ(opens.Take(), 2);  // the input's check and the output's
    }
  }
}

// The checks refuse the same records with the same words whether they reuse the probe's findings
// or open the source themselves.
TEST(AddOnce, RefusalsReadTheSameWithoutOpening) {
  const std::string videoOnly =
      testclips::Make("once_video_only.mp4",
                      "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -c:v libx264 -preset ultrafast");
  const struct {
    const char* what;
    std::string source;
    void (*records)(NewTask& task);
    AddOutcome outcome;
    const char* words;
  } cases[] = {
      {"video left out of a source without audio", videoOnly, [](NewTask& t) { t.input.ExtOptions = "vn=1"; },
       AddOutcome::InputRefused, "has no audio stream to convert"},
      {"audio left out of a source without video", testclips::AudioOnly(),
       [](NewTask& t) { t.input.ExtOptions = "an=1"; }, AddOutcome::InputRefused, "no video or audio stream"},
      {"an output that holds only video from an audio source", testclips::AudioOnly(),
       [](NewTask& t) { t.output.FileFormat = "h264"; }, AddOutcome::OutputRefused, "holds only video"},
      {"an output that holds only audio from a silent source", videoOnly,
       [](NewTask& t) { t.output.FileFormat = "mp3"; }, AddOutcome::OutputRefused, "holds only audio"},
  };
  const DialogSnapshot settings = SettingsFor("mkv");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string errors[2];
    for (const bool probedFirst : {true, false}) {
      auto engine = CreateEngine();
      NewTask task;
      const ProbeView view{c.source, "", 0};
      task.output = BuildOutputOptions(settings, view, NamingContext{RegularFileExists, {}});
      task.input = BuildInputOptions(settings, view);
      c.records(task);
      TAVProbe& probe = engine->Probe();
      if (probedFirst) {
        ASSERT_TRUE(probe.LoadFile(c.source, "")) << probe.LastError();
      }
      OpenCounter opens(c.source);
      std::string& error = errors[probedFirst ? 0 : 1];
      EXPECT_EQ(RegisterTask(*engine, task, error), c.outcome) << error;
      EXPECT_THAT(error, HasSubstr(c.words));
      if (probedFirst) {
        EXPECT_EQ(opens.Take(), 0);
      }
    }
    EXPECT_EQ(errors[0], errors[1]);
  }
}
