// Every sound and subtitle track a person could choose in a player comes along: a film with English
// and Japanese sound, an English SubRip and a Japanese ASS track with its font, converted into every
// format with a picture and read back as a player reads it (which tracks it offers, in which
// languages and with which marks, the tone of each sound track and its beeps against the flashes,
// the text and times of every cue).

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/common/FFmpegPtr.h"
#include "formats/OutputFormats.h"
#include "tests/engine_transcode/DialogRecords.h"
#include "tests/engine_transcode/FlashBeep.h"
#include "tests/engine_transcode/TranscodeTestSupport.h"
#include "tests/support/EverydayClips.h"

using namespace transcodetest;

namespace {

// Largest gap allowed between a beep and its flash; cue start and end times get the looser
// kCueToleranceSec of 0.1 s.
constexpr double kSyncToleranceSec = 0.045;
constexpr double kCueToleranceSec = 0.1;

// A cue as a player shows it: its visible words, with start and end in seconds from the output
// file's start.
struct Cue {
  std::string text;
  double startSec = 0;
  double endSec = 0;
};

// What ReadTracks learns of one sound track: its language and title tags and its default mark from
// the container, and its tone and beep times from the decoded samples.
struct SoundFacts {
  std::string language;
  std::string title;
  bool isDefault = false;
  double toneHz = 0;          // of the loud samples
  std::vector<double> beeps;  // seconds from the file's start
};

// One subtitle track as read back: decoder name, language tag, default and forced marks, and its
// cues in the order their packets come.
struct SubtitleFacts {
  std::string codec;
  std::string language;
  bool isDefault = false;
  bool forced = false;
  std::vector<Cue> cues;
};

// Everything ReadTracks reports about a file; when error is set, reading stopped there and the
// other fields hold only what came before.
struct TrackFacts {
  std::string error;
  std::vector<double> flashes;  // seconds from the file's start
  std::vector<SoundFacts> sound;
  std::vector<SubtitleFacts> subtitles;
  std::vector<std::string> attachments;  // file names
};

// Returns the tag's value, or an empty string when the tag is absent, so callers can compare the
// result directly.
std::string Tag(const AVDictionary* tags, const char* key) {
  const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0);
  return entry ? entry->value : "";
}

// A cue's words as shown: an ASS event's text field without its override tags.
std::string ShownText(const AVSubtitleRect& rect) {
  // A decoded ASS rect carries a whole event line whose text is the last of nine comma-separated
  // fields; other rects carry plain text, or nothing.
  std::string text = rect.ass ? rect.ass : (rect.text ? rect.text : "");
  if (rect.ass) {
    size_t at = 0;
    // Moves past eight commas: for "0,0,Default,,0,0,0,,Hello" the text becomes "Hello". With
    // fewer than eight commas, at ends as npos and the whole line is kept.
    for (int commas = 0; commas < 8 && at != std::string::npos; ++commas) at = text.find(',', at + 1);
    text = at == std::string::npos ? text : text.substr(at + 1);
  }
  // Everything from '{' to '}', braces included, is left out; these are the override tags.
  // Trailing white space is trimmed as well.
  std::string shown;
  bool inTag = false;
  for (char c : text) {
    if (c == '{') inTag = true;
    if (!inTag) shown += c;
    if (c == '}') inTag = false;
  }
  while (!shown.empty() && std::isspace(static_cast<unsigned char>(shown.back()))) shown.pop_back();
  return shown;
}

// Returns an empty context on any failure, which ReadTracks reports as an error. Setting
// pkt_timebase lets the decoder read packet times in the stream's own time base.
ff::CodecContext OpenDecoder(const AVStream& stream) {
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (!codec) return {};
  ff::CodecContext context(avcodec_alloc_context3(codec));
  if (avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) return {};
  context->pkt_timebase = stream.time_base;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return {};
  return context;
}

