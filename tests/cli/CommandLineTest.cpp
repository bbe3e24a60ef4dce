// Reading the command line into the dialog's state, and the settings each source gets from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "builder/Choices.h"
#include "builder/OptionBuilder.h"
#include "cli/CommandLine.h"
#include "cli/ProgressText.h"
#include "cli/RecordPrinter.h"
#include "cli/TaskSettings.h"
#include "cli/TrackReport.h"
#include "cli/WatchCommand.h"
#include "formats/OutputFormats.h"

namespace {

// Takes the arguments by value so that cases can pass brace lists.
ParseResult Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

// An existing folder, for flags that refuse a folder that does not exist.
std::string Temp() { return std::filesystem::temp_directory_path().string(); }

// Each refused command line gives an error that begins with the flag at fault, or with "no FILE"
// when no input is given. The --clip value is seconds "start-end", with at most three decimals, a
// digit after the dot and an end after the start. The --shard index must be below the count and
// cannot be combined with --no-overwrite. The --watch flag excludes files, --dry-run and --shard.
// Of the --settle values, "0.05" is refused here while "1.5" is accepted below.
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
      {{"--deinterlace", "yes", "a.avi"}, "--deinterlace"},
      {{"--audio-tracks", "none", "a.avi"}, "--audio-tracks"},
      {{"--audio-tracks", "0", "a.avi"}, "--audio-tracks"},
      {{"--audio-tracks", "eng,", "a.avi"}, "--audio-tracks"},
      {{"--audio-tracks", "english", "a.avi"}, "--audio-tracks"},
      {{"--subtitle-tracks", "default", "a.avi"}, "--subtitle-tracks"},
      {{"--subtitles", "burn", "a.avi"}, "--subtitles"},
      {{"--subtitles", "burn:0", "a.avi"}, "--subtitles"},
      {{"--subtitles", "burn:1,2", "a.avi"}, "--subtitles"},
      {{"--subtitles", "all", "a.avi"}, "--subtitles"},
      {{"--subtitle-file", "/no/such/film.srt", "a.avi"}, "--subtitle-file"},
  };
  for (const auto& c : cases) {
    const ParseResult r = Parse(c.args);
    // rfind with position 0 checks that the error starts with the flag.
    EXPECT_EQ(r.error.rfind(c.flag, 0), 0u) << c.flag << " gave: " << r.error;
  }
}

