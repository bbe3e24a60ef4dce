// brelvane-convert --watch on a real folder: files arriving in every way people make them arrive.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/api/MediaEngine.h"
#include "tests/cli/ConvertProcess.h"
#include "tests/support/MediaClips.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The complete lines of a --json run that tell of an event of this kind.
std::vector<json> Events(const std::string& out, const std::string& kind) {
  std::vector<json> events;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line) && !lines.eof();) {
    const json o = json::parse(line, nullptr, false);
    EXPECT_TRUE(o.is_object()) << line;
    if (o.value("event", "") == kind) events.push_back(o);
  }
  return events;
}

// Polls until `done`, for a machine under load.
bool WaitFor(const std::function<bool()>& done, int seconds = 60) {
  for (int i = 0; i < seconds * 50 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return done();
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A copy finished under a hidden name, then moved in: what file managers and rsync do.
void MoveIn(const std::string& clip, const std::string& path) {
  const fs::path hidden = fs::path(path).parent_path() / ("." + fs::path(path).filename().string() + ".part");
  fs::copy_file(clip, hidden);
  fs::rename(hidden, path);
}

// Written in place in eight parts, each pause shorter than the settle time, as a slow download or
// a camera writes.
void WriteSlowly(const std::string& clip, const std::string& path, int pauseMs) {
  const std::string bytes = ReadAll(clip);
  std::ofstream out(path, std::ios::binary);
  const size_t part = bytes.size() / 8 + 1;
  for (size_t at = 0; at < bytes.size(); at += part) {
    out.write(bytes.data() + at, static_cast<std::streamsize>(std::min(part, bytes.size() - at)));
    out.flush();
    Pause(pauseMs);
  }
}

int64_t DurationMs(const std::string& path) {
  std::unique_ptr<IMediaEngine> engine(brelvane_engine_create());
  if (!engine->Probe().LoadFile(path, "")) return -1;
  return engine->Probe().GetFileStreamInfo().Duration / 1000;
}

// Each file that arrives is converted once, beside it, when it has stopped growing; a file that
// cannot be converted is reported once; the watch's own outputs and a stopped conversion's
// "_(partial)" file are never taken; a restart converts only what arrived since.
TEST(WatchFolder, ConvertsEachArrivalOnceAndRemembersItAcrossARestart) {
  const std::string root = FreshFolder("watch");
  const std::string in = root + "in/";
  fs::create_directories(in);
  setenv("XDG_STATE_HOME", (root + "state").c_str(), 1);
  const std::string clip = testclips::Make("watch_clip.mkv",
                                           "-f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i "
                                           "sine=duration=2 -c:v mpeg4 -c:a mp2 -shortest");
  const std::vector<std::string> args{"--json",   "--watch", in,         "--recursive",
                                      "--settle", "0.6",     "--format", "avi"};
  const auto watching = [](const Child& child) { return child.Err().find("Watching ") != std::string::npos; };

  {
    Child first(args, "watch_first");
    ASSERT_TRUE(WaitFor([&] { return watching(first); })) << first.Err();
    MoveIn(clip, in + "moved.mkv");
    WriteAll(in + "bad.avi", "this is not a video");
    MoveIn(clip, in + "left_(partial).mkv");
    fs::create_directories(in + "sub");
    MoveIn(clip, in + "sub/deep.mkv");
    WriteSlowly(clip, in + "slow.mkv", 200);
    ASSERT_TRUE(WaitFor([&] { return Events(first.Out(), "task").size() >= 4; }))
        << first.Out() << first.Err();
    Pause(2000);  // time enough to take an output, or the bad file again, were it to happen
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.Err();

    std::map<std::string, std::string> states;
    for (const json& end : Events(first.Out(), "task"))
      EXPECT_TRUE(states.emplace(end["file"], end["state"]).second) << "taken twice: " << end;
    EXPECT_EQ(states, (std::map<std::string, std::string>{{in + "moved.mkv", "converted"},
                                                          {in + "bad.avi", "failed"},
                                                          {in + "sub/deep.mkv", "converted"},
                                                          {in + "slow.mkv", "converted"}}))
        << first.Out();
    const std::vector<json> runs = Events(first.Out(), "run");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["converted"], 3);
    EXPECT_EQ(runs[0]["failed"], 1);
    // The slow file was taken whole, not while it was being written.
    EXPECT_NEAR(DurationMs(in + "slow_(new).avi"), 2000, 100);
    EXPECT_NEAR(DurationMs(in + "sub/deep_(new).avi"), 2000, 100);
  }
  {
    Child second(args, "watch_second");
    ASSERT_TRUE(WaitFor([&] { return watching(second); })) << second.Err();
    MoveIn(clip, in + "later.mkv");
    ASSERT_TRUE(WaitFor([&] { return !Events(second.Out(), "task").empty(); })) << second.Err();
    Pause(2000);
    second.Signal(SIGINT);
    EXPECT_EQ(second.Wait(), 0) << second.Err();
    const std::vector<json> ends = Events(second.Out(), "task");
    ASSERT_EQ(ends.size(), 1u) << second.Out();
    EXPECT_EQ(ends[0]["file"], in + "later.mkv");
    EXPECT_EQ(ends[0]["state"], "converted");
    EXPECT_TRUE(fs::is_regular_file(in + "later_(new).avi"));
  }
}

}  // namespace