// Beeps and the tone of one sound track.
class SoundReader {
 public:
  // Scans a mono mix of the frame sample by sample; t is each sample's time, with startSec the
  // frame's place in the file. A beep starts at a loud sample (magnitude at least 0.1) that comes
  // 0.5 s or more after the previous loud one, so one beep spread over many frames yields one
  // time.
  void Take(const AVFrame& f, double startSec, SoundFacts& facts) {
    const std::vector<float> mono = mix_.Of(f);
    for (size_t i = 0; i < mono.size(); ++i) {
      const double t = startSec + static_cast<double>(i) / f.sample_rate;
      const bool loud = std::fabs(mono[i]) >= 0.1f;
      if (loud && t - lastLoudSec_ >= 0.5) facts.beeps.push_back(t);
      if (loud) lastLoudSec_ = t;
      // The tone: zero crossings while the beep sounds.
      if (t - lastLoudSec_ < 0.002) {
        // Samples up to 2 ms after a loud one still count as part of the beep, so the quiet
        // samples around each zero crossing are included; a sign change between two neighbours is
        // one crossing.
        if ((mono[i] >= 0) != (previous_ >= 0)) ++crossings_;
        ++loudSamples_;
      }
      previous_ = mono[i];
    }
    // A tone of f Hz crosses zero 2f times a second: 440 crossings over 0.5 s of beep give 440 / 2
    // / 0.5 = 440 Hz. The figure covers all beeps so far and is rewritten after every frame.
    if (loudSamples_ > 0)
      facts.toneHz = crossings_ / 2.0 / (static_cast<double>(loudSamples_) / f.sample_rate);
  }

 private:
  testsync::MonoMix mix_;
  // Far in the past, so the first loud sample always starts a beep.
  double lastLoudSec_ = -1e9;
  // This value and the counts below carry over from frame to frame, so a crossing that falls on a
  // frame's edge, or a beep split over frames, is counted once.
  float previous_ = 0;
  int64_t crossings_ = 0;
  int64_t loudSamples_ = 0;
};