// The track, subtitle and deinterlace flags as the records each source gets say them; a burn named by
// language takes that language's first subtitle track of the source.
TEST(CommandLine, TrackAndDeinterlaceFlagsReachTheRecords) {
  // Two subtitle tracks, eng numbered 1 and jpn numbered 2. A burn given by language is resolved
  // against this list.
  ProbeView source{"/films/film.mkv", "matroska", 60'000'000};
  source.subtitleTracks.resize(2);
  source.subtitleTracks[0].Number = 1, source.subtitleTracks[0].Language = "eng";
  source.subtitleTracks[1].Number = 2, source.subtitleTracks[1].Language = "jpn";
  // For each line, the expected AudioTracks, SubtitleTracks, SubtitleBurn and Deinterlace values
  // of the built record.
  const struct {
    std::vector<std::string> args;
    const char* audio;
    const char* kept;
    const char* burn;
    int32_t deinterlace;
  } cases[] = {
      {{}, "", "", "", 0},
      {{"--audio-tracks", "ALL"}, "", "", "", 0},
      {{"--audio-tracks", "Default"}, "default", "", "", 0},
      {{"--audio-tracks", "2, JPN"}, "2,jpn", "", "", 0},
      {{"--subtitle-tracks", "none"}, "", "none", "", 0},
      {{"--subtitle-tracks", "eng,3"}, "", "eng,3", "", 0},
      {{"--subtitles", "keep"}, "", "", "", 0},
      {{"--subtitles", "keep-or-burn"}, "", "", "keep-or-burn", 0},
      {{"--subtitles", "burn:2"}, "", "", "burn:2", 0},
      {{"--subtitles", "burn:ja"}, "", "", "burn:2", 0},
      {{"--subtitles", "burn:fre"}, "", "", "", 0},  // the film has no French track: nothing burned
      {{"--subtitles", "Forced"}, "", "", "forced", 0},
      {{"--subtitle-tracks", "eng", "--subtitles", "none"}, "", "none", "none", 0},
      {{"--deinterlace", "on"}, "", "", "", 1},
      {{"--deinterlace", "OFF"}, "", "", "", 2},
      {{"--deinterlace", "off", "--deinterlace", "auto"}, "", "", "", 0},
  };
  // Values are trimmed and lowercased: "2, JPN" gives "2,jpn". "ALL" and "keep" leave their fields
  // empty. "burn:ja" matches the jpn track and becomes "burn:2". "--subtitles none" sets both the
  // burn and the kept tracks to "none". For deinterlace, on gives 1, off gives 2 and auto gives 0,
  // and the last flag given wins.
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // The flags come first, followed by the one file name.
    args.push_back("film.mkv");
    const ParseResult r = Parse(args);
    ASSERT_EQ(r.error, "") << args.front();
    NamingContext naming;
    naming.fileExists = [](const std::string&) { return false; };
    const TOutputOptions out = BuildOutputOptions(r.request.dialog, source, naming);
    // A short label for failure messages: the first flag and its value.
    const std::string shown = c.args.empty() ? "(none)" : c.args.front() + " " + c.args[1];
    EXPECT_EQ(out.AudioTracks, c.audio) << shown;
    EXPECT_EQ(out.SubtitleTracks, c.kept) << shown;
    EXPECT_EQ(out.SubtitleBurn, c.burn) << shown;
    EXPECT_EQ(out.Deinterlace, c.deinterlace) << shown;
  }

  // Subtitle files add up, as absolute paths, in the order given.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "brelvane-cli-subtitles";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "film.en.srt") << "1\n00:00:01,000 --> 00:00:02,000\nHello\n";
  std::ofstream(folder / "film.ja.ass") << "[Script Info]\n";
  const ParseResult files = Parse({"--subtitle-file", (folder / "film.en.srt").string(), "--subtitle-file",
                                   (folder / "film.ja.ass").string(), "film.mkv"});
  ASSERT_EQ(files.error, "");
  NamingContext naming;
  naming.fileExists = [](const std::string&) { return false; };
  // The two files are joined with '|' in the order they were given on the command line.
  EXPECT_EQ(BuildOutputOptions(files.request.dialog, source, naming).SubtitleFiles,
            (folder / "film.en.srt").string() + "|" + (folder / "film.ja.ass").string());
  std::filesystem::remove_all(folder);
}

// The dry run says what becomes of each track the probe lists, or that it lists none.
TEST(CommandLine, DryRunTellsWhatBecomesOfEachTrack) {
  // Sound track 1 is marked as the default. Subtitle 3 has no language, so it is printed as "und",
  // and it comes from a separate file.
  std::vector<TTrackInfo> audio(2), subtitles(3);
  audio[0].Number = 1, audio[0].Language = "eng", audio[0].Codec = "aac", audio[0].Default = true;
  audio[1].Number = 2, audio[1].Language = "jpn", audio[1].Codec = "ac3";
  subtitles[0].Number = 1, subtitles[0].Language = "eng", subtitles[0].Codec = "subrip";
  subtitles[1].Number = 2, subtitles[1].Language = "jpn", subtitles[1].Codec = "ass";
  subtitles[2].Number = 3, subtitles[2].Codec = "subrip", subtitles[2].FileName = "/films/film.srt";
  TInputOptions in;
  TOutputOptions out;
  // Only jpn sound is converted, so track 1 is reported as left out. Subtitles 1 and 3 are kept,
  // and subtitle 2 is burned.
  out.AudioTracks = "jpn";
  out.SubtitleTracks = "1,3";
  out.SubtitleBurn = "burn:2";
  std::ostringstream text;
  PrintTracks(text, audio, subtitles, in, out);
  const std::string said = text.str();
  for (const char* line :
       {"track.sound 1 eng aac default: left out\n", "track.sound 2 jpn ac3: converted\n",
        "track.subtitle 1 eng subrip: kept where the format holds it, else left out\n",
        "track.subtitle 2 jpn ass: burned into the picture\n",
        "track.subtitle 3 und subrip file /films/film.srt: kept where the format holds it"})
    EXPECT_NE(said.find(line), std::string::npos) << line << "\nin:\n" << said;

  // Once the burn and the kept list are both "none", subtitle 2 is reported as left out instead of
  // burned.
  out.SubtitleBurn = "none";
  out.SubtitleTracks = "none";
  in.ExtOptions = "";
  std::ostringstream none;
  PrintTracks(none, audio, subtitles, in, out);
  EXPECT_NE(none.str().find("track.subtitle 2 jpn ass: left out\n"), std::string::npos) << none.str();

  std::ostringstream unlisted;
  // With no tracks, the output is a single line followed by a blank line.
  PrintTracks(unlisted, {}, {}, in, out);
  EXPECT_EQ(unlisted.str(), "track: the source lists no sound or subtitle tracks\n\n");
}

