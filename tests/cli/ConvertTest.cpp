// brelvane-convert run as a process on real clips.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "builder/OptionBuilder.h"
#include "cli/RecordPrinter.h"
#include "cli/TrackReport.h"
#include "engine/api/MediaEngine.h"
#include "tests/cli/ConvertProcess.h"
#include "tests/support/MediaClips.h"

namespace fs = std::filesystem;

namespace {

TEST(ConvertCommand, BadUsageExitsWithTwo) {
  const ProcessRun run = Convert({"--fps", "24", testclips::VideoWithAudio()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--fps"), std::string::npos) << run.err;
  // A clip the source cannot hold is refused before anything is converted.
  const std::string out = FreshFolder("outside");
  const ProcessRun outside =
      Convert({"--format", "avi", "--clip", "0.5-1.5", "--out", out, testclips::VideoWithAudio()});
  EXPECT_EQ(outside.status, 2) << outside.out << outside.err;
  EXPECT_NE(outside.err.find("--clip 0.500-1.500: the clip lies outside"), std::string::npos) << outside.err;
  EXPECT_TRUE(fs::is_empty(out));
  EXPECT_EQ(Convert({"--help"}).status, 0);
  EXPECT_EQ(Convert({"--version"}).out.rfind("brelvane-convert ", 0), 0u);
}

// The dry run prints what the builder gives for the dialog state the flags describe.
TEST(ConvertCommand, DryRunPrintsTheBuildersRecords) {
  const std::string clip = testclips::VideoWithAudio();
  const std::string out = FreshFolder("dry");
  const ProcessRun run =
      Convert({"--dry-run", "--format", "psp", "--clip", "0.25-0.75", "--video-bitrate", "abc", "--vflip",
               "--rotate", "12.5", "--crop", "7,7,5,5", "--no-overwrite", "--out", out, clip, clip});
  ASSERT_EQ(run.status, 0) << run.err;

  std::unique_ptr<IMediaEngine> engine(brelvane_engine_create());
  ASSERT_TRUE(engine && engine->Probe().LoadFile(clip, ""));
  const TFileStreamInfo info = engine->Probe().GetFileStreamInfo();
  const ProbeView probe{engine->Probe().GetFileName(), engine->Probe().GetFormatName(), info.Duration,
                        info.AudioTracks, info.SubtitleTracks};
  DialogSnapshot d;
  d.formatIndex = 11;
  d.cutClipEnabled = d.cutClipChecked = true;
  d.clipStartMs = 250, d.clipEndMs = 750;
  d.videoBitRateChecked = true, d.videoBitRateText = "abc";
  d.vertFlipChecked = true, d.rotateChecked = true, d.rotateText = "12.5";
  d.cropChecked = true, d.cropTopText = d.cropBottomText = "7", d.cropLeftText = d.cropRightText = "5";
  d.overwriteChecked = false;
  d.outPath = out;

  std::ostringstream expected;
  NamingContext naming{RegularFileExists, {}};
  for (int task = 0; task < 2; ++task) {
    const TOutputOptions output = BuildOutputOptions(d, probe, naming);
    const TInputOptions in = BuildInputOptions(d, probe);
    naming.takenNames.insert(output.FileName);
    PrintRecords(expected, in, output);
    PrintTracks(expected, info.AudioTracks, info.SubtitleTracks, in, output);
  }
  EXPECT_EQ(run.out, expected.str());
  // The second task of the same source gets a name of its own.
  EXPECT_NE(run.out.find("output.FileName=" + out + "av_(new_1)_psp.mp4\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("input.StartTime=250\n"), std::string::npos);
  EXPECT_NE(run.out.find("output.Duration=500\n"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(out));
}

TEST(ConvertCommand, ConvertsTwoClipsAtOnceAndReportsABrokenInput) {
  const std::string out = FreshFolder("converted");
  const std::string first = testclips::VideoWithAudio();
  const std::string second = testclips::OddVideo();
  const ProcessRun good = Convert({"-j", "2", "--format", "avi", "--out", out, first, second});
  EXPECT_EQ(good.status, 0) << good.out << good.err;
  for (const char* name : {"av_(new).avi", "odd_(new).avi"})
    EXPECT_TRUE(fs::is_regular_file(out + name)) << name;
  int outputs = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    EXPECT_GT(fs::file_size(entry.path()), 1000u) << entry.path();
    ++outputs;
  }
  EXPECT_EQ(outputs, 2);
  EXPECT_NE(good.out.find("converted  " + first), std::string::npos) << good.out;
  EXPECT_NE(good.out.find("converted  " + second), std::string::npos) << good.out;

  const std::string broken = testclips::Folder() + "broken.avi";
  std::ofstream(broken) << "this is not a video";
  const std::string brokenOut = FreshFolder("broken");
  const ProcessRun bad = Convert({"-j", "2", "--format", "avi", "--out", brokenOut, first, broken});
  EXPECT_EQ(bad.status, 1) << bad.out << bad.err;
  EXPECT_NE(bad.out.find("failed     " + broken), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("converted  " + first), std::string::npos) << bad.out;
}

// Names of the files in `folder`, each with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Two shards run at once under GNU parallel write what one run over the whole list writes: names
// that depend on a file of the other shard, and on one that cannot be read, included.
TEST(ConvertCommand, ShardsUnderParallelWriteWhatOneRunWrites) {
  const std::string sameBase = FreshFolder("shard_sources") + "av.mkv";
  fs::copy_file(testclips::Surround(), sameBase);
  const std::string broken = testclips::Folder() + "shard_sources/odd.bin";
  std::ofstream(broken) << "this is not a video";
  // Shard 0 takes places 0 and 2, shard 1 places 1 and 3.
  const std::vector<std::string> files{testclips::VideoWithAudio(), sameBase, broken, testclips::OddVideo()};

  const std::string whole = FreshFolder("shard_whole");
  std::vector<std::string> args{"--format", "avi", "--out", whole};
  args.insert(args.end(), files.begin(), files.end());
  const ProcessRun one = Convert(args);
  EXPECT_EQ(one.status, 1) << one.out << one.err;  // the unreadable file

  const std::string sharded = FreshFolder("shard_parts");
  std::string command = "parallel --will-cite --jobs 2 --halt never -q " + Quoted(BRELVANE_CONVERT_EXE) +
                        " --shard '{}/2' --format avi --out " + Quoted(sharded);
  for (const auto& f : files) command += " " + Quoted(f);
  command += " ::: 0 1 >/dev/null 2>&1";
  const int wait = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(wait)) << command;
  EXPECT_EQ(WEXITSTATUS(wait), 1) << "one shard fails on the unreadable file: " << command;

  const auto expected = FilesIn(whole);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : expected) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"av_(new).avi", "av_(new_1).avi", "odd_(new_1).avi"}));
  const auto got = FilesIn(sharded);
  ASSERT_EQ(got.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_TRUE(got.at(name) == bytes) << name << " differs from the single run's";
  }
}

