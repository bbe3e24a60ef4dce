// brelvane-convert run as a process on real clips.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "builder/OptionBuilder.h"
#include "cli/RecordPrinter.h"
#include "engine/api/MediaEngine.h"
#include "tests/support/MediaClips.h"

extern "C" IMediaEngine* brelvane_engine_create();

namespace fs = std::filesystem;

namespace {

struct ProcessRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

ProcessRun Convert(const std::vector<std::string>& args) {
  const std::string errFile = testclips::Folder() + "cli_stderr.txt";
  std::string command = Quoted(BRELVANE_CONVERT_EXE);
  for (const auto& a : args) command += " " + Quoted(a);
  command += " 2>" + Quoted(errFile);
  ProcessRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int wait = pclose(pipe);
  run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  std::ifstream err(errFile);
  run.err.assign(std::istreambuf_iterator<char>(err), {});
  return run;
}

std::string FreshFolder(const std::string& name) {
  const std::string folder = testclips::Folder() + name + "/";
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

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
  const ProcessRun run = Convert({"--dry-run", "--format", "psp", "--clip", "0.25-0.75", "--video-bitrate", "abc",
                           "--vflip", "--rotate", "12.5", "--crop", "7,7,5,5", "--no-overwrite", "--out", out,
                           clip, clip});
  ASSERT_EQ(run.status, 0) << run.err;

  std::unique_ptr<IMediaEngine> engine(brelvane_engine_create());
  ASSERT_TRUE(engine && engine->Probe().LoadFile(clip, ""));
  const ProbeView probe{engine->Probe().GetFileName(), engine->Probe().GetFormatName(),
                        engine->Probe().GetFileStreamInfo().Duration};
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
    TInputOptions in;
    TOutputOptions output;
    BuildOutputOptions(d, probe, naming, output);
    BuildInputOptions(d, probe, in);
    naming.takenNames.insert(output.FileName);
    PrintRecords(expected, in, output);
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
  for (const char* name : {"av_(new).avi", "odd_(new).avi"}) EXPECT_TRUE(fs::is_regular_file(out + name)) << name;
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

}  // namespace