// One command line that uses every setting flag. Choice names match without regard to case
// ("ipod", "xvid"), and both "--flag value" and "--flag=value" are read. Edit texts are stored
// raw, to be read later exactly as the dialog's edits: the volume "abc" and the untrimmed scale "
// 640:480 " remain. "-j3" gives concurrentText "3", and "--" ends the flags, so "--b.avi" is taken
// as a file.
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
  // An empty field in "5,,7,-8" leaves that edge's text empty.
  EXPECT_EQ(d.padTopText + "|" + d.padBottomText + "|" + d.padLeftText + "|" + d.padRightText, "5||7|-8");
  EXPECT_TRUE(d.vertFlipChecked && d.horiFlipChecked && d.negateChecked && d.scaleChecked && d.rotateChecked);
  EXPECT_EQ(d.scaleText, " 640:480 ");
  EXPECT_EQ(d.rotateText, "-90");
  // The chosen folder is stored with a trailing '/', so output names join straight onto it.
  EXPECT_EQ(d.outPath.back(), '/');
  EXPECT_FALSE(d.overwriteChecked);
  EXPECT_TRUE(d.copyTimestampChecked);
  EXPECT_TRUE(d.copyCompatibleChecked);
  ASSERT_TRUE(r.request.clip);
  // Seconds become milliseconds: 2.5 gives 2500 and 7.25 gives 7250.
  EXPECT_EQ(r.request.clip->startMs, 2500);
  EXPECT_EQ(r.request.clip->endMs, 7250);
  EXPECT_EQ(r.request.concurrentText, "3");
  EXPECT_TRUE(r.request.dryRun);
  EXPECT_EQ(r.request.files, (std::vector<std::string>{"a.avi", "--b.avi"}));

  // Nothing given: the dialog's defaults.
  const ParseResult plain = Parse({"a.avi"});
  // A lone file name gives the default snapshot, no clip, concurrency "1" and a shard count of 1.
  EXPECT_EQ(plain.request.dialog, DialogSnapshot{});
  EXPECT_FALSE(plain.request.clip);
  EXPECT_EQ(plain.request.concurrentText, "1");
  EXPECT_EQ(Parse({"--help"}).request.action, CliRequest::Action::Help);
  EXPECT_EQ(Parse({"--version"}).request.action, CliRequest::Action::Version);
  EXPECT_EQ(plain.request.shard.count, 1);
  const ParseResult shard = Parse({"--shard=3/4", "a.avi"});
  ASSERT_EQ(shard.error, "");
  // Index 3 of count 4 is accepted, while "2/2" was refused above, so the index has to be below
  // the count.
  EXPECT_EQ(shard.request.shard.index, 3);
  EXPECT_EQ(shard.request.shard.count, 4);

  const ParseResult watch = Parse({"--watch", Temp(), "--recursive", "--settle=1.5", "--json"});
  ASSERT_EQ(watch.error, "");
  EXPECT_EQ(watch.request.watch.folder, Temp());
  EXPECT_TRUE(watch.request.watch.recursive);
  // The settle time is given in seconds, so 1.5 becomes 1500 ms.
  EXPECT_EQ(watch.request.watch.settleMs, 1500);
  EXPECT_TRUE(watch.request.json);
  EXPECT_TRUE(watch.request.files.empty());
}

// Only checks that each text appears somewhere in the help, not where.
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
  // 13 is the length of "--format NAME". The names run from there up to "--norm" and end at the
  // "(default" note.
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
  // The parsed indexes must be exactly 0 to kFormatCount-1 in order, so help lists every format
  // once, in list order.
  std::vector<int> all(formats::kFormatCount);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(indexes, all);

  const struct {
    const char* name;
    const char* item;
  } later[] = {{"webm", "WebM"}, {"hevc", "MP4 (HEVC)"}, {"AV1", "MKV (AV1)"}, {"gif", "GIF"},
               {"m4a", "M4A"},   {"flac", "FLAC"},       {"opus", "Opus"}};
  // These names also match without regard to case, as "AV1" shows.
  for (const auto& c : later) {
    const ParseResult r = Parse({"--format", c.name, "a.avi"});
    ASSERT_EQ(r.error, "") << c.name;
    EXPECT_EQ(formats::kOutputFormats[r.request.dialog.formatIndex].item, c.item);
  }
  const ParseResult wrong = Parse({"--format", "mp4-hevc", "a.avi"});
  // The error for an unknown format lists the accepted names. Only the end of that list is
  // checked.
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