// ---- stop, kill, races: nothing the user did not ask to replace is lost

// A minute of small video: long enough to act on in the middle of its conversion.
std::string MinuteClip() {
  return testclips::Make("minute.mkv",
                         "-f lavfi -i testsrc=size=320x240:rate=25:duration=60 -f lavfi -i sine=duration=60 "
                         "-c:v mpeg4 -q:v 8 -c:a mp2 -shortest");
}

std::vector<std::string> TempFiles(const std::string& folder) { return testclips::TemporaryOutputs(folder); }

// Waits until a temporary output in `folder` holds data (its first full write buffer): the
// conversion is under way. Generous, for a machine under load.
bool WaitForWriting(const std::string& folder) {
  for (int i = 0; i < 3000; ++i) {
    for (const std::string& name : TempFiles(folder)) {
      std::error_code ec;
      // A file gone between the listing and its size (an error) holds nothing.
      if (const uintmax_t bytes = fs::file_size(folder + name, ec); !ec && bytes > 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The start time /proc gives a live process, as our temporary names carry it.
std::string StartTicks(pid_t pid) {
  const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;
  return field;
}

struct SafetyCase {
  const char* name;
  // Makes the sources and any earlier files in `folder`; returns the command line's arguments.
  std::function<std::vector<std::string>(const std::string& folder)> setUp;
  // What happens once the conversion writes.
  std::function<void(Child& child, const std::string& folder)> during;
  int status;
  // Checks the folder and the output afterwards.
  std::function<void(const std::string& folder, const Child& child)> check;
};

class NothingLost : public ::testing::TestWithParam<SafetyCase> {};

TEST_P(NothingLost, ByStopKillOrRace) {
  const SafetyCase& c = GetParam();
  const std::string folder = FreshFolder(std::string("safety_") + c.name);
  Child child(c.setUp(folder));
  if (c.during) {
    ASSERT_TRUE(WaitForWriting(folder)) << "the conversion did not start: " << child.Err();
    c.during(child, folder);
  }
  EXPECT_EQ(child.Wait(), c.status) << child.Out() << child.Err();
  c.check(folder, child);
}

std::vector<std::string> MinuteToMp4(const std::string& folder, std::vector<std::string> flags = {}) {
  fs::copy_file(MinuteClip(), folder + "long.mkv");
  flags.insert(flags.end(), {"--format", "mp4", folder + "long.mkv"});
  return flags;
}

void ExpectPlayablePartial(const std::string& folder, const Child& child) {
  const std::string partial = folder + "long_(new)_(partial).mp4";
  ASSERT_TRUE(fs::is_regular_file(partial)) << child.Out();
  std::unique_ptr<IMediaEngine> engine(brelvane_engine_create());
  ASSERT_TRUE(engine->Probe().LoadFile(partial, "")) << engine->Probe().LastError();
  const int64_t durationUs = engine->Probe().GetFileStreamInfo().Duration;
  EXPECT_GT(durationUs, 0);  // how much depends on when the signal came
  EXPECT_LT(durationUs, 59000000);
  EXPECT_NE(child.Out().find("stopped    " + folder + "long.mkv -> " + partial + " (incomplete)"),
            std::string::npos)
      << child.Out();
  EXPECT_TRUE(TempFiles(folder).empty());
}

const SafetyCase kSafetyCases[] = {
    {"StopKeepsTheExistingOutput",
     [](const std::string& folder) {
       WriteAll(folder + "long_(new).mp4", std::string(50000, 'f'));  // a complete earlier result
       return MinuteToMp4(folder);
     },
     [](Child& child, const std::string&) { child.Signal(SIGINT); }, 1,
     [](const std::string& folder, const Child& child) {
       EXPECT_TRUE(ReadAll(folder + "long_(new).mp4") == std::string(50000, 'f')) << "the stop replaced it";
       ExpectPlayablePartial(folder, child);
     }},
    {"TermStopsCleanly", [](const std::string& folder) { return MinuteToMp4(folder); },
     [](Child& child, const std::string&) { child.Signal(SIGTERM); }, 1,
     [](const std::string& folder, const Child& child) {
       EXPECT_FALSE(fs::exists(folder + "long_(new).mp4"));
       ExpectPlayablePartial(folder, child);
     }},
    {"HangUpStopsCleanly", [](const std::string& folder) { return MinuteToMp4(folder); },
     [](Child& child, const std::string&) { child.Signal(SIGHUP); }, 1,
     [](const std::string& folder, const Child& child) { ExpectPlayablePartial(folder, child); }},
    {"ASecondInterruptLeavesNothingHalfWritten",
     [](const std::string& folder) { return MinuteToMp4(folder); },
     [](Child& child, const std::string&) {
       child.Signal(SIGINT);
       // The second once the program has seen the first: sent together they may merge into one.
       EXPECT_TRUE(child.WaitForMessage("Stopping; press Ctrl-C again")) << child.Err();
       child.Signal(SIGINT);
     },
     130,
     [](const std::string& folder, const Child&) {
       EXPECT_TRUE(TempFiles(folder).empty());
       EXPECT_FALSE(fs::exists(folder + "long_(new).mp4"));
     }},
    {"NoOverwriteHoldsForAFileThatAppears",
     [](const std::string& folder) {
       return MinuteToMp4(folder, {"--no-overwrite", "--clip", "0-20"});
     },
     [](Child&, const std::string& folder) { WriteAll(folder + "long_(new).mp4", "a copy the user made"); },
     0,
     [](const std::string& folder, const Child& child) {
       EXPECT_TRUE(ReadAll(folder + "long_(new).mp4") == "a copy the user made");
       EXPECT_NE(child.Out().find("converted  " + folder + "long.mkv -> " + folder + "long_(new_1).mp4"),
                 std::string::npos)
           << child.Out();
       EXPECT_GT(fs::file_size(folder + "long_(new_1).mp4"), 10000u);
     }},
    {"AnOutputNeverTakesAnotherTasksSource",
     [](const std::string& folder) {
       fs::copy_file(testclips::VideoWithAudio(), folder + "x.mp4");
       fs::copy_file(testclips::VideoWithAudio(), folder + "x_(new).wmv");  // a source, though named so
       return std::vector<std::string>{"--format", "wmv", folder + "x.mp4", folder + "x_(new).wmv"};
     },
     nullptr, 0,
     [](const std::string& folder, const Child& child) {
       EXPECT_TRUE(ReadAll(folder + "x_(new).wmv") == ReadAll(testclips::VideoWithAudio())) << child.Out();
       EXPECT_TRUE(fs::is_regular_file(folder + "x_(new_1).wmv")) << child.Out();
       EXPECT_TRUE(fs::is_regular_file(folder + "x_(new)_(new).wmv")) << child.Out();
     }},
    {"AKilledProcessesTemporaryFileGoesWithTheNextRun",
     [](const std::string& folder) {
       setenv("BRELVANE_TEST_WORKER_PIDS", folder.c_str(), 1);  // the conversion's process id
       return MinuteToMp4(folder);
     },
     [](Child& child, const std::string& folder) {
       unsetenv("BRELVANE_TEST_WORKER_PIDS");
       // Killed outright, the program and its conversion's process together: no handler runs. The
       // program is held first, or it would clean up after its conversion's process.
       // The supervisor notes the id after its fork, so the file may come a moment after the data.
       long task = 0;
       for (int i = 0; i < 1500 && task <= 0; ++i) {
         std::ifstream(folder + "task-0.pid") >> task;
         if (task <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
       }
       ASSERT_GT(task, 0);
       child.Signal(SIGSTOP);
       kill(static_cast<pid_t>(task), SIGKILL);
       child.Signal(SIGKILL);
       child.Wait();
       ASSERT_EQ(TempFiles(folder).size(), 1u) << "a SIGKILL leaves its temporary file";
       // One of a process that still runs (this test), named as ours are named.
       const std::string live = TempFiles(folder)[0];
       const std::string tag = ".brelvane-";
       const size_t at = live.rfind(tag) + tag.size();
       WriteAll(folder + live.substr(0, at) + live.substr(at, 9) + std::to_string(getpid()) + "-" +
                    StartTicks(getpid()) + "-0.part.mp4",
                "being written");
       // The next run, into the same folder.
       Child next({"--format", "mp4", "--out", folder, testclips::VideoWithAudio()});
       EXPECT_EQ(next.Wait(), 0) << next.Out() << next.Err();
       EXPECT_NE(next.Err().find("left by a conversion that did not end"), std::string::npos) << next.Err();
     },
     137,
     [](const std::string& folder, const Child&) {
       const std::vector<std::string> left = TempFiles(folder);
       ASSERT_EQ(left.size(), 1u) << "the dead process's file stays, or the live one's went";
       EXPECT_NE(left[0].find("-" + std::to_string(getpid()) + "-"), std::string::npos) << left[0];
     }},
    {"ANameOfTheLongestLengthConverts",
     [](const std::string& folder) {
       const std::string source = folder + std::string(240, 'n') + ".mp4";  // the output's name: 250 bytes
       fs::copy_file(testclips::VideoWithAudio(), source);
       return std::vector<std::string>{"--format", "mp4", source};
     },
     nullptr, 0,
     [](const std::string& folder, const Child& child) {
       EXPECT_TRUE(fs::is_regular_file(folder + std::string(240, 'n') + "_(new).mp4"))
           << child.Out() << child.Err();
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, NothingLost, ::testing::ValuesIn(kSafetyCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- --json: what a script reads

// The complete lines of `text`, each parsed as JSON (a line that is not JSON fails the test).
std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> objects;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line) && !lines.eof();) {
    objects.push_back(nlohmann::json::parse(line, nullptr, false));
    EXPECT_TRUE(objects.back().is_object()) << "not a JSON object: " << line;
  }
  return objects;
}

// Every line of standard output is one JSON object: the progress of each running file, each
// file's end as it happens (a stopped one keeps its "_(partial)" file, a broken one says why) and
// the run's counts last.
TEST(ConvertCommand, JsonLinesForScripts) {
  const std::string folder = FreshFolder("json");
  const std::string longClip = folder + "long.mkv";
  fs::copy_file(MinuteClip(), longClip);
  const std::string broken = folder + "broken.avi";
  WriteAll(broken, "this is not a video");
  const std::string shortClip = testclips::VideoWithAudio();
  Child child({"--json", "-j", "2", "--format", "mp4", "--out", folder, longClip, broken, shortClip}, "json");

  // Stopped once the short clip has ended and the long one is two seconds in.
  const auto far = [&] {
    bool shortEnded = false, longIn = false;
    for (const auto& o : JsonLines(child.Out())) {
      shortEnded = shortEnded || (o.value("event", "") == "task" && o.value("file", "") == shortClip);
      longIn = longIn || (o.value("event", "") == "progress" && o.value("file", "") == longClip &&
                          o.value("time_ms", 0) >= 2000);
    }
    return shortEnded && longIn;
  };
  for (int i = 0; i < 3000 && !far(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(far()) << child.Out() << child.Err();
  child.Signal(SIGINT);
  EXPECT_EQ(child.Wait(), 1) << child.Err();

  const std::vector<nlohmann::json> lines = JsonLines(child.Out());
  ASSERT_FALSE(lines.empty());
  std::map<std::string, nlohmann::json> ends;
  nlohmann::json lastLong;
  int longProgress = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const nlohmann::json& o = lines[i];
    const std::string event = o.value("event", "");
    if (event == "run") {
      EXPECT_EQ(i, lines.size() - 1) << "the run's line comes last";
      EXPECT_EQ(o, (nlohmann::json{
                       {"event", "run"}, {"converted", 1}, {"failed", 1}, {"stopped", 1}, {"skipped", 0}}));
    } else if (event == "task") {
      EXPECT_TRUE(ends.emplace(o["file"], o).second) << "a second end for " << o;
    } else {
      ASSERT_EQ(event, "progress") << o;
      EXPECT_FALSE(ends.count(o["file"])) << "progress after the end: " << o;
      if (o["file"] != longClip) continue;
      ++longProgress;
      const int64_t timeMs = o["time_ms"],
                    totalMs = o["total_ms"].is_null() ? 0 : o["total_ms"].get<int64_t>();
      if (!lastLong.is_null()) {
        EXPECT_GE(timeMs, lastLong["time_ms"].get<int64_t>()) << o;
        EXPECT_GE(o["output_bytes"].get<int64_t>(), lastLong["output_bytes"].get<int64_t>()) << o;
      }
      if (timeMs > 0) {
        EXPECT_NEAR(totalMs, 60000, 100) << o;
        EXPECT_NEAR(o["percent"].get<double>(), 100.0 * timeMs / totalMs, 0.051) << o;
        EXPECT_GT(o["speed"].get<double>(), 0) << o;
        EXPECT_TRUE(o["fps"].is_number_integer()) << o;
      }
      lastLong = o;
    }
  }
  EXPECT_GE(longProgress, 2);
  ASSERT_EQ(ends.size(), 3u) << child.Out();
  EXPECT_EQ(ends[shortClip]["state"], "converted");
  EXPECT_EQ(ends[shortClip]["output"], folder + "av_(new).mp4");
  EXPECT_TRUE(ends[shortClip]["error"].is_null());
  EXPECT_EQ(ends[broken]["state"], "failed");
  EXPECT_TRUE(ends[broken]["output"].is_null());
  EXPECT_NE(ends[broken]["error"].get<std::string>().find("cannot read"), std::string::npos);
  EXPECT_EQ(ends[longClip]["state"], "stopped");
  EXPECT_EQ(ends[longClip]["output"], folder + "long_(new)_(partial).mp4");
  for (const auto& [file, end] : ends) {
    if (end["output"].is_string()) {
      EXPECT_TRUE(fs::is_regular_file(end["output"].get<std::string>())) << end;
    }
  }
}

}  // namespace
