// Damaged copies of everyday clips, made at test time the way a user's disk damages files: a time
// stamp thrown hours ahead in an FLV tag, in an MPEG-TS PES header and in an MPEG-PS pack, an AAC
// track whose MP4 header is damaged, a camera's picture that dies a third of the way in. Each conversion
// ends by itself, writes no more than a small multiple of its source, and either converts the
// whole content or fails with a message that says where; a stop during the first is honoured.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "builder/OptionBuilder.h"
#include "tests/engine_damage/Bytes.h"
#include "tests/engine_transcode/OutputProbe.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"
#include "tests/support/EverydayClips.h"

using namespace transcodetest;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A damaged copy of `clean` in the clips' folder, made once per process.
std::string DamagedCopy(const std::string& name, const std::string& clean,
                        const std::function<void(std::string&)>& damage) {
  const std::string path = testclips::Folder() + name;
  if (fs::exists(path)) return path;
  std::string bytes = ReadBytes(clean);
  damage(bytes);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

uint8_t Byte(const std::string& bytes, size_t at) { return static_cast<uint8_t>(bytes.at(at)); }

// The FLV tag headers of one type (9 video, 8 audio), in file order.
std::vector<size_t> FlvTags(const std::string& bytes, int type) {
  std::vector<size_t> tags;
  for (size_t at = 13; at + 11 <= bytes.size();) {
    if (Byte(bytes, at) == type) tags.push_back(at);
    at +=
        11 + (size_t{Byte(bytes, at + 1)} << 16 | size_t{Byte(bytes, at + 2)} << 8 | Byte(bytes, at + 3)) + 4;
  }
  return tags;
}

// Start codes of PES headers of a stream id that carry a presentation and a decoding time stamp.
std::vector<size_t> PesHeadersWithBothStamps(const std::string& bytes, uint8_t streamId) {
  std::vector<size_t> found;
  const std::string code{'\0', '\0', '\1', static_cast<char>(streamId)};
  for (size_t at = bytes.find(code); at != std::string::npos && at + 19 < bytes.size();
       at = bytes.find(code, at + 1))
    if ((Byte(bytes, at + 7) & 0xC0) == 0xC0) found.push_back(at);
  return found;
}

// Sets the top bits (32..30) of the 33-bit time stamp whose first byte is at `at`: some hours ahead.
void ThrowStampAhead(std::string& bytes, size_t at) {
  bytes[at] = static_cast<char>((Byte(bytes, at) & 0xF1) | 0x0E);
}

// 2 s FLV1 + MP3: the time stamp of a video tag a little into the file thrown 74 hours ahead (its
// high byte, as a flipped bit leaves it).
std::string FlvWithStampThrownAhead() {
  return DamagedCopy("damage_stamp.flv", everydayclips::SmallFlv(), [](std::string& bytes) {
    const std::vector<size_t> video = FlvTags(bytes, 9);
    bytes.at(video.at(video.size() / 4) + 7) = 0x10;
  });
}

// 2 s MPEG-2 video with B-frames + MP2 in MPEG-TS.
std::string CleanTs() {
  return testclips::Make(
      "damage_clean.ts",
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i sine=sample_rate=48000:duration=2 "
      "-c:v mpeg2video -bf 2 -q:v 5 -c:a mp2");
}

// The presentation time stamp of a video frame half-way thrown ahead, its decoding time stamp left.
std::string TsWithStampThrownAhead() {
  return DamagedCopy("damage_stamp.ts", CleanTs(), [](std::string& bytes) {
    const std::vector<size_t> video = PesHeadersWithBothStamps(bytes, 0xE0);
    ThrowStampAhead(bytes, video.at(video.size() / 2) + 9);
  });
}

// The first picture's presentation time stamp with its bit 28 flipped: the picture claims to start
// 49 minutes after the sound.
std::string TsWhosePictureClaimsALateStart() {
  return DamagedCopy("damage_start.ts", CleanTs(), [](std::string& bytes) {
    const std::vector<size_t> video = PesHeadersWithBothStamps(bytes, 0xE0);
    bytes.at(video.at(0) + 10) ^= 0x40;
  });
}

// The same in an MPEG-PS (VOB) pack: the decoding time stamp of a video frame half-way thrown
// ahead.
std::string PsWithDamagedPack() {
  const std::string clean = testclips::Make(
      "damage_clean.vob",
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i sine=sample_rate=48000:duration=2 "
      "-c:v mpeg2video -bf 2 -q:v 5 -c:a mp2 -f vob");
  return DamagedCopy("damage_pack.vob", clean, [](std::string& bytes) {
    const std::vector<size_t> video = PesHeadersWithBothStamps(bytes, 0xE0);
    ThrowStampAhead(bytes, video.at(video.size() / 2) + 14);
  });
}

// 2 s AAC in MP4 whose time-to-sample table gives a frame a duration of 13 hours: nothing after the
// first frame can be placed, and nothing decodes.
std::string AacInMp4WithDamagedHeader() {
  const std::string clean =
      testclips::Make("damage_clean.m4a", "-f lavfi -i sine=sample_rate=44100:duration=2 -c:a aac -b:a 64k");
  return DamagedCopy("damage_header.m4a", clean, [](std::string& bytes) {
    const size_t stts = bytes.find("stts");
    for (int i = 0; i < 4; ++i) bytes.at(stts + 16 + i) = "\x7f\xff\xff\xff"[i];
  });
}

// 2 s of a camera's MJPEG + PCM, avi, whose pictures from 30 % on are zeroed (a card that failed
// while writing); the sound goes on to the end.
std::string CameraAviWhosePictureDiesEarly() {
  const std::string clean = testclips::Make(
      "damage_camera.avi",
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i sine=sample_rate=22050:duration=2 "
      "-c:v mjpeg -q:v 8 -c:a pcm_s16le");
  return DamagedCopy("damage_camera_dies.avi", clean, [](std::string& bytes) {
    std::vector<std::pair<size_t, uint32_t>> pictures;  // the '00dc' chunks' data and size
    for (size_t at = bytes.find("movi") + 4; at + 8 <= bytes.size();) {
      const std::string tag = bytes.substr(at, 4);
      if (tag == "idx1") break;
      if (tag == "LIST") {
        at += 12;
        continue;
      }
      const uint32_t size = Le32(bytes, at + 4);
      if (tag == "00dc") pictures.emplace_back(at + 8, size);
      at += 8 + size + (size & 1);
    }
    for (size_t i = pictures.size() * 3 / 10; i < pictures.size(); ++i)
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(pictures[i].first), pictures[i].second, '\0');
  });
}

