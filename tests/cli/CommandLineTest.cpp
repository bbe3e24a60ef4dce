// Reading the command line into the dialog's state, and the settings each source gets from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "builder/Choices.h"
#include "cli/CommandLine.h"
#include "cli/ProgressText.h"
#include "cli/RecordPrinter.h"
#include "cli/TaskSettings.h"
#include "cli/WatchCommand.h"
#include "formats/OutputFormats.h"

namespace {

ParseResult Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

std::string Temp() { return std::filesystem::temp_directory_path().string(); }

TEST(CommandLine, BadUsageNamesTheFlag) {
  const struct {
    std::vector<std::string> args;
    const char* flag;  // the message must start with it
  } cases[] = {
      {{"--format", "mpeg", "a.avi"}, "--format"},
      {{"--fps", "24", "a.avi"}, "--fps"},
      {{"--norm", "secam", "a.avi"}, "--norm"},
      {{"--size", "100x100", "a.avi"}, "--size"},
      {{"--crop", "1,2,3", "a.avi"}, "--crop"},
      {{"--pad", "1,2,3,4,5", "a.avi"}, "--pad"},
      {{"--clip", "5", "a.avi"}, "--clip"},
      {{"--clip", "7.25-2.5", "a.avi"}, "--clip"},
      {{"--clip", "1.2345-3", "a.avi"}, "--clip"},
      {{"--clip", "-1-3", "a.avi"}, "--clip"},
      {{"--clip", "1.-3", "a.avi"}, "--clip"},
      {{"--out", "/no/such/folder/here", "a.avi"}, "--out"},
      {{"--bogus", "a.avi"}, "--bogus"},
      {{"--vflip=yes", "a.avi"}, "--vflip"},
      {{"a.avi", "--volume"}, "--volume"},
      {{"--dry-run"}, "no FILE"},
      {{"--shard", "2/2", "a.avi"}, "--shard"},
      {{"--shard", "0/0", "a.avi"}, "--shard"},
      {{"--shard", "1", "a.avi"}, "--shard"},
      {{"--shard", "-1/2", "a.avi"}, "--shard"},
      {{"--shard", "0/2", "--no-overwrite", "a.avi"}, "--shard"},
      {{"--json", "--dry-run", "a.avi"}, "--json"},
      {{"--watch", "/no/such/folder/here"}, "--watch"},
      {{"--watch", Temp(), "a.avi"}, "--watch"},
      {{"--watch", Temp(), "--dry-run"}, "--watch"},
      {{"--watch", Temp(), "--shard", "0/2"}, "--watch"},
      {{"--watch", Temp(), "--settle", "0.05"}, "--settle"},
      {{"--watch", Temp(), "--settle", "soon"}, "--settle"},
      {{"--recursive", "a.avi"}, "--recursive"},
  };
  for (const auto& c : cases) {
    const ParseResult r = Parse(c.args);
    EXPECT_EQ(r.error.rfind(c.flag, 0), 0u) << c.flag << " gave: " << r.error;
  }
}

TEST(CommandLine, FlagsSetTheDialogsControls) {
  const auto out = std::filesystem::temp_directory_path().string();
  const ParseResult r = Parse({"--format",
                               "ipod",
                               "--norm=PAL",
                               "--channels",
                               "stereo",
                               "--sample-rate",
                               "22050",
                               "--fps",
                               "25",
                               "--aspect",
                               "16:9",
                               "--audio-codec",
                               "MP3",
                               "--video-codec",
                               "xvid",
                               "--size",
                               "1280x720",
                               "--volume",
                               "abc",
                               "--video-bitrate",
                               "300",
                               "--audio-bitrate",
                               "",
                               "--crop",
                               "1,2,3,4",
                               "--pad",
                               "5,,7,-8",
                               "--vflip",
                               "--hflip",
                               "--negate",
                               "--scale",
                               " 640:480 ",
                               "--rotate",
                               "-90",
                               "--clip",
                               "2.5-7.25",
                               "--out",
                               out,
                               "--no-overwrite",
                               "--copy-timestamps",
                               "--copy-compatible",
                               "-j3",
                               "--dry-run",
                               "a.avi",
                               "--",
                               "--b.avi"});
  ASSERT_EQ(r.error, "");
  const DialogSnapshot& d = r.request.dialog;
  // Each flag picks the item the dialog shows under that name.
  EXPECT_EQ(choices::kFormats[static_cast<size_t>(d.formatIndex)], "iPod");
  EXPECT_EQ(choices::kNorms[static_cast<size_t>(d.normIndex)].text, "PAL");
  EXPECT_EQ(choices::kAudioChannels[static_cast<size_t>(d.audioChannelsIndex)].text, "立体");
  EXPECT_EQ(choices::kAudioSampleRates[static_cast<size_t>(d.audioSampleRateIndex)].text, "22050");
  EXPECT_EQ(choices::kFrameRates[static_cast<size_t>(d.frameRateIndex)].text, "25");
  EXPECT_EQ(choices::kAspectRatios[static_cast<size_t>(d.aspectRatioIndex)].text, "16:9");
  EXPECT_EQ(choices::kAudioCodecs[static_cast<size_t>(d.audioCodecIndex)].text, "MP3");
  EXPECT_EQ(choices::kVideoCodecs[static_cast<size_t>(d.videoCodecIndex)].text, "XviD");
  EXPECT_EQ(choices::kFrameSizes[static_cast<size_t>(d.frameSizeIndex)], "1280x720 - hd720");
  EXPECT_TRUE(d.audioVolumeChecked && d.videoBitRateChecked && d.audioBitRateChecked);
  EXPECT_EQ(d.audioVolumeText, "abc");  // read later exactly as the dialog's edit
  EXPECT_EQ(d.videoBitRateText, "300");
  EXPECT_EQ(d.audioBitRateText, "");
  EXPECT_TRUE(d.cropChecked && d.padChecked);
  EXPECT_EQ(d.cropTopText + d.cropBottomText + d.cropLeftText + d.cropRightText, "1234");
  EXPECT_EQ(d.padTopText + "|" + d.padBottomText + "|" + d.padLeftText + "|" + d.padRightText, "5||7|-8");
  EXPECT_TRUE(d.vertFlipChecked && d.horiFlipChecked && d.negateChecked && d.scaleChecked && d.rotateChecked);
  EXPECT_EQ(d.scaleText, " 640:480 ");
  EXPECT_EQ(d.rotateText, "-90");
  EXPECT_EQ(d.outPath.back(), '/');
  EXPECT_FALSE(d.overwriteChecked);
  EXPECT_TRUE(d.copyTimestampChecked);
  EXPECT_TRUE(d.copyCompatibleChecked);
  ASSERT_TRUE(r.request.clip);
  EXPECT_EQ(r.request.clip->startMs, 2500);
  EXPECT_EQ(r.request.clip->endMs, 7250);
  EXPECT_EQ(r.request.concurrentText, "3");
  EXPECT_TRUE(r.request.dryRun);
  EXPECT_EQ(r.request.files, (std::vector<std::string>{"a.avi", "--b.avi"}));

  // Nothing given: the dialog's defaults.
  const ParseResult plain = Parse({"a.avi"});
  EXPECT_EQ(plain.request.dialog, DialogSnapshot{});
  EXPECT_FALSE(plain.request.clip);
  EXPECT_EQ(plain.request.concurrentText, "1");
  EXPECT_EQ(Parse({"--help"}).request.action, CliRequest::Action::Help);
  EXPECT_EQ(Parse({"--version"}).request.action, CliRequest::Action::Version);
  EXPECT_EQ(plain.request.shard.count, 1);
  const ParseResult shard = Parse({"--shard=3/4", "a.avi"});
  ASSERT_EQ(shard.error, "");
  EXPECT_EQ(shard.request.shard.index, 3);
  EXPECT_EQ(shard.request.shard.count, 4);

  const ParseResult watch = Parse({"--watch", Temp(), "--recursive", "--settle=1.5", "--json"});
  ASSERT_EQ(watch.error, "");
  EXPECT_EQ(watch.request.watch.folder, Temp());
  EXPECT_TRUE(watch.request.watch.recursive);
  EXPECT_EQ(watch.request.watch.settleMs, 1500);
  EXPECT_TRUE(watch.request.json);
  EXPECT_TRUE(watch.request.files.empty());
}

TEST(CommandLine, HelpListsEveryFlag) {
  const std::string help = UsageText();
  for (const char* flag : {"--format",
                           "--norm",
                           "--channels",
                           "--sample-rate",
                           "--fps",
                           "--aspect",
                           "--audio-codec",
                           "--video-codec",
                           "--size",
                           "--volume",
                           "--video-bitrate",
                           "--audio-bitrate",
                           "--crop",
                           "--pad",
                           "--vflip",
                           "--hflip",
                           "--negate",
                           "--scale",
                           "--rotate",
                           "--clip",
                           "--out",
                           "--no-overwrite",
                           "--copy-timestamps",
                           "-j",
                           "--concurrent",
                           "--dry-run",
                           "--help",
                           "--version",
                           "1920x1080",
                           "WMA",
                           "--shard",
                           "--copy-compatible",
                           "--json",
                           "--watch",
                           "--recursive",
                           "--settle"})
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

// Every format is listed by --help under a name that --format takes, and a wrong name is answered
// with the names.
TEST(CommandLine, EveryFormatHelpListsIsTakenByFormat) {
  const std::string help = UsageText();
  const size_t from = help.find("--format NAME"), to = help.find("--norm");
  ASSERT_NE(from, std::string::npos);
  std::istringstream listed(help.substr(from + 13, to - from - 13));
  std::vector<int> indexes;
  for (std::string word; listed >> word;) {
    if (word == "(default") break;
    const ParseResult r = Parse({"--format", word, "a.avi"});
    ASSERT_EQ(r.error, "") << word;
    indexes.push_back(r.request.dialog.formatIndex);
  }
  std::vector<int> all(formats::kFormatCount);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(indexes, all);

  const struct {
    const char* name;
    const char* item;
  } later[] = {{"webm", "WebM"}, {"hevc", "MP4 (HEVC)"}, {"AV1", "MKV (AV1)"}, {"gif", "GIF"},
               {"m4a", "M4A"},   {"flac", "FLAC"},       {"opus", "Opus"}};
  for (const auto& c : later) {
    const ParseResult r = Parse({"--format", c.name, "a.avi"});
    ASSERT_EQ(r.error, "") << c.name;
    EXPECT_EQ(formats::kOutputFormats[r.request.dialog.formatIndex].item, c.item);
  }
  const ParseResult wrong = Parse({"--format", "mp4-hevc", "a.avi"});
  EXPECT_NE(wrong.error.find("hevc, av1, gif, m4a, flac, opus"), std::string::npos) << wrong.error;
}

// A stopped conversion's file in a watched folder is never taken as a source.
TEST(WatchCommand, PartialOutputNames) {
  const struct {
    const char* path;
    bool partial;
  } cases[] = {
      {"/in/a_(partial).mp4", true},    {"/in/a_(new)_(partial_12).mp4", true},
      {"/in/a_(partial)", true},        {"/in/a_(partial_).mp4", false},
      {"/in/a_(partial_x).mp4", false}, {"/in/a_(partial).mp4.txt", false},
      {"/in/a_(partial)b.mp4", false},  {"/in/partial.mp4", false},
      {"/in/x_(partial)/a.mp4", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPartialOutputName(c.path), c.partial) << c.path;
}

TEST(TaskSettings, ClipPassesToTheMillisecondOrIsRefused) {
  const struct {
    const char* what;
    ClipRequest clip;
    const char* format;
    int64_t durationUs;
    bool on;  // false: refused with a message
  } cases[] = {
      {"10 s source", {2500, 7250}, "avi", 10'000'000, true},
      {"1 h source: no snapping to its track bar's seconds", {2500, 7250}, "avi", 3'600'000'000, true},
      {"both points within one track-bar unit", {100'500, 100'900}, "avi", 4'020'000'000, true},
      {"ends at the source's end", {2000, 10'000}, "avi", 10'000'000, true},
      {"end beyond the source", {2000, 99'000}, "avi", 10'000'000, false},
      {"start beyond the source", {20'000, 30'000}, "avi", 10'000'000, false},
      {"a still image has no length", {0, 500}, "image2", 0, false},
      {"a source of unknown length", {0, 500}, "mpegts", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CliRequest request;
    request.clip = c.clip;
    std::string error = "stale";
    const DialogSnapshot d = SnapshotForSource(request, ProbeView{"/v/a", c.format, c.durationUs}, error);
    EXPECT_EQ(d.cutClipEnabled, c.on);
    EXPECT_EQ(d.cutClipChecked, c.on);
    EXPECT_EQ(error.empty(), c.on) << error;
    if (c.on) {
      EXPECT_EQ(d.clipStartMs, c.clip.startMs);
      EXPECT_EQ(d.clipEndMs, c.clip.endMs);
    } else {
      EXPECT_NE(error.find("--clip"), std::string::npos) << error;
      EXPECT_EQ(std::tie(d.clipStartMs, d.clipEndMs), std::make_tuple(0, 0));
    }
  }
  std::string error;
  EXPECT_FALSE(SnapshotForSource(CliRequest{}, ProbeView{"/v/a", "avi", 10'000'000}, error).cutClipEnabled);
  EXPECT_TRUE(error.empty());
}

TEST(RecordPrinter, EveryFieldInRecordOrderWithEscapedTexts) {
  TInputOptions in;
  in.FileName = "C:\\v\\a.avi";
  in.ExtOptions = "vn=1\r\nsn=1\n";
  TOutputOptions out;
  out.Overwrite = true;
  out.AudioVolume = -1;
  std::ostringstream text;
  PrintRecords(text, in, out);
  const std::string s = text.str();
  EXPECT_EQ(s.rfind("input.FileName=C:\\\\v\\\\a.avi\ninput.FileFormat=\ninput.StartTime=-1\n"
                    "input.ExtOptions=vn=1\\r\\nsn=1\\n\noutput.FileName=\noutput.FileExt=\n",
                    0),
            0u)
      << s;
  EXPECT_NE(s.find("\noutput.AudioVolume=-1\n"), std::string::npos);
  EXPECT_NE(s.find("\noutput.DisableVideo=false\n"), std::string::npos);
  EXPECT_NE(s.find("\noutput.Overwrite=true\n"), std::string::npos);
  EXPECT_EQ(s.substr(s.size() - 23), "output.SubtitleFiles=\n\n");
  // Every field of the two records, in record order, written out here apart from the printer's list.
  const std::vector<std::string> expected = {
      "input.FileName",        "input.FileFormat",         "input.StartTime",
      "input.ExtOptions",      "output.FileName",          "output.FileExt",
      "output.FileFormat",     "output.AudioCodec",        "output.AudioVolume",
      "output.AudioChannels",  "output.AudioSampleRate",   "output.AudioBitrate",
      "output.VideoCodec",     "output.DisableVideo",      "output.FrameRate",
      "output.FrameSize",      "output.AspectRatio",       "output.CropTop",
      "output.CropBottom",     "output.CropLeft",          "output.CropRight",
      "output.PadTop",         "output.PadBottom",         "output.PadLeft",
      "output.PadRight",       "output.PadColor",          "output.VideoBitrate",
      "output.VideoTag",       "output.VideoFilters",      "output.Overwrite",
      "output.CopyTimestamp",  "output.CopyCompatible",    "output.Duration",
      "output.VideoMaxRate",   "output.VideoBufSize",      "output.TargetType",
      "output.NormType",       "output.TargetMode",        "output.ExtOptions",
      "output.WatermarkImage", "output.WatermarkText",     "output.WatermarkLeft",
      "output.WatermarkTop",   "output.WatermarkTextSize", "output.WatermarkTextColor",
      "output.WatermarkTimes", "output.HookTimeRange",     "output.HookBeforeEvent",
      "output.AudioTracks",    "output.SubtitleTracks",    "output.SubtitleFiles"};
  std::vector<std::string> printed;
  std::istringstream lines(s);
  for (std::string line; std::getline(lines, line) && !line.empty();)
    printed.push_back(line.substr(0, line.find('=')));
  EXPECT_EQ(printed, expected);
}

TEST(ProgressText, PercentFpsTimeSizeAndEta) {
  EXPECT_EQ(FormatProgressLine("a.mp4", {30'000, 120'000, 25, 1536}, 10'000),
            "a.mp4  25%  25 fps  00:00:30  1.5 KiB  ETA 00:00:30");
  EXPECT_EQ(FormatProgressLine("a.mp4", {5000, 0, 0, 100}, 1000),
            "a.mp4  N/A  0 fps  00:00:05  100 B  ETA N/A");
  // Hours of position: the percentage comes from a 64-bit product.
  EXPECT_EQ(FormatProgressLine("a", {36'000'000, 72'000'000, 1, 3LL << 30}, 0),
            "a  50%  1 fps  10:00:00  3.0 GiB  ETA N/A");
}

}  // namespace
