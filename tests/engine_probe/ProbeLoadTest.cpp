// Loading: format names, sizes, stream information, the description, still pictures, audio-only
// sources and the inputs that must be refused.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine_probe/EngineProbe.h"
#include "tests/engine_probe/ProbeClips.h"
#include "tests/support/EverydayClips.h"
#include "tests/support/MediaClips.h"

namespace {

// make is called inside the test, so each case's clip is built only when that test runs.
struct SourceCase {
  std::string label;
  std::function<std::string()> make;
  std::string formatName;
  int videoStreams;
  int audioStreams;
  int64_t durationUs;                  // expected within 100 ms (MP3 pads its last frame); 0: not checked
  std::vector<std::string> infoParts;  // each must appear in the description
};

// The PNG is marked as an attached picture. The cases below expect the probe to describe it but to
// count no video stream.
std::string coverArtMp3() {
  return testclips::Make("cover.mp3",
                         "-i " + testclips::AudioOnly() + " -i " + testclips::StillImage() +
                             " -map 0 -map 1 -c:a libmp3lame -c:v png -disposition:v attached_pic");
}

// A function-local static, so the list is built once on first use.
const std::vector<SourceCase>& sourceCases() {
  static const std::vector<SourceCase> cases = {
      {"mp4",
       testclips::VideoWithAudio,
       "mov,mp4,m4a,3gp,3g2,mj2",
       1,
       1,
       1000000,
       {"Container: mov,mp4,m4a,3gp,3g2,mj2", "Duration: 00:00:01.0", "Bit rate: ", "Video: h264", "160x120",
        "25 fps", "Audio: aac", "44100 Hz", "2 channels (stereo)"}},
      {"avi",
       testclips::OddVideo,
       "avi",
       1,
       1,
       1000000,
       {"Container: avi", "Video: mpeg4", "161x121", "15 fps", "Audio: mp3", "22050 Hz", "1 channel (mono)"}},
      {"mkv 5.1",
       testclips::Surround,
       "matroska,webm",
       1,
       1,
       1000000,
       {"Container: matroska,webm", "Audio: ac3", "48000 Hz", "6 channels (5.1"}},
      {"ts",
       [] { return probeclips::NumberedFrames("ts"); },
       "mpegts",
       1,
       0,
       2000000,
       {"Container: mpegts", "Video: mpeg2video", "64x48", "Start: "}},
      {"wav", testclips::AudioOnly, "wav", 0, 1, 1000000, {"Container: wav", "Audio: pcm_s16le", "44100 Hz"}},
      {"mp3 with cover",
       coverArtMp3,
       "mp3",
       0,
       1,
       1000000,
       {"Audio: mp3", "Video (attached picture): png", "160x120"}},
      {"png", testclips::StillImage, "image2", 1, 0, 0, {"Container: image2", "Video: png", "160x120"}},
  };
  return cases;
}

TEST(ProbeLoad, DescribesEachKindOfSource) {
  auto probe = probetest::EngineProbe();
  for (const SourceCase& c : sourceCases()) {
    SCOPED_TRACE(c.label);
    const std::string path = c.make();
    ASSERT_TRUE(probe->LoadFile(path, "")) << probe->LastError();
    EXPECT_EQ(probe->GetFileName(), path);
    EXPECT_EQ(probe->GetFormatName(), c.formatName);
    // Compares with the size on disc, so the probe must report the file's full byte count.
    EXPECT_EQ(probe->GetFileSize(), static_cast<int64_t>(std::filesystem::file_size(path)));
    const TFileStreamInfo info = probe->GetFileStreamInfo();
    EXPECT_EQ(info.VideoStreamCount, c.videoStreams);
    EXPECT_EQ(probe->VideoStreamCount(), c.videoStreams);
    EXPECT_EQ(info.AudioStreamCount, c.audioStreams);
    if (c.durationUs > 0) {
      // Duration 0 in a case, as for the PNG, skips this check.
      EXPECT_NEAR(info.Duration, c.durationUs, 100000);
    }
    EXPECT_EQ(probe->VideoStreamIndex() >= 0, c.videoStreams > 0);
    const std::string text = probe->GetFileInfoText();
    EXPECT_NE(text.find("File: " + path + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Size: " + std::to_string(probe->GetFileSize()) + " bytes"), std::string::npos)
        << text;
    for (const std::string& part : c.infoParts)
      EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    // The reported format name forces the same demuxer on a second load.
    ASSERT_TRUE(probe->LoadFile(path, c.formatName)) << probe->LastError();
    EXPECT_EQ(probe->GetFormatName(), c.formatName);
  }
}

// +faststart moves the MP4 index ahead of the media data. The cut and sparse-file tests rely on
// this.
std::string fastStartMp4() {
  return testclips::Make("faststart.mp4",
                         "-i " + testclips::VideoWithAudio() + " -c copy -movflags +faststart");
}

TEST(ProbeLoad, ReportsSizesBeyondFourGiB) {
  // An MP4 with its index first, followed by a sparse hole: still readable, costs no disc space.
  const std::string path = testclips::Folder() + "huge.mp4";
  std::filesystem::copy_file(fastStartMp4(), path, std::filesystem::copy_options::overwrite_existing);
  // (5 << 30) + 1234 = 5368710354 bytes, above 4 GiB (4294967296), so a size held in 32 bits would
  // wrap.
  const uintmax_t size = (uintmax_t{5} << 30) + 1234;
  std::filesystem::resize_file(path, size);
  auto probe = probetest::EngineProbe();
  ASSERT_TRUE(probe->LoadFile(path, "")) << probe->LastError();
  EXPECT_EQ(probe->GetFileSize(), static_cast<int64_t>(size));
  EXPECT_NE(probe->GetFileInfoText().find("Size: " + std::to_string(size) + " bytes"), std::string::npos);
  // Closed before the file is removed, so the probe no longer has it open.
  probe->Close();
  std::filesystem::remove(path);
}

// Both sources have no video stream the probe uses: one is plain audio, the other has only a cover
// picture. Seeking fails with an error, and reading stream 0 gives an empty picture even though
// stream 0 exists as audio.
TEST(ProbeLoad, WithoutVideoThereIsNoFrameToRead) {
  auto probe = probetest::EngineProbe();
  for (const std::string& path : {testclips::AudioOnly(), coverArtMp3()}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(probe->LoadFile(path, "")) << probe->LastError();
    EXPECT_EQ(probe->VideoStreamIndex(), -1);
    EXPECT_FALSE(probe->SeekFrame(0, -1));
    EXPECT_FALSE(probe->LastError().empty());
    EXPECT_TRUE(probe->ReadFramePicture(0).IsEmpty());
    EXPECT_TRUE(probe->GetFramePicture().IsEmpty());
  }
}

TEST(ProbeLoad, StillPicturesAreImage2WithOneOpaqueFrame) {
  struct Case {
    std::string name, args;
  };
  const std::string source = "-f lavfi -i testsrc=size=160x120:rate=1 -frames:v 1";
  const std::vector<Case> cases = {
      {"still.png", ""},
      {"alpha.png", "-vf format=rgba,colorchannelmixer=aa=0.3"},
      {"still.jpg", "-q:v 3"},
      {"still.bmp", ""},
  };
  // Every file holds the same test pattern: colours decoded from each must match the PNG's.
  std::vector<uint32_t> reference;
  // Mean absolute difference per colour sample over blue, green and red (shifts 0, 8 and 16), with
  // alpha left out. The first case sets reference, so it is compared with itself.
  auto meanDifference = [&](const std::vector<uint32_t>& pixels) {
    double sum = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
      for (int shift : {0, 8, 16})
        sum += std::abs(int((pixels[i] >> shift) & 0xFF) - int((reference[i] >> shift) & 0xFF));
    return sum / (3.0 * static_cast<double>(pixels.size()));
  };
  auto probe = probetest::EngineProbe();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = testclips::Make(c.name, source + " " + c.args);
    ASSERT_TRUE(probe->LoadFile(path, "")) << probe->LastError();
    EXPECT_EQ(probe->GetFormatName(), "image2");
    ASSERT_EQ(probe->VideoStreamCount(), 1);
    const int stream = probe->VideoStreamIndex();
    // The preview of a still picture seeks to its duration, as at the end of a clip.
    for (int64_t timeUs : {probe->GetFileStreamInfo().Duration, int64_t{0}, int64_t{5000000}}) {
      EXPECT_TRUE(probe->SeekFrame(timeUs, stream)) << probe->LastError();
      const TFramePicture& picture = probe->ReadFramePicture(stream);
      ASSERT_EQ(picture.Width, 160) << timeUs << " " << probe->LastError();
      ASSERT_EQ(picture.Height, 120);
      EXPECT_EQ(picture.PtsUs, 0);
      // Every pixel must be opaque, including those from alpha.png.
      for (uint32_t pixel : picture.Pixels) ASSERT_EQ(pixel >> 24, 0xFFu);
      if (reference.empty()) reference = picture.Pixels;
      if (c.name != "alpha.png") {
        EXPECT_LT(meanDifference(picture.Pixels), 4.0);
      }
    }
  }
}

TEST(ProbeLoad, RefusesWhatIsNotReadableMedia) {
  struct Case {
    std::string label;
    std::function<std::string()> make;
    std::string formatName;
    std::string errorPart;
  };
  // The two MP4 cuts differ. The plain MP4 cut to half loses its index, while the fast-start copy
  // keeps its index but loses media data, so the errors differ.
  const std::vector<Case> cases = {
      {"missing", [] { return testclips::Folder() + "no-such-file.mp4"; }, "", "not found"},
      {"empty", [] { return probeclips::FileWithText("empty.mp4", ""); }, "", "empty"},
      {"folder", [] { return testclips::Folder(); }, "", "folder"},
      {"text", [] { return probeclips::FileWithText("notes.txt", "Shopping list:\nmilk\nbread\n"); }, "",
       "Invalid data"},
      {"text named as video", [] { return probeclips::FileWithText("notes.avi", "not a video at all\n"); },
       "", "Invalid data"},
      {"mp4 cut before its index",
       [] { return probeclips::TruncatedCopy(testclips::VideoWithAudio(), "cut.mp4", 0.5); }, "",
       "Invalid data"},
      {"mp4 with its index first, cut short",
       [] { return probeclips::TruncatedCopy(fastStartMp4(), "cut-faststart.mp4", 0.6); }, "", "cut short"},
      {"png cut short", [] { return probeclips::TruncatedCopy(testclips::StillImage(), "cut.png", 0.3); }, "",
       "No picture"},
      {"unknown forced format", testclips::VideoWithAudio, "no-such-format", "no-such-format"},
      {"wrong forced format", testclips::VideoWithAudio, "wav", "Invalid data"},
  };
  auto probe = probetest::EngineProbe();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A good file first: a failed load must not leave it described.
    ASSERT_TRUE(probe->LoadFile(testclips::AudioOnly(), ""));
    EXPECT_FALSE(probe->LoadFile(c.make(), c.formatName));
    EXPECT_NE(probe->LastError().find(c.errorPart), std::string::npos) << probe->LastError();
    EXPECT_EQ(probe->GetFormatName(), "");
    EXPECT_EQ(probe->GetFileInfoText(), "");
    EXPECT_EQ(probe->GetFileStreamInfo().Duration, 0);
    EXPECT_TRUE(probe->ReadFramePicture(0).IsEmpty());
  }
}

TEST(ProbeLoad, SeeksOnlyTheVideoStream) {
  auto probe = probetest::EngineProbe();
  ASSERT_TRUE(probe->LoadFile(testclips::VideoWithAudio(), ""));
  const int video = probe->VideoStreamIndex();
  // VideoWithAudio holds one video and one audio stream, at indices 0 and 1, so 1 - video is the
  // audio stream.
  const int audio = 1 - video;
  EXPECT_FALSE(probe->SeekFrame(0, audio));
  EXPECT_NE(probe->LastError().find("not the video stream"), std::string::npos) << probe->LastError();
  EXPECT_TRUE(probe->ReadFramePicture(audio).IsEmpty());
  EXPECT_TRUE(probe->SeekFrame(0, video));
  EXPECT_FALSE(probe->ReadFramePicture(video).IsEmpty());
}

// The window and the command line keep one probe for every file added. Each source leaves the
// probe's picture buffers at its own size; the next must get buffers of its size (swscale writes
// whole vector blocks past a row whose width is no multiple of them: 360 pixels here).
TEST(ProbeLoad, OneProbeTakesSourcesOfEverySizeAndOrientationInTurn) {
  struct Case {
    std::string label;
    std::function<std::string()> make;
    int width, height;  // as shown
  };
  // Sizes alternate, so the buffers both grow and shrink, and the 360-pixel portrait clip comes
  // back after other sizes. The -90 rotation swaps the 64x48 clip to 48x64.
  const std::vector<Case> cases = {
      {"landscape mp4", everydayclips::LandscapeMp4, 640, 480},
      {"portrait phone mov", everydayclips::PortraitPhoneMov, 360, 640},
      {"flv", everydayclips::SmallFlv, 320, 240},
      {"portrait phone mov again", everydayclips::PortraitPhoneMov, 360, 640},
      {"odd-sized avi", testclips::OddVideo, 161, 121},
      {"mpeg-2 ts", [] { return probeclips::NumberedFrames("ts"); }, 64, 48},
      {"phone held upright", [] { return probeclips::RedCornerRotated(-90); }, 48, 64},
      {"portrait phone mov once more", everydayclips::PortraitPhoneMov, 360, 640},
      {"landscape mp4 again", everydayclips::LandscapeMp4, 640, 480},
  };
  auto probe = probetest::EngineProbe();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(probe->LoadFile(c.make(), "")) << probe->LastError();
    const int video = probe->VideoStreamIndex();
    // Goes back to 0 after the mid-point, so a backward seek is also read at the source's size.
    for (int64_t timeUs : {int64_t{0}, probe->GetFileStreamInfo().Duration / 2, int64_t{0}}) {
      ASSERT_TRUE(probe->SeekFrame(timeUs, video)) << probe->LastError();
      const TFramePicture& picture = probe->ReadFramePicture(video);
      ASSERT_EQ(picture.Width, c.width);
      ASSERT_EQ(picture.Height, c.height);
      // The picture holds exactly width*height pixels, with no row padding.
      ASSERT_EQ(picture.Pixels.size(), static_cast<size_t>(c.width) * c.height);
      for (uint32_t pixel : picture.Pixels) ASSERT_EQ(pixel >> 24, 0xFFu);
    }
  }
  probe->Close();
}