// An XviD + MP3 AVI as people have them whose stream header of one kind ("vids" or "auds") lost
// its type: FFmpeg reads that stream as one of unknown kind ("unknown codec").
std::string AviWithStreamTypeDamaged(const std::string& type) {
  return DamagedCopy("damage_type_" + type + ".avi", everydayclips::XvidAviWithMp3(44100, false),
                     [&](std::string& bytes) {
                       size_t at = bytes.find("strh");
                       while (at != std::string::npos && bytes.compare(at + 8, 4, type) != 0)
                         at = bytes.find("strh", at + 4);
                       ASSERT_NE(at, std::string::npos) << "no " << type << " stream";
                       std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), 4, '\0');
                     });
}

// 2 s of 32 kHz mono PCM in WAV whose header's sample rate lost a byte to 0xA0: it claims
// 10,517,760 Hz while its byte rate still says 64,000 bytes a second.
std::string WavClaimingTenMegahertz() {
  const std::string clean = testclips::Make(
      "damage_clean_32k.wav", "-f lavfi -i sine=frequency=440:sample_rate=32000:duration=2 -c:a pcm_s16le");
  return DamagedCopy("damage_rate.wav", clean, [](std::string& bytes) {
    const size_t fmt = bytes.find("fmt ");
    ASSERT_EQ(Le32(bytes, fmt + 12), 32000u);
    bytes.at(fmt + 14) = '\xA0';
  });
}

// 2 s of an AVCHD camcorder's clip (H.264 + AC-3, 192-byte M2TS packets) whose first picture's
// time stamp was thrown 23 hours ahead: FFmpeg takes the clip for 23:11:53 long.
std::string AvchdClipClaiming23Hours() {
  const std::string clean = testclips::Make(
      "damage_clean.mts",
      "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -f lavfi -i sine=sample_rate=48000:duration=2 "
      "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a ac3 -f mpegts -mpegts_m2ts_mode 1");
  return DamagedCopy("damage_length.mts", clean, [](std::string& bytes) {
    const std::vector<size_t> video = PesHeadersWithBothStamps(bytes, 0xE0);
    ThrowStampAhead(bytes, video.at(0) + 9);
  });
}