// The clip is copied into the snapshot only when it fits within the probed length, which is given
// in µs. For example, {2000, 10000} on 10,000,000 µs, which is 10,000 ms, ends exactly at the end
// and is accepted. A length of 0 refuses any clip. When a clip is refused, the cut is disabled and
// unticked, both points stay 0, and the error mentions --clip.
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
    // Set to a non-empty value first to show that an accepted clip leaves the error empty.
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
  // With no clip requested, the cut stays disabled and no error is given.
  EXPECT_FALSE(SnapshotForSource(CliRequest{}, ProbeView{"/v/a", "avi", 10'000'000}, error).cutClipEnabled);
  EXPECT_TRUE(error.empty());
}

// Prints one name=value line per field, input record first, then ends with a blank line.
// Backslashes, CR and LF are written as escapes, and booleans as true or false.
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
  // 24 is the length of "\noutput.SubtitleFiles=\n\n", so this checks the last field and the
  // closing blank line.
  EXPECT_EQ(s.substr(s.size() - 24), "\noutput.SubtitleFiles=\n\n");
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
      "output.Deinterlace",    "output.SubtitleBurn",      "output.AudioTracks",
      "output.SubtitleTracks", "output.SubtitleFiles"};
  std::vector<std::string> printed;
  std::istringstream lines(s);
  // Collects each line's name up to '=' until the first empty line.
  for (std::string line; std::getline(lines, line) && !line.empty();)
    printed.push_back(line.substr(0, line.find('=')));
  EXPECT_EQ(printed, expected);
}

// 30,000 of 120,000 ms is 25%. 1536 bytes is 1.5 KiB. After 10,000 ms for the first 30,000, the
// remaining 90,000 take 10,000 × 90,000 / 30,000 = 30,000 ms, so the ETA is 00:00:30. A zero
// length gives N/A for both the percentage and the ETA, and zero elapsed time gives an ETA of N/A.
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

// --help, the manual page and the completion are written from one list of flags: each flag is in
// all three, and every value the completion offers is one the flag takes.
TEST(FlagDocs, EveryFlagIsInHelpManualAndCompletionAndOfferedValuesAreTaken) {
  // Each name and alias from FlagDocs must appear in help followed by a blank or a comma, in the
  // manual in bold, and exactly once in the completion words, so a duplicate also fails.
  const std::string help = UsageText();
  const std::string manual = ManualOptions();
  const std::string cases = CompletionValueCases();
  std::istringstream wordList(CompletionFlagWords());
  const std::vector<std::string> words{std::istream_iterator<std::string>(wordList), {}};
  // Puts a backslash before each '-', the way the manual writes dashes. The search restarts two
  // places on to skip the inserted backslash and its dash.
  const auto roff = [](std::string text) {
    for (size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 2))
      text.insert(at, "\\");
    return text;
  };
  for (const FlagDoc& flag : FlagDocs()) {
    for (const std::string& name : {flag.name, flag.alias}) {
      if (name.empty()) continue;
      EXPECT_TRUE(help.find(" " + name + " ") != std::string::npos ||
                  help.find(" " + name + ", ") != std::string::npos)
          << name;
      EXPECT_NE(manual.find("\\fB" + roff(name) + "\\fR"), std::string::npos) << name;
      EXPECT_EQ(std::count(words.begin(), words.end(), name), 1) << name;
      // A flag with a value has a branch of its own or among the typed ones.
      if (!flag.value.empty()) {
        EXPECT_TRUE(cases.find(" " + name + ")") != std::string::npos ||
                    cases.find(" " + name + " |") != std::string::npos)
            << name;
      }
    }
    // Every value the completion offers must parse when given to its flag along with a file name.
    for (const std::string& word : flag.words) {
      const ParseResult r = Parse({flag.name, word, "a.avi"});
      EXPECT_EQ(r.error, "") << flag.name << " " << word;
    }
  }
}