// Every track of the file, every packet decoded and placed by its time stamp.
TrackFacts ReadTracks(const std::string& path) {
  TrackFacts facts;
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
    facts.error = "cannot open " + path;
    return facts;
  }
  ff::InputContext format(raw);
  if (avformat_find_stream_info(raw, nullptr) < 0) {
    facts.error = "cannot read " + path;
    return facts;
  }
  // start_time is in microseconds; subtracting it measures every time from the file's start. For a
  // file that starts at 1.4 s, a flash at 2.4 s is reported as 1.0.
  const double startSec = raw->start_time != AV_NOPTS_VALUE ? raw->start_time / 1e6 : 0;
  // Per stream: its decoder, and the index of its entry in facts.sound or facts.subtitles, or -1
  // when it has none.
  struct Reader {
    ff::CodecContext decoder;
    int sound = -1, subtitle = -1;
    SoundReader soundReader;
  };
  // One Reader per stream, indexed like raw->streams, so a packet's stream_index finds its reader
  // directly.
  std::vector<Reader> readers(raw->nb_streams);
  int videoIndex = -1;
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    const AVStream& st = *raw->streams[i];
    const AVMediaType type = st.codecpar->codec_type;
    // Attachments are only listed by their filename tag; they get no decoder.
    if (type == AVMEDIA_TYPE_ATTACHMENT) {
      facts.attachments.push_back(Tag(st.metadata, "filename"));
      continue;
    }
    // Only the first video stream that is not cover art yields flashes. It goes on to get a
    // decoder below, like the sound and subtitle tracks; any other video stream reaches the
    // continue and is skipped.
    if (type == AVMEDIA_TYPE_VIDEO && videoIndex < 0 && !(st.disposition & AV_DISPOSITION_ATTACHED_PIC))
      videoIndex = static_cast<int>(i);
    else if (type == AVMEDIA_TYPE_AUDIO) {
      // The index is taken before the push, so facts.sound keeps the file's order of sound
      // streams, and so does facts.subtitles below.
      readers[i].sound = static_cast<int>(facts.sound.size());
      SoundFacts sound;
      sound.language = Tag(st.metadata, "language");
      sound.title = Tag(st.metadata, "title");
      sound.isDefault = (st.disposition & AV_DISPOSITION_DEFAULT) != 0;
      facts.sound.push_back(sound);
    } else if (type == AVMEDIA_TYPE_SUBTITLE) {
      readers[i].subtitle = static_cast<int>(facts.subtitles.size());
      SubtitleFacts subtitle;
      subtitle.codec = avcodec_get_name(st.codecpar->codec_id);
      subtitle.language = Tag(st.metadata, "language");
      subtitle.isDefault = (st.disposition & AV_DISPOSITION_DEFAULT) != 0;
      subtitle.forced = (st.disposition & AV_DISPOSITION_FORCED) != 0;
      facts.subtitles.push_back(subtitle);
    } else {
      continue;
    }
    // If a sound track, a subtitle track or the chosen video cannot be decoded, the read ends with
    // an error rather than reporting a track with no beeps or cues.
    readers[i].decoder = OpenDecoder(st);
    if (!readers[i].decoder) {
      facts.error = std::string("cannot decode ") + avcodec_get_name(st.codecpar->codec_id);
      return facts;
    }
  }
  if (videoIndex >= 0) readers[videoIndex].decoder = OpenDecoder(*raw->streams[videoIndex]);
  // Flashes are rising edges of the mean brightness past 128: a picture that stays white gives one
  // flash, at its first bright frame.
  testsync::Brightness brightness;
  bool bright = false;
  ff::Frame frame = ff::MakeFrame();
  // Takes every frame the decoder has ready. Frames are placed by best_effort_timestamp in the
  // stream's time base, less the file's start; a frame without one is placed at 0.
  auto drain = [&](int index) {
    Reader& r = readers[index];
    const AVStream& st = *raw->streams[index];
    while (avcodec_receive_frame(r.decoder.get(), frame.get()) >= 0) {
      const int64_t ts = frame->best_effort_timestamp;
      const double atSec = ts == AV_NOPTS_VALUE ? 0 : ts * av_q2d(st.time_base) - startSec;
      if (index == videoIndex) {
        const bool now = brightness.Of(*frame) > 128;
        if (now && !bright) facts.flashes.push_back(atSec);
        bright = now;
      } else {
        r.soundReader.Take(*frame, atSec, facts.sound[r.sound]);
      }
      // The frame is reused for the next receive, so its buffers are released here.
      av_frame_unref(frame.get());
    }
  };
  ff::Packet packet = ff::MakePacket();
  while (av_read_frame(raw, packet.get()) >= 0) {
    const int index = packet->stream_index;
    Reader& r = readers[index];
    // Subtitles go through the per-packet subtitle decode call and need a time stamp to be placed;
    // a subtitle packet without pts falls to the branch below and is dropped, since subtitle
    // streams are neither sound nor the chosen video.
    if (r.subtitle >= 0 && packet->pts != AV_NOPTS_VALUE) {
      AVSubtitle sub{};
      int got = 0;
      const AVRational base = raw->streams[index]->time_base;
      if (avcodec_decode_subtitle2(r.decoder.get(), &sub, &got, packet.get()) >= 0 && got) {
        const double at = packet->pts * av_q2d(base) - startSec;
        // The end comes from the packet's duration when it has one, else from end_display_time
        // after the packet time; only the start adds start_display_time.
        const double end =
            packet->duration > 0 ? at + packet->duration * av_q2d(base) : at + sub.end_display_time / 1000.0;
        // Each rect with visible words becomes one cue; a rect that holds tags only is skipped.
        for (unsigned k = 0; k < sub.num_rects; ++k)
          if (const std::string text = ShownText(*sub.rects[k]); !text.empty())
            facts.subtitles[r.subtitle].cues.push_back({text, at + sub.start_display_time / 1000.0, end});
        avsubtitle_free(&sub);
      }
    } else if (r.decoder && (r.sound >= 0 || index == videoIndex)) {
      avcodec_send_packet(r.decoder.get(), packet.get());
      drain(index);
    }
    av_packet_unref(packet.get());
  }
  // A null packet flushes each sound and video decoder, so frames held back at the end of the file
  // are still counted; subtitle decoders are left out because they are not fed through
  // send_packet.
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    if (!readers[i].decoder || readers[i].subtitle >= 0) continue;
    avcodec_send_packet(readers[i].decoder.get(), nullptr);
    drain(static_cast<int>(i));
  }
  return facts;
}