// 1 s phone clip (H.264 + AAC in MP4) whose picture track lost its time scale and its edit list to
// zeros: FFmpeg reads the scale as 1, so each frame's 512 ticks become 512 seconds.
std::string Mp4WhosePictureLostItsTimeScale() {
  const std::string clean = testclips::Make(
      "damage_clean_scale.mp4",
      "-f lavfi -i testsrc=size=320x240:rate=25:duration=1 -f lavfi -i sine=sample_rate=44100:duration=1 "
      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -video_track_timescale 12800");
  return DamagedCopy("damage_scale.mp4", clean, [](std::string& bytes) {
    const size_t mdhd = bytes.find("mdhd");  // the picture's track comes first
    ASSERT_NE(mdhd, std::string::npos);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(mdhd + 16), 4, '\0');
    const size_t edts = bytes.find("edts");
    if (edts != std::string::npos) bytes.replace(edts, 4, "free");
  });
}

struct Records {
  TInputOptions input;
  TOutputOptions output;
};

// What the window hands the engine for this source with the format chosen, into its own folder.
Records RecordsFor(const std::string& source, std::string_view format, const std::string& folder, bool copy) {
  DialogSnapshot dialog;
  const auto chosen = std::find(choices::kFormats.begin(), choices::kFormats.end(), format);
  if (chosen == choices::kFormats.end()) throw std::invalid_argument("no format " + std::string(format));
  dialog.formatIndex = static_cast<int>(chosen - choices::kFormats.begin());
  dialog.outPath = folder;
  dialog.overwriteChecked = true;
  dialog.copyCompatibleChecked = copy;
  const ProbeView probe{source, "", 0};
  return {BuildInputOptions(dialog, probe),
          BuildOutputOptions(dialog, probe, NamingContext{RegularFileExists, {}})};
}

uintmax_t FolderBytes(const std::string& folder) {
  uintmax_t total = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    // A temporary file may go between the listing and its size: it holds nothing then.
    const uintmax_t bytes = entry.file_size(ec);
    if (!ec) total += bytes;
  }
  return total;
}

std::vector<std::string> TemporaryFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".brelvane-") != std::string::npos)
      names.push_back(entry.path().filename().string());
  return names;
}

struct BoundedRun {
  RunOutcome run;
  uintmax_t peakBytes = 0;       // the most the output folder held while the conversion ran
  double secondsAfterStop = -1;  // from the stop request to the end; -1 without one
};

// Converts on a thread of its own while this one watches the output folder. A conversion that
// writes more than 20 times its source, or is still running after 60 s, is asked to stop; one
// that does not end 10 s after a stop cannot be waited for, and the test program ends with a
// failure. stopAfter: a stop asked for that long after the start.
BoundedRun ConvertBounded(const std::string& source, std::string_view format, const std::string& folder,
                          bool copy, std::chrono::milliseconds stopAfter = std::chrono::hours(24)) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const Records records = RecordsFor(source, format, folder, copy);
  auto control = std::make_shared<PauseStop>();
  auto outcome = std::make_shared<RunOutcome>();
  std::future<void> done = std::async(std::launch::async, [records, control, outcome] {
    *outcome = Convert(records.input, records.output, control.get());
  });
  BoundedRun bounded;
  const uintmax_t limit = 20 * fs::file_size(source);
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point stoppedAt{};
  for (;;) {
    const bool ended = done.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready;
    bounded.peakBytes = std::max(bounded.peakBytes, FolderBytes(folder));
    if (ended) break;
    const auto now = std::chrono::steady_clock::now();
    if (stoppedAt == std::chrono::steady_clock::time_point{} &&
        (now - start >= stopAfter || now - start > std::chrono::seconds(60) || bounded.peakBytes > limit)) {
      control->RequestStop();
      stoppedAt = now;
    }
    if (stoppedAt != std::chrono::steady_clock::time_point{} && now - stoppedAt > std::chrono::seconds(10)) {
      ADD_FAILURE() << "The conversion of " << source << " ignores a stop: ended after "
                    << std::chrono::duration<double>(now - start).count() << " s, " << bounded.peakBytes
                    << " bytes written";
      std::fflush(stdout);
      std::_Exit(1);  // the conversion's thread cannot be joined
    }
  }
  if (stoppedAt != std::chrono::steady_clock::time_point{})
    bounded.secondsAfterStop =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedAt).count();
  bounded.run = *outcome;
  return bounded;
}

