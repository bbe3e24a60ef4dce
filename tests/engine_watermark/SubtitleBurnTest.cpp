// Subtitles burned into the picture, read back from the pixels of real conversions and of the
// output preview: a film with an SRT track and a PGS track made by the test's own PGS writer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/convert/Transcoder.h"
#include "engine/convert/subtitles/SubtitleBurn.h"
#include "engine/probe/MediaProbe.h"
#include "engine/probe/OutputPicture.h"
#include "tests/engine_watermark/ConvertOrFail.h"
#include "tests/support/MediaClips.h"
#include "tests/support/PgsWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// The PGS track's cues on a 320x240 plane: A at the bottom left, B (forced) at the top right.
const testclips::PgsCue kCueA{500, 1200, 40, 150, 120, 40, 0xFFFFFF, false};
const testclips::PgsCue kCueB{1800, 2500, 150, 40, 100, 40, 0xFFFF00, true};

std::string WriteText(const std::string& name, const std::string& text) {
  const std::string path = testclips::Folder() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string Grey() {
  return testclips::Make("burn_grey.mp4",
                         "-f lavfi -i color=c=0x808080:s=320x240:r=25:d=3 -c:v libx264 -preset ultrafast "
                         "-pix_fmt yuv420p");
}

std::string SupFile() {
  const std::string path = testclips::Folder() + "cues.sup";
  testclips::WritePgs(path, 320, 240, {kCueA, kCueB});
  return path;
}

// Grey picture; subtitle track 1 SRT (two cues), track 2 PGS (kCueA, kCueB).
std::string Film() {
  const std::string srt = WriteText("cues.srt",
                                    "1\n00:00:00,500 --> 00:00:01,500\nHELLO WORLD\n\n"
                                    "2\n00:00:02,000 --> 00:00:02,600\nSECOND LINE\n\n");
  return testclips::Make("burn_film.mkv",
                         "-i " + Grey() + " -i " + srt + " -i " + SupFile() +
                             " -map 0:v -map 1 -map 2 -c copy -copyts -metadata:s:s:0 language=eng");
}

// The grey picture in MPEG-TS, which starts its clock at 1.4 s, with the SRT cues beside it as
// "burn_side.srt": a player shows a file's cue at the file's time after the picture's start.
std::string SideFilm() {
  const std::string srt = WriteText("burn_side.srt",
                                    "1\n00:00:00,500 --> 00:00:01,500\nHELLO WORLD\n\n"
                                    "2\n00:00:02,000 --> 00:00:02,600\nSECOND LINE\n\n");
  return testclips::Make("burn_side.ts", "-i " + Grey() + " -c copy");
}

struct Box {
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
  std::string Text() const {
    return Empty() ? "none"
                   : std::to_string(left) + "," + std::to_string(top) + "-" + std::to_string(right) + "," +
                         std::to_string(bottom);
  }
};

// Where two pictures of one size differ by more than `tolerance` in a channel, and in how many pixels.
Box Differences(const TFramePicture& a, const TFramePicture& b, int tolerance, int* count = nullptr) {
  Box box;
  int n = 0;
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x) {
      const uint32_t p = a.Pixels[size_t(y) * a.Width + x], q = b.Pixels[size_t(y) * b.Width + x];
      bool differs = false;
      for (int shift : {0, 8, 16})
        differs |= std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > tolerance;
      if (!differs) continue;
      ++n;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  if (count) *count = n;
  return box;
}

TFramePicture BurnedFrameAt(const std::string& path, int64_t timeUs) {
  std::unique_ptr<TAVProbe> probe = CreateMediaProbe();
  EXPECT_TRUE(probe->LoadFile(path, "")) << probe->LastError();
  EXPECT_TRUE(probe->SeekFrame(timeUs, probe->VideoStreamIndex())) << probe->LastError();
  return probe->ReadFramePicture(probe->VideoStreamIndex());
}

TOutputOptions Output(const std::string& name, const std::string& burn) {
  const std::string folder = testclips::Folder() + "burn/";
  std::filesystem::create_directories(folder);
  TOutputOptions out;
  out.FileName = folder + name;
  out.Overwrite = true;
  out.VideoBitrate = 4'000'000;
  out.SubtitleBurn = burn;
  return out;
}

bool Inside(const Box& box, const testclips::PgsCue& cue) {
  return box.left >= cue.x - 3 && box.top >= cue.y - 3 && box.right <= cue.x + cue.width + 2 &&
         box.bottom <= cue.y + cue.height + 2 && box.right - box.left > cue.width * 3 / 4 &&
         box.bottom - box.top > cue.height * 3 / 4;
}

TEST(PgsWriter, FFmpegsDecoderReadsBackItsBoxesColoursTimesAndForcedMark) {
  AVFormatContext* raw = nullptr;
  ASSERT_GE(avformat_open_input(&raw, SupFile().c_str(), nullptr, nullptr), 0);
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(
      raw, [](AVFormatContext* f) { avformat_close_input(&f); });
  ASSERT_EQ(format->streams[0]->codecpar->codec_id, AV_CODEC_ID_HDMV_PGS_SUBTITLE);
  AVCodecContext* decoder = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_HDMV_PGS_SUBTITLE));
  decoder->pkt_timebase = format->streams[0]->time_base;
  ASSERT_GE(avcodec_open2(decoder, decoder->codec, nullptr), 0);
  struct Seen {
    int64_t ms;
    unsigned rects;
    int x, y, w, h;
    uint32_t border, inside;
    bool forced;
  };
  std::vector<Seen> seen;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format.get(), packet) >= 0) {
    AVSubtitle s{};
    int got = 0;
    ASSERT_GE(avcodec_decode_subtitle2(decoder, &s, &got, packet), 0);
    if (got) {
      Seen one{s.pts / 1000, s.num_rects, 0, 0, 0, 0, 0, 0, false};
      if (s.num_rects) {
        const AVSubtitleRect& r = *s.rects[0];
        const auto* palette = reinterpret_cast<const uint32_t*>(r.data[1]);
        one = {s.pts / 1000,
               s.num_rects,
               r.x,
               r.y,
               r.w,
               r.h,
               palette[r.data[0][0]],
               palette[r.data[0][(r.h / 2) * r.linesize[0] + r.w / 2]],
               (r.flags & AV_SUBTITLE_FLAG_FORCED) != 0};
      }
      seen.push_back(one);
      avsubtitle_free(&s);
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  ASSERT_EQ(seen.size(), 4u);
  const auto near = [](uint32_t argb, uint32_t rgb) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((argb >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > 6) return false;
    return (argb >> 24) == 0xFF;
  };
  for (int i : {0, 2}) {
    const testclips::PgsCue& cue = i == 0 ? kCueA : kCueB;
    const Seen& s = seen[i];
    EXPECT_EQ(s.ms, cue.startMs);
    EXPECT_EQ(s.rects, 1u);
    EXPECT_EQ(std::vector<int>({s.x, s.y, s.w, s.h}),
              std::vector<int>({cue.x, cue.y, cue.width, cue.height}));
    EXPECT_TRUE(near(s.border, 0x000000)) << std::hex << s.border;
    EXPECT_TRUE(near(s.inside, cue.rgb)) << std::hex << s.inside;
    EXPECT_EQ(s.forced, cue.forced);
    EXPECT_EQ(seen[i + 1].ms, cue.endMs);  // cleared at the cue's end
    EXPECT_EQ(seen[i + 1].rects, 0u);
  }
}

TEST(PgsWriter, RunLengthsOfEveryLength) {
  // Single pixels, short and long runs of colour and of the clear index 0.
  std::vector<uint8_t> row = {5, 0, 0, 7, 7, 7, 7};
  row.insert(row.end(), 70, 0);
  row.insert(row.end(), 200, 9);
  const std::vector<uint8_t> expected = {5, 0, 2, 0, 0x84, 7, 0, 0x40, 70, 0, 0xC0, 200, 9, 0, 0};
  EXPECT_EQ(testclips::PgsRunLengths(row, static_cast<int>(row.size()), 1), expected);
}

// The packets of a file's stream of this codec, in order.
std::vector<std::string> PacketsOf(const std::string& path, AVCodecID codec) {
  std::vector<std::string> packets;
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return packets;
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> file(
      raw, [](AVFormatContext* f) { avformat_close_input(&f); });
  if (avformat_find_stream_info(file.get(), nullptr) < 0) return packets;
  int index = -1;
  for (unsigned i = 0; i < file->nb_streams; ++i)
    if (file->streams[i]->codecpar->codec_id == codec) index = static_cast<int>(i);
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                        [](AVPacket* p) { av_packet_free(&p); });
  while (index >= 0 && av_read_frame(file.get(), packet.get()) >= 0) {
    if (packet->stream_index == index)
      packets.emplace_back(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size));
    av_packet_unref(packet.get());
  }
  return packets;
}