// Cues written as "text" start-end; used in failure messages.
std::string Describe(const std::vector<Cue>& cues) {
  std::ostringstream text;
  for (const Cue& c : cues) text << "\"" << c.text << "\" " << c.startSec << "-" << c.endSec << "; ";
  return text.str();
}

std::string Describe(const std::vector<double>& values) {
  std::ostringstream text;
  for (double v : values) text << v << " ";
  return text.str();
}

// Counts are compared first so the indices line up; then each cue's words must match exactly and
// both of its ends must be within 0.1 s.
void ExpectCues(const SubtitleFacts& track, const std::vector<Cue>& expected) {
  ASSERT_EQ(track.cues.size(), expected.size()) << Describe(track.cues);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(track.cues[i].text, expected[i].text);
    EXPECT_NEAR(track.cues[i].startSec, expected[i].startSec, kCueToleranceSec) << Describe(track.cues);
    EXPECT_NEAR(track.cues[i].endSec, expected[i].endSec, kCueToleranceSec) << Describe(track.cues);
  }
}

// The film's cues of one language, cut to the part from `fromSec` to `toSec` and moved with it.
std::vector<Cue> FilmCues(const std::string& language, double fromSec = 0, double toSec = 1e9) {
  // Keeps the cues that overlap the range, clips them to it, and shifts them by fromSec. With 0.8
  // to 3.1, a cue from 0.5 to 1.2 becomes 0 to 0.4, and one from 2.9 to 3.6 becomes 2.1 to 2.3. A
  // cue that ends exactly at fromSec is dropped.
  std::vector<Cue> cues;
  for (const everydayclips::FilmCue& c : everydayclips::kFilmCues) {
    if (c.language != language || c.endSec <= fromSec || c.startSec >= toSec) continue;
    cues.push_back({c.text, std::max(c.startSec, fromSec) - fromSec, std::min(c.endSec, toSec) - fromSec});
  }
  return cues;
}

// Each track beeps with every flash, at its own tone.
void ExpectSoundInStep(const TrackFacts& facts, const SoundFacts& sound, double toneHz) {
  // The tone must be within 8%: for 440 Hz, anything from 404.8 to 475.2 passes. Beeps are matched
  // to flashes by order, so the counts must agree first.
  EXPECT_NEAR(sound.toneHz, toneHz, toneHz * 0.08) << sound.language;
  ASSERT_EQ(sound.beeps.size(), facts.flashes.size())
      << "beeps " << Describe(sound.beeps) << "flashes " << Describe(facts.flashes);
  for (size_t i = 0; i < sound.beeps.size(); ++i)
    EXPECT_NEAR(sound.beeps[i], facts.flashes[i], kSyncToleranceSec)
        << "beeps " << Describe(sound.beeps) << "flashes " << Describe(facts.flashes);
}

// What a container keeps of the film's tracks.
struct Keeps {
  bool sound = false;         // the format has sound at all
  bool severalSound = false;  // both sound tracks
  std::string subtitleCodec;  // "" when it holds no subtitles
  bool languages = false;     // the tracks' languages
  bool marks = false;         // default and forced
  bool fonts = false;         // the ASS track's attached font
};

// Judged by muxer name, with fields in declaration order: sound, severalSound, subtitleCodec,
// languages, marks, fonts. For Matroska an empty codec means the subtitles keep their own codecs;
// for Ogg and DVD it means no subtitles are kept.
Keeps KeepsOf(std::string_view muxer) {
  if (muxer == "matroska") return {true, true, "", true, true, true};
  if (muxer == "webm") return {true, true, "webvtt", true, true, false};
  if (muxer == "mp4" || muxer == "mov") return {true, true, "mov_text", true, false, false};
  if (muxer == "3gp") return {true, false, "mov_text", true, false, false};
  if (muxer == "ogg") return {true, true, "", true, false, false};
  if (muxer == "dvd") return {true, true, "", false, false, false};
  // Picture-only outputs: no sound and no subtitles at all.
  if (muxer == "mpeg1video" || muxer == "mpeg2video" || muxer == "gif") return {};
  Keeps plain;  // one sound track, no subtitles (the PSP's muxer takes nothing more)
  plain.sound = true;
  return plain;
}