struct DamageCase {
  const char* name;
  std::function<std::string()> source;
  const char* format;
  const char* failsWith;  // nullptr: the whole content converts
  bool copy = false;      // streams that need no conversion are copied
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedSource : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSource, EndsBoundedAndEitherConvertsWholeOrSaysWhere) {
  const DamageCase& c = GetParam();
  const std::string source = c.source();
  const std::string folder = OutPath(std::string("damage_") + c.name + "/");
  const BoundedRun bounded = ConvertBounded(source, c.format, folder, c.copy);
  const RunOutcome& run = bounded.run;
  EXPECT_EQ(bounded.secondsAfterStop, -1) << "ran away: " << bounded.peakBytes << " bytes\n" << run.Log();
  EXPECT_LE(bounded.peakBytes, 10 * fs::file_size(source));
  EXPECT_TRUE(TemporaryFiles(folder).empty());
  if (c.failsWith) {
    EXPECT_TRUE(run.result.failed) << run.Log();
    EXPECT_NE(run.result.message.find(c.failsWith), std::string::npos) << run.result.message;
    EXPECT_TRUE(fs::is_empty(folder)) << "a failed conversion leaves nothing";
    return;
  }
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  EXPECT_TRUE(run.Logged("(damaged time stamps): mended")) << run.Log();
  // The whole 2 s, picture and sound, with no frame lost to the jump and none made up for it.
  const testprobe::FileFacts facts = testprobe::ProbeOutput(run.result.outputFile);
  ASSERT_TRUE(facts.opened) << facts.error;
  EXPECT_NEAR(facts.video.durationSec, 2.0, 0.25);
  EXPECT_NEAR(facts.audio.durationSec, 2.0, 0.25);
  EXPECT_NEAR(facts.video.packets, 2.0 * facts.video.frameRate, 6);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedSource,
    testing::Values(DamageCase{"FlvStampThrownAhead", FlvWithStampThrownAhead, "MP4", nullptr},
                    DamageCase{"FlvStampThrownAheadCopied", FlvWithStampThrownAhead, "FLV", nullptr, true},
                    DamageCase{"TsStampThrownAhead", TsWithStampThrownAhead, "AVI", nullptr},
                    DamageCase{"PsPackDamaged", PsWithDamagedPack, "MKV", nullptr},
                    DamageCase{"AacInMp4HeaderDamaged", AacInMp4WithDamagedHeader, "AAC",
                               "The output is empty: nothing of the source could be converted"},
                    DamageCase{"PictureDiesEarly", CameraAviWhosePictureDiesEarly, "MP4",
                               "The source's picture ended with errors at 00:00:00."},
                    DamageCase{"AvchdLengthDamaged", AvchdClipClaiming23Hours, "MP4", nullptr},
                    DamageCase{"TsStartsApart", TsWhosePictureClaimsALateStart, "OGG", nullptr},
                    DamageCase{"Mp4TimeScaleLost", Mp4WhosePictureLostItsTimeScale, "M2V",
                               "The source's time stamps run past what it can hold at"}),
    [](const testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

struct UnknownStreamCase {
  const char* name;
  const char* damagedType;  // the stream header that lost its type
  const char* format;
  TMessageCode code;  // None: converts, from the stream that is left
};

void PrintTo(const UnknownStreamCase& c, std::ostream* os) { *os << c.name; }

class UnknownStream : public testing::TestWithParam<UnknownStreamCase> {};

// A video format whose picture the source cannot give is no conversion, nor is a format with
// sound whose sound it cannot give; an audio format takes the sound of a file whose picture is lost.
TEST_P(UnknownStream, FailsWhenTheOutputWouldLackItsKind) {
  const UnknownStreamCase& c = GetParam();
  const std::string folder = OutPath(std::string("damage_") + c.name + "/");
  const BoundedRun bounded = ConvertBounded(AviWithStreamTypeDamaged(c.damagedType), c.format, folder, false);
  const RunOutcome& run = bounded.run;
  if (c.code != TMessageCode::None) {
    ASSERT_TRUE(run.result.failed) << run.result.outputFile << "\n" << run.Log();
    EXPECT_EQ(run.result.coded.Code, c.code) << run.result.message;
    EXPECT_EQ(run.result.coded.Arg(0), AviWithStreamTypeDamaged(c.damagedType));
    EXPECT_NE(run.result.message.find("cannot be decoded"), std::string::npos) << run.result.message;
    EXPECT_TRUE(fs::is_empty(folder)) << "a failed conversion leaves nothing";
    return;
  }
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const testprobe::FileFacts facts = testprobe::ProbeOutput(run.result.outputFile);
  ASSERT_TRUE(facts.opened) << facts.error;
  EXPECT_NEAR(facts.audio.durationSec, 3.0, 0.25);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnknownStream,
    testing::Values(UnknownStreamCase{"PictureLostToRm20", "vids", "RM20", TMessageCode::NoPicture},
                    UnknownStreamCase{"PictureLostToMp4", "vids", "MP4", TMessageCode::NoPicture},
                    UnknownStreamCase{"SoundLostToAvi", "auds", "AVI", TMessageCode::NoSound},
                    UnknownStreamCase{"PictureLostToMp3", "vids", "MP3", TMessageCode::None}),
    [](const testing::TestParamInfo<UnknownStreamCase>& param) { return std::string(param.param.name); });

// The rate a flipped byte claims is no order: the sound is converted at the rate its bytes give,
// and lasts as long as the source does.
TEST(DamagedSampleRate, IsTakenFromTheByteRate) {
  const std::string folder = OutPath("damage_rate/");
  const BoundedRun bounded = ConvertBounded(WavClaimingTenMegahertz(), "WAV", folder, false);
  const RunOutcome& run = bounded.run;
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  EXPECT_TRUE(run.Logged("10517760 Hz")) << run.Log();
  const testprobe::FileFacts facts = testprobe::ProbeOutput(run.result.outputFile);
  ASSERT_TRUE(facts.opened) << facts.error;
  EXPECT_NEAR(facts.audio.durationSec, 2.0, 0.1);
  EXPECT_LE(facts.audio.sampleRate, 48000);
}

class StopDuringLookAhead : public testing::TestWithParam<const char*> {};

// VP9 and x265 hold many frames in their look-ahead: a stop keeps what they have given so far as a
// playable "_(partial)" file instead of waiting for them to encode the rest.
TEST_P(StopDuringLookAhead, KeepsThePartConvertedAtOnce) {
  const std::string source = testclips::Make(
      "stop_lookahead.mp4",
      "-f lavfi -i testsrc2=size=640x360:rate=25:duration=60 -f lavfi -i sine=sample_rate=48000:duration=60 "
      "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac");
  const std::string folder =
      OutPath(std::string("stop_lookahead_") + (GetParam()[0] == 'W' ? "webm" : "hevc") + "/");
  const BoundedRun bounded =
      ConvertBounded(source, GetParam(), folder, false, std::chrono::milliseconds(2500));
  const RunOutcome& run = bounded.run;
  ASSERT_FALSE(run.result.failed) << run.result.message << "\n" << run.Log();
  ASSERT_FALSE(run.result.finished) << "converted 60 s before the stop";
  EXPECT_LT(bounded.secondsAfterStop, 5.0);
  EXPECT_NE(run.result.outputFile.find("_(partial)"), std::string::npos) << run.result.outputFile;
  EXPECT_TRUE(TemporaryFiles(folder).empty());
  const testprobe::FileFacts facts = testprobe::ProbeOutput(run.result.outputFile);
  ASSERT_TRUE(facts.opened) << facts.error;
  EXPECT_GT(facts.video.packets, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, StopDuringLookAhead, testing::Values("WebM", "MP4 (HEVC)"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param[0] == 'W' ? "WebM" : "Hevc");
                         });

// A stop asked for while the damaged FLV converts is honoured at once: the part converted is
// kept, closed, and no temporary file stays. A conversion that is quicker than the stop has
// finished instead.
TEST(DamagedSourceStop, IsHonouredAndLeavesNoTemporaryFile) {
  const std::string folder = OutPath("damage_stop/");
  const BoundedRun bounded =
      ConvertBounded(FlvWithStampThrownAhead(), "MP4", folder, false, std::chrono::milliseconds(300));
  const RunOutcome& run = bounded.run;
  EXPECT_FALSE(run.result.failed) << run.result.message;
  EXPECT_LT(bounded.secondsAfterStop, 5.0);
  EXPECT_TRUE(TemporaryFiles(folder).empty());
  if (!run.result.finished) {
    EXPECT_NE(run.result.message.find("Stopped at"), std::string::npos) << run.result.message;
    EXPECT_NE(run.result.outputFile.find("_(partial)"), std::string::npos) << run.result.outputFile;
  }
}

}  // namespace