TEST(ProbeLoad, CloseForgetsTheSource) {
  auto probe = probetest::EngineProbe();
  ASSERT_TRUE(probe->LoadFile(testclips::VideoWithAudio(), ""));
  probe->Close();
  EXPECT_EQ(probe->GetFileName(), "");
  EXPECT_EQ(probe->GetFileSize(), 0);
  EXPECT_EQ(probe->VideoStreamCount(), 0);
  EXPECT_EQ(probe->VideoStreamIndex(), -1);
  EXPECT_FALSE(probe->SeekFrame(0, 0));
  EXPECT_TRUE(probe->GetFramePicture().IsEmpty());
  // And the probe can be used again.
  ASSERT_TRUE(probe->LoadFile(testclips::VideoWithAudio(), ""));
  EXPECT_TRUE(probe->SeekFrame(500000, probe->VideoStreamIndex()));
  // At 25 fps frames fall every 40000 us, so 500000 lies between frame 12 (480000) and frame 13
  // (520000). The test expects the later frame.
  EXPECT_EQ(probe->ReadFramePicture(probe->VideoStreamIndex()).PtsUs, 520000);
}

// The settings dialog lists a film's sound and subtitle tracks for choosing, numbered as the output
// record counts them, and a subtitle file beside a source after its own tracks.
TEST(ProbeTracks, ListsSoundAndSubtitleTracksAndTheFilesBeside) {
  auto probe = probetest::EngineProbe();
  ASSERT_TRUE(probe->LoadFile(everydayclips::FilmMkvTwoLanguages(), "")) << probe->LastError();
  TFileStreamInfo info = probe->GetFileStreamInfo();
  // The first value restarts at 1 for each kind of track, while the second keeps rising, from 1 to
  // 4, across sound and subtitles.
  const std::vector<TTrackInfo> sound = {{1, 1, "eng", "aac", "", "", true, false},
                                         {2, 2, "jpn", "aac", "Japanese", "", false, false}};
  const std::vector<TTrackInfo> subtitles = {{1, 3, "eng", "subrip", "", "", true, false},
                                             {2, 4, "jpn", "ass", "", "", false, true}};
  EXPECT_EQ(info.AudioTracks, sound);
  EXPECT_EQ(info.SubtitleTracks, subtitles);

  const std::string beside = everydayclips::FilmWithSubtitleFileBeside();
  ASSERT_TRUE(probe->LoadFile(beside, "")) << probe->LastError();
  info = probe->GetFileStreamInfo();
  ASSERT_EQ(info.SubtitleTracks.size(), 1u);
  // -1 marks a track that comes from a file beside the source rather than from a stream inside it.
  EXPECT_EQ(info.SubtitleTracks[0].StreamIndex, -1);
  EXPECT_EQ(info.SubtitleTracks[0].Language, "eng");
  EXPECT_EQ(info.SubtitleTracks[0].Codec, "subrip");
  EXPECT_EQ(std::filesystem::path(info.SubtitleTracks[0].FileName).filename(), "film.en.srt");
}

}  // namespace