// Test names allow only letters, digits and '_', so every other character becomes '_': "MP4
// (HEVC)" becomes "MP4__HEVC_".
std::string CaseName(const ::testing::TestParamInfo<const formats::OutputFormat*>& param) {
  std::string name(param.param->item);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Every format that is not audio-only, picture-only ones included; each is a pointer into
// kOutputFormats, which stays valid for the whole run.
std::vector<const formats::OutputFormat*> PictureFormats() {
  std::vector<const formats::OutputFormat*> list;
  for (const formats::OutputFormat& format : formats::kOutputFormats)
    if (!format.audioOnly) list.push_back(&format);
  return list;
}

class FilmTracks : public ::testing::TestWithParam<const formats::OutputFormat*> {};

TEST_P(FilmTracks, EveryTrackTheContainerHoldsComesAlong) {
  const formats::OutputFormat& format = *GetParam();
  const Keeps keeps = KeepsOf(format.muxer);
  const DialogRecords records = RecordsFromDialog(everydayclips::FilmMkvTwoLanguages(), format.item,
                                                  OutPath("tracks/" + CaseName({GetParam(), 0}) + "/"));
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const TrackFacts facts = ReadTracks(records.output.FileName);
  ASSERT_TRUE(facts.error.empty()) << facts.error;
  // The film has two flashes, and every output with a picture must keep both.
  ASSERT_EQ(facts.flashes.size(), 2u) << Describe(facts.flashes);

  // Sound: both languages where players offer a choice, else the default-marked English track.
  ASSERT_EQ(facts.sound.size(), keeps.severalSound ? 2u : keeps.sound ? 1u : 0u) << run.Log();
  // With one sound track kept, it must be the first one, the English track at 440 Hz.
  if (keeps.sound) ExpectSoundInStep(facts, facts.sound[0], 440);
  if (keeps.severalSound) {
    // The second track is the Japanese one at 1200 Hz, and it must be in step with the same
    // flashes.
    ExpectSoundInStep(facts, facts.sound[1], 1200);
    if (keeps.languages) {
      EXPECT_EQ(facts.sound[0].language, "eng");
      EXPECT_EQ(facts.sound[1].language, "jpn");
    }
    if (keeps.marks) {
      EXPECT_TRUE(facts.sound[0].isDefault);
      EXPECT_FALSE(facts.sound[1].isDefault);
      EXPECT_EQ(facts.sound[1].title, "Japanese");
    }
  }

  // Subtitles: both tracks as the container's text, or each left out with one line saying so.
  const bool holdsSubtitles = format.muxer == "matroska" || !keeps.subtitleCodec.empty();
  // Matroska has an empty subtitleCodec yet holds subtitles in their source codecs; any other
  // muxer holds subtitles only when it names a codec.
  if (!holdsSubtitles) {
    EXPECT_TRUE(facts.subtitles.empty());
    // Each dropped track must be named in exactly one Info line, so neither a silent drop nor a
    // repeated line passes.
    for (const char* track : {"track #3 (subrip, eng)", "track #4 (ass, jpn)"}) {
      int lines = 0;
      for (const std::string& line : run.infoLines)
        if (line.find(std::string("Left out the subtitle ") + track) != std::string::npos) ++lines;
      EXPECT_EQ(lines, 1) << track << "\n" << run.Log();
    }
    return;
  }
  ASSERT_EQ(facts.subtitles.size(), 2u) << run.Log();
  const SubtitleFacts& english = facts.subtitles[0];
  const SubtitleFacts& japanese = facts.subtitles[1];
  // Matroska keeps SubRip and ASS as they are; other containers turn both tracks into their one
  // text codec.
  EXPECT_EQ(english.codec, keeps.subtitleCodec.empty() ? "subrip" : keeps.subtitleCodec);
  EXPECT_EQ(japanese.codec, keeps.subtitleCodec.empty() ? "ass" : keeps.subtitleCodec);
  ExpectCues(english, FilmCues("eng"));
  ExpectCues(japanese, FilmCues("jpn"));
  if (keeps.languages) {
    EXPECT_EQ(english.language, "eng");
    EXPECT_EQ(japanese.language, "jpn");
  }
  if (keeps.marks) {
    EXPECT_TRUE(english.isDefault);
    EXPECT_TRUE(japanese.forced);
    EXPECT_FALSE(japanese.isDefault);
  }
  if (keeps.fonts) {
    // Only Matroska keeps the ASS track's font, as the one attachment.
    EXPECT_EQ(facts.attachments, std::vector<std::string>{"DejaVuSans.ttf"});
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, FilmTracks, ::testing::ValuesIn(PictureFormats()), CaseName);

// A clip from 0.8 to 3.1 s: every sound track cut alike and still in step; a cue that crosses
// the in point shows from the output's start, one that crosses the out point ends with it.
TEST(FilmTracksClip, CuesAndSoundTracksAreCutAlike) {
  // Cuts 0.8 to 3.1 s out of the 4 s film (given as 4000000 us) into Matroska.
  const DialogRecords records = RecordsFromDialog(everydayclips::FilmMkvTwoLanguages(), "MKV",
                                                  OutPath("tracks/clip/"), ClipMarks{800, 3100}, 4000000);
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const TrackFacts facts = ReadTracks(records.output.FileName);
  ASSERT_TRUE(facts.error.empty()) << facts.error;
  ASSERT_EQ(facts.flashes.size(), 2u) << Describe(facts.flashes);
  // A flash 0.2 s into the output is the source's flash at 1.0 s, moved back by the 0.8 s in
  // point.
  EXPECT_NEAR(facts.flashes[0], 0.2, 0.05);
  ASSERT_EQ(facts.sound.size(), 2u);
  ExpectSoundInStep(facts, facts.sound[0], 440);
  ExpectSoundInStep(facts, facts.sound[1], 1200);
  ASSERT_EQ(facts.subtitles.size(), 2u);
  // The expected cues are the film's own, cut and shifted by FilmCues over the same range.
  ExpectCues(facts.subtitles[0], FilmCues("eng", 0.8, 3.1));
  ExpectCues(facts.subtitles[1], FilmCues("jpn", 0.8, 3.1));
}

// An iTunes-style MP4 with English and French sound and a mov_text track, into the containers
// that offer a choice of sound.
class ItunesTracks : public ::testing::TestWithParam<const char*> {};

TEST_P(ItunesTracks, BothLanguagesAndTheTextTrackComeAlong) {
  const std::string item = GetParam();
  const DialogRecords records =
      RecordsFromDialog(everydayclips::FilmMp4TwoLanguages(), item, OutPath("tracks/itunes_" + item + "/"));
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const TrackFacts facts = ReadTracks(records.output.FileName);
  ASSERT_TRUE(facts.error.empty()) << facts.error;
  // Both sound tracks must survive in the source's order, English then French, each with its own
  // tone.
  ASSERT_EQ(facts.sound.size(), 2u) << run.Log();
  EXPECT_EQ(facts.sound[0].language, "eng");
  EXPECT_EQ(facts.sound[1].language, "fra");
  ExpectSoundInStep(facts, facts.sound[0], 440);
  ExpectSoundInStep(facts, facts.sound[1], 1200);
  ASSERT_EQ(facts.subtitles.size(), 1u) << run.Log();
  EXPECT_EQ(facts.subtitles[0].language, "eng");
  ExpectCues(facts.subtitles[0], FilmCues("eng"));
}

// Only containers that hold several sound tracks and text subtitles.
INSTANTIATE_TEST_SUITE_P(Containers, ItunesTracks, ::testing::Values("MKV", "MOV", "MP4", "WebM"));

// With stream copy on, each sound track that nothing would change is copied as it is, in step.
TEST(ItunesTracksCopied, EachSoundTrackIsCopied) {
  DialogRecords records =
      RecordsFromDialog(everydayclips::FilmMp4TwoLanguages(), "MKV", OutPath("tracks/itunes_copied/"));
  // Lets tracks that need no change be copied; each copied track logs its own line, and the second
  // names its stream number.
  records.output.CopyCompatible = true;
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  EXPECT_TRUE(run.Logged("Audio is copied without converting")) << run.Log();
  EXPECT_TRUE(run.Logged("Audio stream #2 is copied without converting")) << run.Log();
  const TrackFacts facts = ReadTracks(records.output.FileName);
  ASSERT_TRUE(facts.error.empty()) << facts.error;
  ASSERT_EQ(facts.sound.size(), 2u);
  EXPECT_EQ(facts.sound[1].language, "fra");
  ExpectSoundInStep(facts, facts.sound[0], 440);
  ExpectSoundInStep(facts, facts.sound[1], 1200);
}

// "film.en.srt" beside "film.mp4" becomes the output's English subtitle track.
class SubtitleFileBeside : public ::testing::TestWithParam<const char*> {};

TEST_P(SubtitleFileBeside, BecomesATrackOfTheOutput) {
  // The source is a film with an English .srt beside it; the output must carry the file's cues as
  // an English track.
  const std::string item = GetParam();
  const DialogRecords records = RecordsFromDialog(everydayclips::FilmWithSubtitleFileBeside(), item,
                                                  OutPath("tracks/beside_" + item + "/"));
  const RunOutcome run = Convert(records.input, records.output);
  ASSERT_TRUE(run.result.finished) << run.result.message << "\n" << run.Log();
  const TrackFacts facts = ReadTracks(records.output.FileName);
  ASSERT_TRUE(facts.error.empty()) << facts.error;
  ASSERT_EQ(facts.subtitles.size(), 1u) << run.Log();
  EXPECT_EQ(facts.subtitles[0].language, "eng");
  ExpectCues(facts.subtitles[0], FilmCues("eng"));
}

INSTANTIATE_TEST_SUITE_P(Containers, SubtitleFileBeside, ::testing::Values("MKV", "MP4"));

// The record's choices: a language for a one-track container, a number, and no subtitles.
TEST(TrackChoices, RecordNamesTheTracks) {
  struct Case {
    const char* what;
    const char* format;
    const char* audio;
    const char* subtitles;
    std::vector<double> tones;
    std::vector<std::string> subtitleLanguages;
  };
  // AudioTracks takes a language, a track number, "default" or a list; SubtitleTracks takes a
  // language, "none" or nothing. "deu,jpn" yields only the Japanese track because the film has no
  // German. "ja" picks the jpn subtitles. Leaving subtitles empty keeps both tracks in MKV and
  // none in AVI.
  const Case cases[] = {
      {"Japanese sound into AVI", "AVI", "jpn", "", {1200}, {}},
      {"the second sound track alone", "MKV", "2", "none", {1200}, {}},
      {"the default sound and the Japanese subtitles", "MKV", "default", "ja", {440}, {"jpn"}},
      {"sound in a language the film lacks", "MKV", "deu,jpn", "", {1200}, {"eng", "jpn"}},
  };
  for (const Case& c : cases) {
    // Each case writes into a folder named by its audio choice, so the four outputs stay apart.
    DialogRecords records = RecordsFromDialog(everydayclips::FilmMkvTwoLanguages(), c.format,
                                              OutPath(std::string("tracks/choice_") + c.audio + "/"));
    records.output.AudioTracks = c.audio;
    records.output.SubtitleTracks = c.subtitles;
    const RunOutcome run = Convert(records.input, records.output);
    ASSERT_TRUE(run.result.finished) << c.what << ": " << run.result.message << "\n" << run.Log();
    const TrackFacts facts = ReadTracks(records.output.FileName);
    ASSERT_EQ(facts.sound.size(), c.tones.size()) << c.what;
    // A tolerance of 80 Hz is enough to tell 440 from 1200.
    for (size_t i = 0; i < c.tones.size(); ++i) EXPECT_NEAR(facts.sound[i].toneHz, c.tones[i], 80) << c.what;
    std::vector<std::string> languages;
    for (const SubtitleFacts& s : facts.subtitles) languages.push_back(s.language);
    // The subtitle languages, in track order, must match exactly; an empty list means no subtitle
    // track.
    EXPECT_EQ(languages, c.subtitleLanguages) << c.what;
  }
}

}  // namespace