int SubtitleTracksOf(const std::string& path) {
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return -1;
  int count = 0;
  for (unsigned i = 0; i < raw->nb_streams; ++i)
    count += raw->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE;
  avformat_close_input(&raw);
  return count;
}

// Without a burn choice, MKV keeps the film's PGS track as it is: the same pictures, byte for byte.
TEST(BitmapSubtitles, KeptAsTheyAreInMkv) {
  TInputOptions in;
  in.FileName = Film();
  const TOutputOptions out = Output("pgs_kept.mkv", "");
  ConvertOrFail(in, out);
  const std::vector<std::string> source = PacketsOf(in.FileName, AV_CODEC_ID_HDMV_PGS_SUBTITLE);
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(PacketsOf(out.FileName, AV_CODEC_ID_HDMV_PGS_SUBTITLE), source);
  EXPECT_EQ(PacketsOf(out.FileName, AV_CODEC_ID_SUBRIP).size(), 2u);
}

// Each case: the burn choice and the clip's start; times of the output where a cue shows, and where
// the picture must be as without subtitles.
TEST(SubtitleBurn, ShowsInThePictureOnlyWhileItsCueShows) {
  struct Case {
    const char* name;
    const char* burn;
    int32_t startMs;
    std::vector<std::pair<int64_t, const testclips::PgsCue*>> on;  // null cue: the text at the bottom
    std::vector<int64_t> off;
    int cropLeft = 0, cropTop = 0;
    std::string frameSize{}, filters{};
    bool copyCompatible = false;
    bool side = false;  // SideFilm, with cues.sup given as a file of the record's
  };
  // Cue A where it lands on the picture: cropped by 40,20 then scaled twice as large; halved by an effect.
  const testclips::PgsCue croppedScaledA{500, 1200, 0, 260, 240, 80}, halvedA{500, 1200, 20, 75, 60, 20};
  const Case cases[] = {
      {"srt", "burn:1", -1, {{1'000'000, nullptr}, {2'300'000, nullptr}}, {300'000, 1'750'000}},
      {"pgs", "burn:2", -1, {{800'000, &kCueA}, {2'200'000, &kCueB}}, {300'000, 1'500'000, 2'750'000}},
      {"forced", "forced", -1, {{2'200'000, &kCueB}}, {800'000}},
      // The output's time t shows the source's cue at t + 1 s.
      {"pgs_clip", "burn:2", 1000, {{1'000'000, &kCueB}}, {500'000, 1'700'000}},
      {"srt_clip", "burn:1", 1000, {{200'000, nullptr}, {1'300'000, nullptr}}, {700'000}},
      {"pgs_cropped", "burn:2", -1, {{800'000, &croppedScaledA}}, {1'500'000}, 40, 20, "560x440"},
      {"pgs_halved", "burn:2", -1, {{800'000, &halvedA}}, {1'500'000}, 0, 0, "", "scale=160:120"},
      // A picture that nothing else changes is converted, not copied, to carry the subtitles.
      {"pgs_copy", "burn:2", -1, {{2'200'000, &kCueB}}, {1'500'000}, 0, 0, "", "", true},
      // Tracks of subtitle files: the one beside the source, then the record's.
      {"srt_file",
       "burn:1",
       -1,
       {{1'000'000, nullptr}, {2'300'000, nullptr}},
       {300'000, 1'750'000},
       0,
       0,
       "",
       "",
       false,
       true},
      {"srt_file_clip",
       "burn:1",
       1000,
       {{200'000, nullptr}, {1'300'000, nullptr}},
       {700'000},
       0,
       0,
       "",
       "",
       false,
       true},
      {"pgs_file",
       "burn:2",
       -1,
       {{800'000, &kCueA}, {2'200'000, &kCueB}},
       {300'000, 1'500'000},
       0,
       0,
       "",
       "",
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TInputOptions in;
    in.FileName = c.side ? SideFilm() : Film();
    in.StartTime = c.startMs;
    TOutputOptions plain = Output(std::string("plain_") + c.name + ".mp4", "");
    if (c.side) plain.SubtitleFiles = SupFile();
    plain.CropLeft = c.cropLeft;
    plain.CropTop = c.cropTop;
    plain.FrameSize = c.frameSize;
    plain.VideoFilters = c.filters;
    plain.CopyCompatible = c.copyCompatible;
    if (c.copyCompatible) plain.VideoBitrate = 0;  // a set bit rate alone would convert it
    ConvertOrFail(in, plain);
    TOutputOptions burned = plain;
    burned.FileName = Output(std::string(c.name) + ".mp4", "").FileName;
    burned.SubtitleBurn = c.burn;
    ConvertOrFail(in, burned);
    // A text track burned in is not kept as a track as well (MP4 holds no bitmap tracks either way).
    EXPECT_EQ(SubtitleTracksOf(burned.FileName),
              SubtitleTracksOf(plain.FileName) - (std::string(c.name).starts_with("srt") ? 1 : 0));
    for (const auto& [atUs, cue] : c.on) {
      const Box box =
          Differences(BurnedFrameAt(burned.FileName, atUs), BurnedFrameAt(plain.FileName, atUs), 40);
      ASSERT_FALSE(box.Empty()) << atUs;
      if (cue)
        EXPECT_TRUE(Inside(box, *cue)) << atUs << ": " << box.Text();
      else  // libass's default place: centred near the bottom
        EXPECT_TRUE(box.top > 150 && box.left > 40 && box.right < 280) << atUs << ": " << box.Text();
    }
    for (int64_t atUs : c.off)
      EXPECT_TRUE(
          Differences(BurnedFrameAt(burned.FileName, atUs), BurnedFrameAt(plain.FileName, atUs), 40).Empty())
          << atUs;
  }
}

TEST(SubtitleBurn, ChoiceOfTrackByWhatTheContainerHolds) {
  AVFormatContext* raw = nullptr;
  ASSERT_GE(avformat_open_input(&raw, Film().c_str(), nullptr, nullptr), 0);
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> film(
      raw, [](AVFormatContext* f) { avformat_close_input(&f); });
  const ff::Note quiet = [](const std::string&) {};
  struct Case {
    const char* muxer;
    const char* choice;
    int ordinal;  // -1: none burned
    bool forcedOnly;
  } cases[] = {
      {"mp4", "keep-or-burn", 1, false},  // SRT goes in as mov_text; PGS cannot
      {"avi", "keep-or-burn", 0, false},
      {"matroska", "keep-or-burn", -1, false},
      {"mp4", "", -1, false},
      {"mp4", "none", -1, false},
      {"mp4", "burn:1", 0, false},
      {"mp4", "forced", 1, true},
  };
  for (const Case& c : cases) {
    ff::BurnChoice burn;
    std::string error;
    ASSERT_TRUE(ff::ChooseBurnTrack(c.choice, *film, {}, *av_guess_format(c.muxer, nullptr, nullptr), quiet,
                                    burn, error))
        << c.muxer << " " << c.choice << ": " << error;
    EXPECT_EQ(burn.ordinal, c.ordinal) << c.muxer << " " << c.choice;
    EXPECT_EQ(burn.forcedOnly, c.forcedOnly) << c.muxer << " " << c.choice;
  }
  for (const char* bad : {"burn:3", "burn:0", "burn:", "burn:-1", "sometimes"}) {
    ff::BurnChoice burn;
    std::string error;
    EXPECT_FALSE(
        ff::ChooseBurnTrack(bad, *film, {}, *av_guess_format("mp4", nullptr, nullptr), quiet, burn, error))
        << bad;
    EXPECT_FALSE(error.empty()) << bad;
    // The checks before a run refuse what no source could make sense of.
    TInputOptions in;
    in.FileName = Film();
    EXPECT_EQ(CheckOutput(in, Output("checked.mp4", bad), error), std::string(bad) == "burn:3") << bad;
  }
  // The subtitle files' tracks come after the source's; one that cannot be read keeps its number.
  {
    const std::vector<ff::SubtitleFile> files = {{testclips::Folder() + "gone.srt", ""}, {SupFile(), ""}};
    ff::BurnChoice burn;
    std::string error;
    ASSERT_TRUE(ff::ChooseBurnTrack("burn:4", *film, files, *av_guess_format("mp4", nullptr, nullptr), quiet,
                                    burn, error))
        << error;
    EXPECT_EQ(burn.ordinal, 3);
    EXPECT_EQ(burn.file, SupFile());
    EXPECT_FALSE(burn.text);
    EXPECT_FALSE(ff::ChooseBurnTrack("burn:3", *film, files, *av_guess_format("mp4", nullptr, nullptr), quiet,
                                     burn, error));
    EXPECT_NE(error.find("gone.srt"), std::string::npos) << error;
    // What no container holds is burned from a file too when the source has nothing to burn.
    ASSERT_TRUE(ff::ChooseBurnTrack("keep-or-burn", *film, files,
                                    *av_guess_format("matroska", nullptr, nullptr), quiet, burn, error));
    EXPECT_EQ(burn.ordinal, -1);
  }
  // A track marked forced is burned whole, ahead of the bitmap track's forced cues.
  const std::string marked =
      testclips::Make("burn_forced.mkv", "-i " + Film() + " -map 0 -c copy -disposition:s:0 forced");
  AVFormatContext* markedRaw = nullptr;
  ASSERT_GE(avformat_open_input(&markedRaw, marked.c_str(), nullptr, nullptr), 0);
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> markedFilm(
      markedRaw, [](AVFormatContext* f) { avformat_close_input(&f); });
  ff::BurnChoice burn;
  std::string error;
  ASSERT_TRUE(ff::ChooseBurnTrack("forced", *markedFilm, {}, *av_guess_format("mp4", nullptr, nullptr), quiet,
                                  burn, error));
  EXPECT_EQ(burn.ordinal, 0);
  EXPECT_FALSE(burn.forcedOnly);

  // A choice the source cannot meet fails the conversion, also where the picture could be copied.
  TInputOptions in;
  in.FileName = Film();
  for (bool copy : {false, true}) {
    TOutputOptions out = Output("burn_missing.mp4", "burn:3");
    out.CopyCompatible = copy;
    out.VideoBitrate = 0;
    PauseStop control;
    const TranscodeResult result = RunTranscode(in, out, TranscodeSettings{}, control, TranscodeCallbacks{});
    EXPECT_TRUE(result.failed) << copy << ": " << result.message;
    EXPECT_NE(result.message.find("no subtitle track 3"), std::string::npos)
        << copy << ": " << result.message;
  }
}

// DejaVu Sans Mono renamed, so that only its attachment can supply it.
std::string RenamedFont() {
  const std::string path = testclips::Folder() + "renamed.ttf";
  std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string from = "DejaVu Sans Mono", to = "Brelvane TestMon";
  std::string from16, to16;
  for (size_t i = 0; i < from.size(); ++i) {
    from16 += std::string(1, '\0') + from[i];
    to16 += std::string(1, '\0') + to[i];
  }
  for (const auto& [a, b] : {std::pair{from, to}, {from16, to16}})
    for (size_t at = bytes.find(a); at != std::string::npos; at = bytes.find(a, at))
      bytes.replace(at, a.size(), b);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string AssFilm(const std::string& name, const std::string& font, bool attach) {
  const std::string ass = WriteText(
      name + ".ass",
      "[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n[V4+ Styles]\n"
      "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
      "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
      "Alignment, "
      "MarginL, MarginR, MarginV, Encoding\n"
      "Style: Default," +
          font +
          ",32,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,0,0,5,10,10,10,1\n\n"
          "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
          "Dialogue: 0,0:00:00.00,0:00:03.00,Default,,0,0,0,,iiiiiWWWWW\n");
  std::string args = "-i " + Grey() + " -i " + ass;
  if (attach) args += " -attach " + RenamedFont() + " -metadata:s:t mimetype=application/x-truetype-font";
  return testclips::Make(name + ".mkv", args + " -map 0:v -map 1 -c copy");
}

TEST(SubtitleBurn, PreviewDrawsTextInTheSourcesAttachedFont) {
  const auto preview = [](const std::string& source) {
    TInputOptions in;
    in.FileName = source;
    TFramePicture picture;
    std::string error;
    EXPECT_TRUE(ReadOutputPicture(in, Output("preview.mp4", "burn:1"), 1'000'000, picture, error)) << error;
    return picture;
  };
  const TFramePicture attached = preview(AssFilm("attached", "Brelvane TestMon", true));
  const TFramePicture installed = preview(AssFilm("installed", "DejaVu Sans Mono", false));
  const TFramePicture missing = preview(AssFilm("missing", "Brelvane TestMon", false));
  TInputOptions plainIn;
  plainIn.FileName = AssFilm("installed", "DejaVu Sans Mono", false);
  TFramePicture plain;
  std::string error;
  ASSERT_TRUE(ReadOutputPicture(plainIn, Output("preview.mp4", ""), 1'000'000, plain, error)) << error;
  int drawn = 0, apart = 0, otherwise = 0;
  const Box box = Differences(installed, plain, 40, &drawn);
  EXPECT_TRUE(box.top < 120 && box.bottom > 120) << box.Text();  // centred, as the style says
  Differences(attached, installed, 40, &apart);
  Differences(missing, installed, 40, &otherwise);
  EXPECT_GT(drawn, 300);
  EXPECT_LT(apart, drawn / 20) << "the attached font is not the one drawn";
  EXPECT_GT(otherwise, drawn / 4) << "a fallback font draws the same: the case proves nothing";
}

TEST(SubtitleBurn, WatermarkLiesOverTheSubtitles) {
  TInputOptions in;
  in.FileName = Film();
  TOutputOptions out = Output("under_watermark.mp4", "burn:2");
  out.WatermarkImage = testclips::Make("burn_red40.png", "-f lavfi -i color=c=red:s=40x40 -frames:v 1");
  out.WatermarkLeft = 60;  // inside cue A's box
  out.WatermarkTop = 150;
  ConvertOrFail(in, out);
  const TFramePicture frame = BurnedFrameAt(out.FileName, 800'000);
  const auto rgb = [&frame](int x, int y) { return frame.Pixels[size_t(y) * frame.Width + x] & 0xFFFFFF; };
  const auto near = [](uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 50) return false;
    return true;
  };
  EXPECT_TRUE(near(rgb(80, 170), 0xFF0000)) << std::hex << rgb(80, 170);    // the square over the cue
  EXPECT_TRUE(near(rgb(130, 170), 0xFFFFFF)) << std::hex << rgb(130, 170);  // the cue beside it
}

}  // namespace
