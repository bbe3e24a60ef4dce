// A conversion reads only where its source lies: a playlist whose entries sit beside it converts;
// one that points outside its folder fails with a message saying so, whether the demuxer opens its
// entries through the engine (HLS) or on its own (concat, told to allow any path), where the
// conversion's process is confined by Landlock.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/landlock.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/engine_library/LoadedEngine.h"
#include "tests/support/MediaClips.h"

using namespace enginetest;
namespace fs = std::filesystem;

namespace {

bool KernelHasLandlock() {
  return syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

// An HLS playlist with its two segments beside it, in a folder of its own.
std::string SegmentedPlaylist() {
  const std::string folder = testclips::Folder() + "segments/";
  const std::string playlist = folder + "beside.m3u8";
  if (fs::exists(playlist)) return playlist;
  fs::create_directories(folder);
  EXPECT_EQ(
      RunTool("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i "
              "sine=duration=2 -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -shortest "
              "-f hls -hls_time 1 -hls_list_size 0 -hls_segment_filename '" +
              folder + "seg%d.ts' '" + playlist + "'"),
      0);
  return playlist;
}

std::string WriteFile(const std::string& folderName, const std::string& name, const std::string& text) {
  const std::string folder = testclips::Folder() + folderName + "/";
  fs::create_directories(folder);
  std::ofstream(folder + name) << text;
  return folder + name;
}

struct Outcome {
  bool added = false;
  bool finished = false;
  std::string text;  // the refusal or the task's end
  std::string output;
};

Outcome Convert(const std::string& source, const std::string& format, const std::string& optionLines,
                const std::string& videoCodec = "", const std::string& subtitleFiles = "") {
  Outcome outcome;
  EventRecorder recorder;  // outlives the engine
  auto engine = CreateEngine();
  engine->SetEvents(recorder.Events());
  TInputOptions input;
  input.FileFormat = format;
  input.ExtOptions = optionLines;
  if (engine->AddInputFile(source, input) != 0) {
    outcome.text = engine->LastError();
    return outcome;
  }
  outcome.added = true;
  TOutputOptions output;
  output.Overwrite = true;
  output.VideoCodec = videoCodec;
  output.SubtitleFiles = subtitleFiles;
  outcome.output = OutputPath(fs::path(source).stem().string() + "_confined.mp4");
  if (!engine->SetOutputFile(0, outcome.output, output)) {
    outcome.text = engine->LastError();
    return outcome;
  }
  engine->StartConvert(1);
  EXPECT_TRUE(recorder.WaitForEnd());
  const Event end = EventsOf(recorder.Snapshot(), 0).back();
  outcome.finished = end.finished && !end.failed;
  outcome.text = end.text;
  return outcome;
}

TEST(Confinement, APlaylistConvertsOnlyFromTheFilesBesideIt) {
  const std::string beside = SegmentedPlaylist();
  const Outcome converted = Convert(beside, "", "");
  ASSERT_TRUE(converted.finished) << converted.text;
  EXPECT_TRUE(PlaysWithoutError(converted.output));
  EXPECT_NEAR(DurationSeconds(converted.output), 2.0, 0.3);

  // The same segments named from a playlist in another folder: refused when the task is added.
  std::ifstream original(beside);
  std::string text((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
  const std::string up = "../segments/";
  for (size_t at = 0; (at = text.find("seg", at)) != std::string::npos; at += up.size() + 3)
    text.insert(at, up);
  const Outcome refused = Convert(WriteFile("elsewhere", "outside.m3u8", text), "", "");
  EXPECT_FALSE(refused.finished);
  EXPECT_NE(refused.text.find("outside its own folder"), std::string::npos) << refused.text;
  EXPECT_NE(refused.text.find("segments/seg0.ts"), std::string::npos) << refused.text;
}

TEST(Confinement, AConcatListAllowedAnyPathStillReadsNothingOutsideItsFolder) {
  if (!KernelHasLandlock()) GTEST_SKIP() << "this kernel has no Landlock: conversions are not confined";
  SegmentedPlaylist();
  // "safe=0" lets the concat demuxer open any path itself, past the engine's own check: only the
  // confinement of the conversion's process stops it (the check before the run is not confined).
  const std::string list =
      WriteFile("elsewhere", "list.ffconcat", "ffconcat version 1.0\nfile ../segments/seg0.ts\n");
  const Outcome outcome = Convert(list, "concat", "safe=0");
  ASSERT_TRUE(outcome.added) << outcome.text;
  EXPECT_FALSE(outcome.finished);
  EXPECT_NE(outcome.text.find("Permission denied"), std::string::npos) << outcome.text;
  EXPECT_FALSE(fs::exists(outcome.output));

  // Beside its entries, the same list converts.
  const std::string besideList =
      WriteFile("segments", "list.ffconcat", "ffconcat version 1.0\nfile seg0.ts\nfile seg1.ts\n");
  const Outcome converted = Convert(besideList, "concat", "safe=0");
  EXPECT_TRUE(converted.finished) << converted.text;
}

// A subtitle file beside the source and one named from another folder both become tracks of the
// output: the confined conversion may read the one it was given besides its source's folder.
TEST(Confinement, SubtitleFilesBesideTheSourceAndNamedElsewhereAreRead) {
  const std::string cue = "1\n00:00:00,200 --> 00:00:00,800\nHello\n\n";
  const std::string beside = WriteFile("film", "film.en.srt", cue);
  const std::string source = fs::path(beside).parent_path().string() + "/film.mp4";
  fs::copy_file(testclips::VideoWithAudio(), source, fs::copy_options::overwrite_existing);
  const std::string elsewhere = WriteFile("elsewhere", "film.fr.srt", cue);
  const Outcome outcome = Convert(source, "", "", "", elsewhere);
  ASSERT_TRUE(outcome.finished) << outcome.text;
  std::string languages;
  EXPECT_EQ(RunTool("ffprobe -v error -select_streams s -show_entries stream_tags=language -of csv=p=0 '" +
                        outcome.output + "'",
                    &languages),
            0);
  EXPECT_EQ(languages, "eng\nfra\n");
}

// What the conversion's processes write to the standard error they inherit, while in scope.
class CapturedStandardError {
 public:
  CapturedStandardError() : path_(testclips::Folder() + "stderr.txt") {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
  }
  ~CapturedStandardError() { Restore(); }
  std::string Text() {
    Restore();
    std::ifstream file(path_);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

// x265 sizes its thread pool from the machine's description of its processors and memory nodes;
// a confined conversion that could not read it encoded on a crippled pool, at half the speed.
TEST(Confinement, EncodersStillSeeTheMachinesProcessors) {
  if (!KernelHasLandlock()) GTEST_SKIP() << "this kernel has no Landlock: conversions are not confined";
  CapturedStandardError captured;
  const Outcome outcome = Convert(testclips::VideoWithAudio(), "", "", "libx265");
  const std::string text = captured.Text();
  ASSERT_TRUE(outcome.finished) << outcome.text;
  EXPECT_EQ(text.find("libnuma"), std::string::npos) << text;
  EXPECT_EQ(text.find("CPU mask"), std::string::npos) << text;
}

}  // namespace
