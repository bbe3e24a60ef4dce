#include "engine/convert/Transcoder.h"

#include "engine/api/ClockText.h"
#include "engine/common/FFmpegLog.h"
#include "engine/common/PhaseTimes.h"
#include "engine/common/SourceFile.h"
#include "engine/common/TimeBase.h"
#include "engine/convert/ConversionSetup.h"
#include "engine/convert/EncodeStage.h"
#include "engine/convert/FailureCodes.h"
#include "engine/convert/damage/ClaimedSampleRate.h"
#include "engine/convert/damage/FrameJumps.h"
#include "engine/convert/damage/RunawayGuard.h"
#include "engine/convert/damage/TimestampJumps.h"
#include "engine/convert/damage/UnknownStreams.h"
#include "engine/convert/output/Metadata.h"
#include "engine/convert/output/OutputCheck.h"
#include "engine/convert/output/OutputContainer.h"
#include "engine/convert/output/TempOutputFile.h"
#include "engine/convert/picture/HdrMetadata.h"
#include "engine/convert/picture/PreviewPicture.h"
#include "engine/convert/picture/WatermarkFilter.h"
#include "engine/convert/sound/StartOffsets.h"
#include "engine/convert/streams/ClipSeek.h"
#include "engine/convert/streams/InputSource.h"
#include "engine/convert/streams/KnownSources.h"
#include "engine/convert/streams/OptionLines.h"
#include "engine/convert/streams/StreamCopy.h"
#include "engine/convert/streams/StreamPlan.h"
#include "engine/convert/streams/TrackChoice.h"
#include "engine/convert/subtitles/SubtitleBurn.h"
#include "engine/convert/subtitles/SubtitleTracks.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kReportInterval = std::chrono::milliseconds(250);
// How long a stop lets the encoders drain what they hold.
constexpr auto kStopDrainBudget = std::chrono::milliseconds(700);

// The source's video stream when it goes into the output as it is; null when converted or absent.
struct CopiedStreams {
  AVStream* video = nullptr;
};

// A converted stream's decoded frames on their way to the filters.
struct StreamTimeline {
  ff::FrameJumps jumps;              // time stamps thrown away by damage
  ff::Frame held = ff::MakeFrame();  // a frame that jumped, until the next one shows why
  int64_t convertedUs = 0;           // the frames given to the filters, end to end
  int64_t endUs = INT64_MIN;         // end of the latest decoded frame, source time
};

// Which stream a decoded frame came from, and everything about it that the loop tracks.
struct SourceStream {
  AVCodecContext* decoder = nullptr;
  AVStream* stream = nullptr;
  ff::EncodeStage* stage = nullptr;
  StreamTimeline* timeline = nullptr;
  bool done = false;                     // past the clip's end, or drained
  int64_t endPts = AV_NOPTS_VALUE;       // end of the last frame given to the filters, in their time base
  int64_t rescaleLast = AV_NOPTS_VALUE;  // audio: av_rescale_delta's carry into samples
};

// One of the source's sound tracks in the output: copied as it is, or converted through its own
// decoder and stage.
struct SoundTrack {
  AVStream* stream = nullptr;  // the source's
  bool copied = false;
  ff::CodecContext decoder;
  ff::EncodeStage stage;
  ff::StreamCopy copy;
  SourceStream source;  // its stream is null unless converted
  StreamTimeline timeline;
};

class Conversion {
 public:
  Conversion(const TInputOptions& input, const TOutputOptions& output, const TranscodeSettings& settings,
             PauseStop& control, const TranscodeCallbacks& callbacks)
      : input_(input),
        output_(output),
        settings_(settings),
        control_(control),
        callbacks_(callbacks),
        setup_(input, output) {
    sink_ = [this](TLogLevel level, const std::string& line) {
      if (level == TLogLevel::Error) ++ffmpegErrors_;
      Log(level, line);
    };
  }

  TranscodeResult Run();
  // A failure's text as a person is to be told it: what the opening or the plan refused, or a full disk.
  TMessage Coded(const std::string& error) const;

 private:
  TranscodeResult RunSteps();
  bool SetUp(std::string& error);
  bool OpenSource(CopiedStreams& copied, std::string& error);
  void ChooseSoundTracks(bool mainCopied);
  bool OpenSoundDecoders(std::string& error);
  bool SetUpSoundTracks(ff::StageContext& context, std::string& error);
  bool SetUpSubtitleTracks(std::string& error);
  bool WriteSubtitlesDue(int64_t untilUs, std::string& error);
  ff::CopyWindow Window() const {
    return {setup_.window.seek ? setup_.window.startUs : INT64_MIN, setup_.window.endUs,
            setup_.window.shiftUs};
  }
  // Every converted stream: the video, then the sound tracks; and every stream copied. Known once
  // the output's streams are set up.
  const std::vector<SourceStream*>& Converted() const { return converted_; }
  const std::vector<ff::StreamCopy*>& Copies() const { return copies_; }
  SourceStream* MainSound() const {
    return mainSound_ && mainSound_->source.stream ? &mainSound_->source : nullptr;
  }
  bool SetUpOutputStreams(const CopiedStreams& copied, std::string& error);
  void ChooseStreamStarts(const CopiedStreams& copied, ff::StageContext& context) const;
  void CopySourceMetadata(const CopiedStreams& copied);
  int64_t PictureHeldUntil(const SourceStream& s) const;
  bool WriteHeader(std::string& error);
  void WarnUnusedLines() const;
  void SeekToClipStart();
  bool Pump(std::string& error);
  bool HandlePacket(AVPacket* packet, std::string& error);
  bool CopyPacket(ff::StreamCopy& copy, AVPacket* packet, std::string& error);
  void NoteJump(AVPacket& packet, const AVStream& stream);
  bool Decode(SourceStream& s, const AVPacket* packet, std::string& error);
  bool FilterFrame(SourceStream& s, AVFrame* frame, std::string& error);
  bool Refilter(SourceStream& s, const AVFrame& frame, int64_t atUs, std::string& error);
  bool Drain(SourceStream& s, bool flushing, std::string& error);
  bool PassFrame(SourceStream& s, AVFrame& frame, int64_t moveUs, std::string& error);
  bool EndTimeline(SourceStream& s, std::string& error);
  int64_t FrameDurationUs(const SourceStream& s, const AVFrame& frame) const;
  bool KeepGoing();
  void StartTimelines();
  StreamTimeline& TimelineOf(const SourceStream& s) { return *s.timeline; }
  const StreamTimeline& TimelineOf(const SourceStream& s) const { return *s.timeline; }
  int64_t StatedEndUs(const SourceStream& s) const;
  int64_t StreamStartUs(const SourceStream& s) const;
  std::optional<int64_t> StartsApartUs() const;
  std::string Incomplete();
  bool FlushDecoders(std::string& error);
  std::string Damage();
  int64_t ExpectedEndUs() const;
  bool Finish(bool stopped, std::string& error);
  bool DrainCutShort();
  void Report(bool force);
  void Note(const std::string& line) const { Log(TLogLevel::Info, line); }
  // Warnings share FFmpeg's own warnings' level.
  void Warn(const std::string& line) const { Log(TLogLevel::Info, "Warning: " + line); }
  int64_t TotalMs() const;
  // FFmpeg's decoder and encoder threads log too: the lines reach the callback one at a time.
  void Log(TLogLevel level, const std::string& line) const {
    if (!callbacks_.log) return;
    std::lock_guard lock(logMutex_);
    callbacks_.log(level, line);
  }

  const TInputOptions& input_;
  const TOutputOptions& output_;
  const TranscodeSettings& settings_;
  PauseStop& control_;
  const TranscodeCallbacks& callbacks_;
  mutable std::mutex logMutex_;
  ff::LogSink sink_;
  // Declared before every FFmpeg object so that their release still logs to this conversion.
  std::optional<ff::ScopedLogSink> threadSink_;
  std::atomic<int> ffmpegErrors_{0};
  // What FFmpeg said while the fields check read ahead packets that the conversion takes over.
  int readAheadWarnings_ = 0;
  int readAheadErrors_ = 0;
  std::atomic<int> demuxerWarnings_{0};
  ff::Note note_ = [this](const std::string& line) { Note(line); };

  ff::TempOutputFile temp_;  // outlives the output container: removing the file comes after closing it
  ff::ConversionSetup setup_;
  ff::TimestampJumps jumps_;
  ff::EncodeStage videoStage_;
  ff::StreamCopy videoCopy_;  // a stream copied has no decoder, stage or SourceStream
  SourceStream video_;
  StreamTimeline videoTimeline_;
  std::vector<std::unique_ptr<SoundTrack>> sound_;  // in the source's order
  SoundTrack* mainSound_ = nullptr;                 // the track a one-track output would take
  std::vector<std::unique_ptr<ff::SubtitleTrack>> subtitles_;
  std::vector<ff::SubtitleTrack*> subtitleFiles_;  // those read from files, their cues written as due
  ff::StreamPairs streamPairs_;                    // each output stream and the source's it is made from
  std::vector<SourceStream*> converted_;
  std::vector<ff::StreamCopy*> copies_;
  ff::Frame frame_ = ff::MakeFrame();
  ff::Frame filtered_ = ff::MakeFrame();
  ff::Packet outPacket_ = ff::MakePacket();
  ff::PreviewPicture preview_;
  TFramePicture previewPicture_;

  TMessage coded_;  // a failure found here, as a code, when it has one
  int readError_ = 0;
  bool readToEnd_ = false;  // the demuxer gave every packet up to the end of the file
  int64_t outputBytes_ = 0;
  int decodeErrors_ = 0;
  int64_t lastSourceUs_ = INT64_MIN;    // end of the latest decoded frame, source time
  int64_t positionUs_ = 0;              // into the clip
  int64_t runawayEndUs_ = INT64_MAX;    // no frame starts later, source time
  int64_t sourceBytes_ = 0;             // the source file's size; 0 when unknown
  int64_t longestFrameUs_ = INT64_MAX;  // a frame's duration beyond this is damage
  Clock::time_point started_ = Clock::now();
  Clock::duration paused_{};  // not counted in the encoding frame rate
  Clock::time_point lastReport_ = Clock::now();
  Clock::time_point lastPreview_{};    // long ago: the first frame is due
  Clock::time_point drainStopSeen_{};  // when the encoders' drain first saw a stop
  bool previewDue_ = false;
  bool firstFrameMarked_ = false;
};

int64_t Conversion::TotalMs() const {
  if (output_.Duration > 0) return output_.Duration;
  const int64_t durationUs = setup_.source.DurationUs();
  if (durationUs <= 0) return 0;
  return std::max<int64_t>(0, durationUs / 1000 - std::max(0, input_.StartTime));
}

void Conversion::Report(bool force) {
  const auto now = Clock::now();
  // The preview shows the first frame at once, then a few a second: a short conversion shows one.
  if (callbacks_.wantPreview && now - lastPreview_ >= kReportInterval) {
    lastPreview_ = now;
    previewDue_ = setup_.plan.video && callbacks_.wantPreview();
  }
  if (!force && now - lastReport_ < kReportInterval) return;
  lastReport_ = now;
  if (!callbacks_.progress) return;
  const double seconds = std::chrono::duration<double>(now - started_ - paused_).count();
  const int fps = seconds > 0 ? static_cast<int>(videoStage_.framesEncoded / seconds + 0.5) : 0;
  if (setup_.out && setup_.out->pb) outputBytes_ = std::max<int64_t>(0, avio_tell(setup_.out->pb));
  callbacks_.progress(positionUs_ / 1000, TotalMs(), fps, outputBytes_);
}

bool Conversion::SetUp(std::string& error) {
  // An existing output that may not be replaced is refused before anything is read.
  if (!temp_.Prepare(output_.FileName, output_.Overwrite, error, &coded_)) return false;
  for (const std::string& leftover : temp_.removedLeftovers)
    Note("Removed \"" + leftover + "\", left by a conversion that did not end");

  CopiedStreams copied;
  if (!OpenSource(copied, error)) return false;
  if (!SetUpOutputStreams(copied, error)) return false;
  CopySourceMetadata(copied);
  if (!WriteHeader(error)) return false;
  WarnUnusedLines();

  // From here on the demuxer's complaints are about damage met while reading, as were those of the
  // reading ahead.
  demuxerWarnings_ = readAheadWarnings_;
  ffmpegErrors_ = readAheadErrors_;
  SeekToClipStart();
  return true;
}

// Opens the source, plans the output's streams and its clip, chooses the streams copied as they
// are and opens the decoders of the others.
bool Conversion::OpenSource(CopiedStreams& copied, std::string& error) {
  ff::InputRequest request;
  request.control = &control_;
  request.sink = &sink_;
  request.demuxerWarnings = &demuxerWarnings_;
  if (!ff::OpenAndPlan(setup_, request, note_, error)) return false;
  // A stream of unknown kind where the output's picture or sound was to come from is that one,
  // damaged: a video format without its picture is no conversion.
  const ff::WantedKinds wanted{
      ff::MuxerTakesVideo(setup_.plan.muxer) && !output_.DisableVideo &&
          !ff::HasFlag(setup_.inputLines, "vn"),
      ff::MuxerTakesAudio(setup_.plan.muxer) && !ff::HasFlag(setup_.inputLines, "an"), setup_.plan.video,
      setup_.plan.audio};
  if (!ff::UnknownStreamsLeaveNothingOut(*setup_.source.format, wanted, input_.FileName, error, coded_))
    return false;
  if (setup_.plan.audio && setup_.source.AudioStream() &&
      !ff::MendClaimedSampleRate(*setup_.source.AudioStream(), input_.FileName, note_, error, coded_))
    return false;
  const ff::CopyChoice copy = ff::ChooseStreamCopy(output_, setup_.plan, setup_.source,
                                                   setup_.window.seek ? setup_.window.startUs : 0,
                                                   setup_.burn.TouchesPicture(), note_);
  // Taken before the decoders open: the source forgets the streams it does not decode.
  copied.video = copy.video ? setup_.source.VideoStream() : nullptr;
  if (setup_.plan.audio) ChooseSoundTracks(copy.audio);
  // The sound tracks' decoders are the tracks' own.
  const int warningsBefore = demuxerWarnings_, errorsBefore = ffmpegErrors_;
  if (!ff::OpenConvertedDecoders(setup_, setup_.plan.video && !copy.video, false, settings_.decoderThreads,
                                 &sink_, error)) {
    coded_ = {TMessageCode::NoPicture, {input_.FileName}, error};
    return false;
  }
  if (!setup_.source.readAhead.empty() || setup_.source.readAheadEnd < 0) {
    readAheadWarnings_ = demuxerWarnings_ - warningsBefore;
    readAheadErrors_ = ffmpegErrors_ - errorsBefore;
  }
  if (!OpenSoundDecoders(error)) {
    coded_ = {TMessageCode::NoSound, {input_.FileName}, error};
    return false;
  }
  jumps_.Start(*setup_.source.format, output_.CopyTimestamp);
  return true;
}

// The sound tracks the output takes: every track where its container holds several, else the
// one the record names or the source's default (the audio stream the source picked), each copied
// where the record allows it.
void Conversion::ChooseSoundTracks(bool mainCopied) {
  const AVFormatContext& format = *setup_.source.format;
  std::vector<AVStream*> tracks;
  std::vector<std::string> languages;
  int defaultPlace = -1;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    AVStream* stream = format.streams[i];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    if (static_cast<int>(i) == setup_.source.audioIndex) defaultPlace = static_cast<int>(tracks.size());
    const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0);
    languages.emplace_back(language ? language->value : "");
    tracks.push_back(stream);
  }
  const bool several = ff::MuxerHoldsSeveralSoundTracks(setup_.plan.muxerName);
  ff::TrackChoiceResult choice = ff::ChooseTracks(languages, output_.AudioTracks, several, defaultPlace);
  if (!choice.matched)
    Warn("The source has no sound track \"" + output_.AudioTracks + "\": converting its default track");
  if (choice.chosen.empty()) choice.chosen = {defaultPlace};  // the output has sound: at least one track
  if (tracks.size() > 1) {
    std::string which;
    for (int place : choice.chosen)
      which += (which.empty() ? "#" : ", #") + std::to_string(tracks[place]->index);
    Note("The source has " + std::to_string(tracks.size()) + " audio streams: converting " +
         (choice.chosen.size() == tracks.size()
              ? "all of them"
              : std::string(choice.chosen.size() > 1 ? "streams " : "stream ") + which) +
         (several ? "" : " (\"" + setup_.plan.muxerName + "\" holds one sound track)"));
  }
  for (int place : choice.chosen) {
    auto track = std::make_unique<SoundTrack>();
    track->stream = tracks[place];
    if (track->stream->index == setup_.source.audioIndex) {
      track->copied = mainCopied;
    } else if (output_.CopyCompatible) {
      const std::string blocker = ff::CopyBlocker(output_, setup_.plan, *track->stream);
      track->copied = blocker.empty();
      Note("Audio stream #" + std::to_string(track->stream->index) +
           (blocker.empty() ? " is copied without converting" : " is converted: " + blocker));
    }
    sound_.push_back(std::move(track));
  }
  mainSound_ = sound_.front().get();
  for (const auto& track : sound_)
    if (track->stream->index == setup_.source.audioIndex) mainSound_ = track.get();
}

bool Conversion::OpenSoundDecoders(std::string& error) {
  for (const auto& track : sound_)
    if (!track->copied && !ff::OpenStreamDecoder(track->stream, setup_.inputLines, 'a', 0, &sink_,
                                                 setup_.source.logOwners, track->decoder, error))
      return false;
  return true;
}

// The output container under its temporary name, with a stream copied or a stage converting for
// each planned stream.
bool Conversion::SetUpOutputStreams(const CopiedStreams& copied, std::string& error) {
  if (!ff::MakeOutputContext(setup_, temp_.Path().c_str(), &sink_, error)) return false;
  ff::StageContext stageContext = ff::StageContextOf(setup_, settings_.encoderThreads, note_, &sink_);
  ChooseStreamStarts(copied, stageContext);
  if (copied.video &&
      (!videoCopy_.SetUp(copied.video, setup_.out.get(), output_.VideoTag, error) ||
       !ff::AddCopiedHdrSideData(*setup_.source.format, *copied.video, videoCopy_.Output(), error)))
    return false;
  if (copied.video) streamPairs_.emplace_back(copied.video, videoCopy_.Output());
  if (setup_.plan.video && !copied.video) {
    if (!ff::SetUpVideoStage(stageContext, videoStage_, error)) return false;
    video_ = {setup_.source.videoDecoder.get(), setup_.source.VideoStream(), &videoStage_, &videoTimeline_};
    streamPairs_.emplace_back(video_.stream, videoStage_.stream);
  }
  if (!SetUpSoundTracks(stageContext, error) || !SetUpSubtitleTracks(error)) return false;
  if (video_.stream) converted_.push_back(&video_);
  if (videoCopy_.Source()) copies_.push_back(&videoCopy_);
  for (const auto& track : sound_) {
    if (track->source.stream) converted_.push_back(&track->source);
    if (track->copy.Source()) copies_.push_back(&track->copy);
  }
  return true;
}

bool Conversion::SetUpSoundTracks(ff::StageContext& context, std::string& error) {
  for (const auto& track : sound_) {
    AVStream* out = nullptr;
    if (track->copied) {
      if (!track->copy.SetUp(track->stream, setup_.out.get(), {}, error)) return false;
      out = track->copy.Output();
    } else {
      if (!ff::SetUpAudioStage(context, *track->decoder, track->stage, error)) return false;
      track->source = {track->decoder.get(), track->stream, &track->stage, &track->timeline};
      out = track->stage.stream;
      // Which track players start with, and one meant to be played whatever is chosen.
      out->disposition = track->stream->disposition &
                         (AV_DISPOSITION_DEFAULT | AV_DISPOSITION_FORCED | AV_DISPOSITION_COMMENT |
                          AV_DISPOSITION_VISUAL_IMPAIRED | AV_DISPOSITION_HEARING_IMPAIRED |
                          AV_DISPOSITION_DUB | AV_DISPOSITION_ORIGINAL);
    }
    streamPairs_.emplace_back(track->stream, out);
  }
  return true;
}

// The source's subtitle tracks and the subtitle files beside it, in that order, as the record
// chooses them; each goes in where the container holds it (as text it takes, or as it is) and is
// left out with a line in the log where it does not. The fonts of the source's ASS tracks come
// along into Matroska.
bool Conversion::SetUpSubtitleTracks(std::string& error) {
  if (!setup_.plan.video) return true;  // sound alone: no picture to show them on
  const AVFormatContext& format = *setup_.source.format;
  std::vector<std::unique_ptr<ff::SubtitleTrack>> offered;
  std::vector<int> numbers;  // each offered track's place among the source's tracks and then the files
  for (unsigned i = 0; i < format.nb_streams; ++i)
    if (format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) {
      numbers.push_back(static_cast<int>(offered.size()));
      offered.push_back(std::make_unique<ff::SubtitleTrack>());
      offered.back()->UseStream(format.streams[i]);
    }
  const int inSource = static_cast<int>(offered.size());
  for (size_t k = 0; k < setup_.subtitleFiles.size(); ++k) {
    auto track = std::make_unique<ff::SubtitleTrack>();
    std::string why;
    if (!track->ReadFile(setup_.subtitleFiles[k], setup_.source.StartUs(), &sink_, why)) {
      Warn(why + ": left out");
      continue;
    }
    numbers.push_back(inSource + static_cast<int>(k));
    offered.push_back(std::move(track));
  }
  // The track burned into the picture is not offered again beside it, where players would draw it twice.
  const int burned = videoStage_.burn ? setup_.burn.choice.ordinal : -1;
  std::vector<std::string> languages;
  for (const auto& track : offered) {
    const AVDictionaryEntry* language = av_dict_get(track->Source()->metadata, "language", nullptr, 0);
    languages.emplace_back(language ? language->value : "");
  }
  const ff::TrackChoiceResult choice = ff::ChooseTracks(languages, output_.SubtitleTracks, true, -1);
  if (!choice.matched) Warn("The source has no subtitle track \"" + output_.SubtitleTracks + "\"");
  bool kept = false;
  for (int place : choice.chosen) {
    std::unique_ptr<ff::SubtitleTrack>& track = offered[place];
    const ff::SubtitleTarget target =
        ff::SubtitleTargetFor(*setup_.plan.muxer, track->Source()->codecpar->codec_id);
    const std::string name = ff::DescribeSubtitleTrack(*track->Source(), track->FileName());
    if (numbers[place] == burned) {
      Note("Left out " + name + ": it is burned into the picture");
      continue;
    }
    if (!target.Kept()) {
      Note("Left out " + name + ": \"" + setup_.plan.muxerName + "\" cannot hold it");
      continue;
    }
    if (!track->SetUp(target, setup_.out.get(), &sink_, error)) return false;
    kept = true;
    if (!track->FileName().empty()) subtitleFiles_.push_back(track.get());
    subtitles_.push_back(std::move(track));
  }
  return !kept || setup_.plan.muxerName != "matroska" || ff::CopyAttachments(format, *setup_.out, error);
}

bool Conversion::WriteSubtitlesDue(int64_t untilUs, std::string& error) {
  for (ff::SubtitleTrack* track : subtitleFiles_)
    if (!track->WriteDue(untilUs, Window(), setup_.out.get(), error)) return false;
  return true;
}

// A container that keeps no start of its own plays every stream from its first instant: both
// converted streams then begin together, the picture's first frame repeated back or the sound led
// in with silence (or cut), so that each still begins where it began in the source.
void Conversion::ChooseStreamStarts(const CopiedStreams& copied, ff::StageContext& context) const {
  if (ff::MuxerKeepsStreamStarts(setup_.plan.muxerName)) return;
  context.cutEncoderDelay = !ff::MuxerKeepsEncoderDelay(setup_.plan.muxerName);
  const bool soundCopied =
      std::any_of(sound_.begin(), sound_.end(), [](const auto& track) { return track->copied; });
  if (!setup_.plan.video || !setup_.plan.audio || copied.video || soundCopied) return;
  const AVStream* video = setup_.source.VideoStream();
  const AVStream* audio = mainSound_->stream;
  const int64_t startUs = ff::CommonStartUs(video, audio, setup_.window.startUs);
  context.commonStartSec = (startUs - setup_.window.shiftUs) / 1e6;
  if (!video || !audio || video->start_time == AV_NOPTS_VALUE || audio->start_time == AV_NOPTS_VALUE) return;
  const int64_t soundLaterUs = av_rescale_q(audio->start_time, audio->time_base, kMicroseconds) -
                               av_rescale_q(video->start_time, video->time_base, kMicroseconds);
  if (std::llabs(soundLaterUs) >= 20000 && !StartsApartUs())  // else damage, told when reading starts
    Note("The source's sound starts " + ClockText(std::llabs(soundLaterUs)) +
         (soundLaterUs > 0 ? " after" : " before") + " its picture; \"" + setup_.plan.muxerName +
         "\" keeps no start of its own, so both are made to start together");
}

void Conversion::CopySourceMetadata(const CopiedStreams&) {
  ff::CopyMetadata(*setup_.source.format, streamPairs_,
                   {setup_.window.startUs, setup_.window.endUs, setup_.window.shiftUs}, setup_.plan.muxerName,
                   *setup_.out);
}

// A container that plays by frames (Flash) stops the sound with the last picture: when the sound
// outlasts the pictures (a slideshow's music), the last picture is held until the sound ends. In
// the video stream's time base; AV_NOPTS_VALUE when nothing is held.
// (A frame's sound is muxed with it, so the held picture runs one frame past the sound's end.)
int64_t Conversion::PictureHeldUntil(const SourceStream& s) const {
  const SourceStream* audio = MainSound();
  if (&s != &video_ || !ff::MuxerPlaysByFrames(setup_.plan.muxerName) || !audio ||
      audio->endPts == AV_NOPTS_VALUE)
    return AV_NOPTS_VALUE;
  // Sound is written with the pictures: the last picture comes after the last sound.
  const AVRational frameRate = videoStage_.encoder ? videoStage_.encoder->framerate : AVRational{0, 1};
  const int64_t oneFrame =
      frameRate.num > 0 ? av_rescale_q(1, av_inv_q(frameRate), video_.stream->time_base) : 0;
  return av_rescale_q(audio->endPts, audio->stage->inputTimeBase, video_.stream->time_base) + oneFrame;
}

// Opens the temporary file and writes the container's header, with the disc target's and the
// option lines' muxer settings.
bool Conversion::WriteHeader(std::string& error) {
  ff::Dictionary muxOptions, offered;
  if (setup_.plan.disc) {
    setup_.out->packet_size = setup_.plan.disc->packetSize;
    av_dict_set_int(&muxOptions, "muxrate", setup_.plan.disc->muxRate, 0);
  }
  ff::CollectOptions(setup_.outputLines, avformat_get_class(), setup_.plan.muxer->priv_class, 0, {"vn", "an"},
                     &muxOptions);
  av_dict_copy(&offered, muxOptions.get(), 0);
  ff::AddMetadataMuxerOptions(setup_.plan.muxerName, *setup_.out, &muxOptions);
  if (!(setup_.plan.muxer->flags & AVFMT_NOFILE)) {
    const int err = avio_open(&setup_.out->pb, ff::FileUrl(temp_.Path()).c_str(), AVIO_FLAG_WRITE);
    if (err < 0) {
      error = "Cannot create \"" + temp_.Path() + "\": " + ff::ErrorText(err);
      coded_ = {TMessageCode::OutputFolderUnwritable, {output_.FileName}, ff::ErrorText(err)};
      return false;
    }
  }
  const int err = avformat_write_header(setup_.out.get(), &muxOptions);
  if (err < 0) {
    error = "Cannot write the header of \"" + output_.FileName + "\": " + ff::ErrorText(err);
    return false;
  }
  ff::MarkConsumed(setup_.outputLines, offered.get(), muxOptions.get());
  return true;
}

void Conversion::WarnUnusedLines() const {
  for (const auto* lines : {&setup_.inputLines, &setup_.outputLines})
    for (const auto& line : *lines)
      if (!line.used)
        Warn("Option line \"" + line.Text() + "\" applies to nothing in this conversion: ignored");
}

void Conversion::SeekToClipStart() {
  if (!setup_.window.seek) return;
  const int err = ff::SeekBeforeKeyFrame(setup_.source, setup_.window.startUs);
  if (err < 0)
    Note("Cannot seek to the clip's start (" + ff::ErrorText(err) + "): reading from the beginning");
}

bool Conversion::FilterFrame(SourceStream& s, AVFrame* frame, std::string& error) {
  ff::EncodeStage& stage = *s.stage;
  if (frame) {
    if (!ff::SendToFilters(stage, frame, error)) return false;
  } else {
    // Closing at the end of the last frame, not at its start, lets a frame-rate change give that
    // frame its full time (a single picture still becomes one frame).
    const int64_t closeAt = s.endPts != AV_NOPTS_VALUE ? std::max(s.endPts, PictureHeldUntil(s)) : s.endPts;
    int err = closeAt != AV_NOPTS_VALUE
                  ? av_buffersrc_close(stage.filters.source, closeAt, AV_BUFFERSRC_FLAG_PUSH)
                  : av_buffersrc_add_frame(stage.filters.source, nullptr);
    if (err < 0 && err != AVERROR_EOF) {
      error = "Filtering failed: " + ff::ErrorText(err);
      return false;
    }
  }
  for (;;) {
    if (!KeepGoing()) return true;  // a gap filled with copies can take long
    int err = av_buffersink_get_frame(stage.filters.sink, filtered_.get());
    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
    if (err < 0) {
      error = "Filtering failed: " + ff::ErrorText(err);
      return false;
    }
    AVFrame* f = filtered_.get();
    const AVRational filterBase = av_buffersink_get_time_base(stage.filters.sink);
    if (f->pts != AV_NOPTS_VALUE) {
      const int64_t clipUs =
          av_rescale_q(f->pts, filterBase, kMicroseconds) - (setup_.window.startUs - setup_.window.shiftUs);
      positionUs_ = std::max(positionUs_, clipUs);
      f->pts = av_rescale_q(f->pts, filterBase, stage.encoder->time_base);
    }
    if (&stage == &videoStage_) {
      f->pict_type = AV_PICTURE_TYPE_NONE;  // the source's frame types are no orders for the encoder
      if (previewDue_ && callbacks_.previewFrame) {
        previewDue_ = false;
        const int64_t ptsUs =
            f->pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(f->pts, stage.encoder->time_base, kMicroseconds);
        if (preview_.Make(*f, ptsUs, previewPicture_)) callbacks_.previewFrame(previewPicture_);
      }
    }
    const bool ok = ff::EncodeAndWrite(stage, f, setup_.out.get(), outPacket_.get(), error);
    av_frame_unref(f);
    if (!firstFrameMarked_) {
      firstFrameMarked_ = true;
      ff::phases::Mark("first frame");
    }
    if (!ok) return false;
  }
}

// The source's frames change their parameters (joined programmes, a broadcast that turns stereo to
// mono): what the old filters hold goes to the encoder, and new filters take the new frames to the
// output's unchanged parameters.
bool Conversion::Refilter(SourceStream& s, const AVFrame& frame, int64_t atUs, std::string& error) {
  const bool started = s.endPts != AV_NOPTS_VALUE;
  if (started && !FilterFrame(s, nullptr, error)) return false;
  const ff::FilterInput before = s.stage->input;
  if (!ff::RebuildFilters(*s.stage, frame, error)) return false;
  if (started)
    Note(std::string("The source's ") + (s.stage->kind == AVMEDIA_TYPE_VIDEO ? "picture" : "sound") +
         " changes from " + ff::DescribeFilterInput(s.stage->kind, before) + " to " +
         ff::DescribeFilterInput(s.stage->kind, s.stage->input) + " at " +
         ClockText(atUs - setup_.source.StartUs()) + ": the output keeps its own");
  s.endPts = AV_NOPTS_VALUE;
  s.rescaleLast = AV_NOPTS_VALUE;
  return true;
}

// Waits while paused; false once a stop is asked for. Checked wherever the conversion may spend
// long: between packets, and between the frames that the filters make of one.
bool Conversion::KeepGoing() {
  // Parked means the work has stopped: the encoder finishes the few frames it was given first.
  if (videoStage_.thread && control_.IsPaused()) videoStage_.thread->WaitIdle();
  const auto pauseStart = Clock::now();
  const bool going = control_.WaitWhilePaused();
  paused_ += Clock::now() - pauseStart;
  return going;
}

int64_t Conversion::FrameDurationUs(const SourceStream& s, const AVFrame& f) const {
  if (s.decoder->codec_type == AVMEDIA_TYPE_AUDIO && f.sample_rate > 0)
    return int64_t{f.nb_samples} * 1000000 / f.sample_rate;
  // A frame shown for longer than the source holds has a damaged duration: closing the filters at
  // its end would repeat it for that long. The stream's rate says how long it lasts.
  if (f.pkt_duration > 0) {
    const int64_t us = av_rescale_q(f.pkt_duration, s.stream->time_base, kMicroseconds);
    if (us <= longestFrameUs_) return us;
  }
  if (s.stream->avg_frame_rate.num > 0 && s.stream->avg_frame_rate.den > 0)
    return av_rescale_q(1, av_inv_q(s.stream->avg_frame_rate), kMicroseconds);
  return 0;
}

bool Conversion::Drain(SourceStream& s, bool flushing, std::string& error) {
  for (;;) {
    if (!KeepGoing()) return true;
    int err = avcodec_receive_frame(s.decoder, frame_.get());
    if (err == AVERROR(EAGAIN)) return true;
    if (err == AVERROR_EOF) return !flushing || (EndTimeline(s, error) && FilterFrame(s, nullptr, error));
    if (err < 0) {
      ++decodeErrors_;
      return true;
    }
    AVFrame* f = frame_.get();
    int64_t ts = f->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = f->pts;
    if (ts == AV_NOPTS_VALUE) {
      av_frame_unref(f);
      continue;
    }
    StreamTimeline& line = TimelineOf(s);
    const int64_t bytesRead = setup_.source.format->pb ? avio_tell(setup_.source.format->pb) : 0;
    const ff::FrameJumps::Step step = line.jumps.Judge(av_rescale_q(ts, s.stream->time_base, kMicroseconds),
                                                       FrameDurationUs(s, *f), bytesRead);
    bool ok = true;
    switch (step.action) {
      case ff::FrameJumps::Action::DropHeldAndHold:
        if (line.jumps.KeepsJumping()) return EndTimeline(s, error);
        av_frame_unref(line.held.get());
        [[fallthrough]];
      case ff::FrameJumps::Action::Hold:
        av_frame_move_ref(line.held.get(), f);
        continue;
      case ff::FrameJumps::Action::PassHeldFirst:
        Note(std::string("The source's ") + (s.stage->kind == AVMEDIA_TYPE_VIDEO ? "picture" : "sound") +
             " jumps by " + ClockText(std::abs(line.jumps.LastJumpUs())) +
             (line.jumps.LastJumpUs() < 0 ? " back" : "") + " at " +
             ClockText(line.jumps.DueUs() - setup_.source.StartUs()) + " (damaged time stamps): mended");
        ok = PassFrame(s, *line.held, step.heldMoveUs, error);
        av_frame_unref(line.held.get());
        if (ok) ok = PassFrame(s, *f, step.moveUs, error);
        break;
      case ff::FrameJumps::Action::Pass:
        ok = PassFrame(s, *f, step.moveUs, error);
        break;
    }
    av_frame_unref(f);
    if (!ok) return false;
  }
}

// A stream whose last frames jumped farther than the source can hold ends where it was due: the
// task fails there rather than filling the gap.
bool Conversion::EndTimeline(SourceStream& s, std::string& error) {
  StreamTimeline& line = TimelineOf(s);
  if (!line.jumps.EndsOnHeld() && !line.jumps.KeepsJumping()) return true;
  av_frame_unref(line.held.get());
  error = std::string("The source's ") + (s.stage->kind == AVMEDIA_TYPE_VIDEO ? "picture" : "sound") +
          " is damaged at " + ClockText(line.jumps.DueUs() - setup_.source.StartUs()) +
          ": its time stamps jump by " + ClockText(std::abs(line.jumps.LastJumpUs())) +
          (line.jumps.LastJumpUs() < 0 ? " back" : "") + " and do not go on";
  coded_ = {TMessageCode::TimesDamaged,
            {input_.FileName, ClockText(line.jumps.DueUs() - setup_.source.StartUs())},
            error};
  return false;
}

// A decoded frame, its time stamps moved by the jumps mended, into the clip and the filters.
bool Conversion::PassFrame(SourceStream& s, AVFrame& frame, int64_t moveUs, std::string& error) {
  AVFrame* f = &frame;
  int64_t ts = f->best_effort_timestamp;
  if (ts == AV_NOPTS_VALUE) ts = f->pts;
  ts += av_rescale_q(moveUs, kMicroseconds, s.stream->time_base);
  const int64_t startUs = av_rescale_q(ts, s.stream->time_base, kMicroseconds);
  const int64_t durationUs = FrameDurationUs(s, *f);
  if (startUs > runawayEndUs_) {
    error = "The source's time stamps run past what it can hold at " +
            ClockText(startUs - setup_.source.StartUs()) + " (it holds about " +
            ClockText((runawayEndUs_ - setup_.source.StartUs()) / 2) + "): damaged";
    coded_ = {
        TMessageCode::TimesDamaged, {input_.FileName, ClockText(startUs - setup_.source.StartUs())}, error};
    return false;
  }
  lastSourceUs_ = std::max(lastSourceUs_, startUs + durationUs);
  TimelineOf(s).endUs = std::max(TimelineOf(s).endUs, startUs + durationUs);
  const bool beforeClip = s.decoder->codec_type == AVMEDIA_TYPE_AUDIO
                              ? startUs + durationUs <= setup_.window.startUs
                              : startUs < setup_.window.startUs;
  if (startUs >= setup_.window.endUs) s.done = true;
  if (s.done || (setup_.window.seek && beforeClip)) return true;
  const bool audio = s.decoder->codec_type == AVMEDIA_TYPE_AUDIO;
  if (audio) ff::GiveDefaultLayout(*f);
  if (!ff::FiltersTake(*s.stage, *f) && !Refilter(s, *f, startUs, error)) return false;
  const int64_t pts = ts - av_rescale_q(setup_.window.shiftUs, kMicroseconds, s.stream->time_base);
  int64_t endPts = 0;
  if (audio) {
    // Counted in samples, the remainder carried from frame to frame as the ffmpeg tool does.
    const AVRational samples = s.stage->inputTimeBase;
    f->pts = av_rescale_delta(s.stream->time_base, pts, samples, f->nb_samples, &s.rescaleLast, samples);
    endPts = f->pts + f->nb_samples;
  } else {
    f->pts = pts;
    endPts = pts + av_rescale_q(durationUs, kMicroseconds, s.stream->time_base);
  }
  s.endPts = s.endPts == AV_NOPTS_VALUE ? endPts : std::max(s.endPts, endPts);
  TimelineOf(s).convertedUs += durationUs;
  return FilterFrame(s, f, error);
}

bool Conversion::Decode(SourceStream& s, const AVPacket* packet, std::string& error) {
  const int err = avcodec_send_packet(s.decoder, packet);
  if (err < 0 && err != AVERROR_EOF) {
    if (err == AVERROR(EAGAIN)) {
      error = "Decoder stalled";
      return false;
    }
    ++decodeErrors_;
    return true;
  }
  return Drain(s, packet == nullptr, error);
}

void Conversion::NoteJump(AVPacket& packet, const AVStream& stream) {
  if (jumps_.Mend(packet, stream))
    Note("The source's time stamps jump at " +
         ClockText(av_rescale_q(packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts, stream.time_base,
                                kMicroseconds) -
                   setup_.source.StartUs()) +
         (jumps_.Discontinuous() ? " (joined recordings): converted as one"
                                 : " (damaged time stamps): mended"));
}

bool Conversion::CopyPacket(ff::StreamCopy& copy, AVPacket* packet, std::string& error) {
  if (!copy.Write(packet, Window(), setup_.out.get(), error)) return false;
  lastSourceUs_ = std::max(lastSourceUs_, copy.LastSourceUs());
  positionUs_ = std::max(positionUs_, copy.WrittenUs() - (setup_.window.startUs - setup_.window.shiftUs));
  return true;
}

bool Conversion::HandlePacket(AVPacket* packet, std::string& error) {
  for (ff::StreamCopy* copy : Copies()) {
    if (packet->stream_index != copy->Source()->index) continue;
    NoteJump(*packet, *copy->Source());
    return CopyPacket(*copy, packet, error) && WriteSubtitlesDue(lastSourceUs_, error);
  }
  for (SourceStream* s : Converted()) {
    if (packet->stream_index != s->stream->index || s->done) continue;
    NoteJump(*packet, *s->stream);
    return Decode(*s, packet, error) && WriteSubtitlesDue(lastSourceUs_, error);
  }
  for (const auto& track : subtitles_)
    if (track->FileName().empty() && packet->stream_index == track->Source()->index)
      return track->Take(packet, Window(), setup_.out.get(), error);
  return true;
}

bool Conversion::Pump(std::string& error) {
  ff::Packet packet = ff::MakePacket();
  for (;;) {
    if (!KeepGoing()) return true;  // stopped
    const bool videoLeft = (video_.stream && !video_.done) || (videoCopy_.Source() && !videoCopy_.Done());
    const bool audioLeft = std::any_of(sound_.begin(), sound_.end(), [](const auto& track) {
      return (track->source.stream && !track->source.done) || (track->copy.Source() && !track->copy.Done());
    });
    if (!videoLeft && !audioLeft) return true;
    const int err = ff::ReadSourcePacket(setup_.source, packet.get());
    if (err == AVERROR_EOF) {
      readToEnd_ = true;
      return true;
    }
    if (err < 0) {
      if (control_.StopRequested()) return true;
      if (err == AVERROR(EAGAIN)) continue;
      readError_ = err;
      return true;
    }
    const bool ok = HandlePacket(packet.get(), error);
    av_packet_unref(packet.get());
    if (!ok) return false;
    Report(false);
  }
}

bool Conversion::FlushDecoders(std::string& error) {
  // The sound's end first when the picture is to be held until it.
  const bool soundFirst = ff::MuxerPlaysByFrames(setup_.plan.muxerName);
  std::vector<SourceStream*> order = Converted();
  if (soundFirst && video_.stream) std::rotate(order.begin(), order.begin() + 1, order.end());
  for (SourceStream* s : order) {
    s->done = false;  // let the decoder's last frames through the clip check once more
    if (!Decode(*s, nullptr, error)) return false;
  }
  return true;
}

// Where a converted stream says it ends, in source time as read (jumps mended); INT64_MIN when
// it does not say.
int64_t Conversion::StatedEndUs(const SourceStream& s) const {
  const AVStream& st = *s.stream;
  int64_t streamEnd = INT64_MIN;
  if (st.duration > 0 && st.duration != AV_NOPTS_VALUE) {
    const int64_t startUs = st.start_time != AV_NOPTS_VALUE
                                ? av_rescale_q(st.start_time, st.time_base, kMicroseconds)
                                : setup_.source.StartUs();
    streamEnd = startUs + av_rescale_q(st.duration, st.time_base, kMicroseconds);
  } else if (const AVDictionaryEntry* tag = av_dict_get(st.metadata, "DURATION", nullptr, 0)) {
    // Matroska keeps each track's length in a tag, "01:02:03.450000000".
    int hours = 0, minutes = 0;
    double seconds = 0;
    if (std::sscanf(tag->value, "%d:%d:%lf", &hours, &minutes, &seconds) == 3)
      streamEnd = setup_.source.StartUs() + (int64_t{hours} * 3600 + minutes * 60) * 1000000 +
                  static_cast<int64_t>(seconds * 1e6);
  }
  // The time stamps read have moved by the jumps mended; the lengths stated have not.
  return streamEnd == INT64_MIN ? streamEnd : streamEnd + jumps_.OffsetUs();
}

// Where the converted streams say they end, in source time; INT64_MAX when unknown. The
// container's length also counts the streams that are not converted (a subtitle track that
// outlasts the picture), so each converted stream's own length comes first.
int64_t Conversion::ExpectedEndUs() const {
  // Lengths found from the last time stamps in the file (MPEG-TS, MPEG-PS) are where a damaged
  // time stamp may have thrown them (an AVCHD clip claiming 23 hours): once the whole file was
  // read, it ends where its content did.
  if (readToEnd_ && readError_ == 0 &&
      setup_.source.format->duration_estimation_method == AVFMT_DURATION_FROM_PTS &&
      lastSourceUs_ != INT64_MIN)
    return std::min(setup_.window.endUs, lastSourceUs_);
  int64_t end = INT64_MIN;
  for (const SourceStream* s : Converted()) end = std::max(end, StatedEndUs(*s));
  if (end == INT64_MIN) {
    if (setup_.source.DurationUs() <= 0) return INT64_MAX;
    end = setup_.source.StartUs() + setup_.source.DurationUs() + jumps_.OffsetUs();
  }
  return std::min(setup_.window.endUs, end);
}

// Reading that ended early with errors is a damaged source, not a finished conversion: judged
// after the decoders gave their last frames, for the source as a whole and for each converted
// stream by its own length (a picture that dies a third of the way in, under sound that goes on).
// Empty when the source is whole.
std::string Conversion::Damage() {
  const bool errors = readError_ < 0 || decodeErrors_ > 0 || ffmpegErrors_ > 0 || demuxerWarnings_ > 0;
  if (!errors) return {};
  const int64_t expectedEndUs = ExpectedEndUs();
  const bool endKnown = expectedEndUs != INT64_MAX;
  // Only a known end takes part in arithmetic: INT64_MAX less a negative start overflows.
  const auto toleranceUs = [this](int64_t endUs) {
    return std::max<int64_t>(250000, (endUs - setup_.window.startUs) / 20);
  };
  const bool early = endKnown && lastSourceUs_ < expectedEndUs - toleranceUs(expectedEndUs);
  if (early || (readError_ < 0 && !endKnown)) {
    const int64_t reachedUs = lastSourceUs_ == INT64_MIN ? 0 : lastSourceUs_ - setup_.source.StartUs();
    coded_ = {TMessageCode::SourceDamaged,
              {input_.FileName, "", ClockText(reachedUs),
               endKnown ? ClockText(expectedEndUs - setup_.source.StartUs()) : std::string()},
              readError_ < 0 ? ff::ErrorText(readError_) : std::string()};
    return "The source ended with errors at " + ClockText(reachedUs) +
           (endKnown ? " of " + ClockText(expectedEndUs - setup_.source.StartUs()) : "") +
           (readError_ < 0 ? ": " + ff::ErrorText(readError_) : "");
  }
  // Lengths found from the last time stamps in the file (MPEG-TS, MPEG-PS) are where the damage
  // left each stream, not what it held: those streams are judged by the whole source's end.
  const bool lengthsFromDamage = setup_.source.format->duration_estimation_method == AVFMT_DURATION_FROM_PTS;
  for (const SourceStream* s : Converted()) {
    int64_t endUs = lengthsFromDamage ? INT64_MIN : StatedEndUs(*s);
    if (endUs == INT64_MIN) endUs = expectedEndUs;
    endUs = std::min(endUs, setup_.window.endUs);
    if (endUs == INT64_MAX) continue;
    const int64_t reachedUs = TimelineOf(*s).endUs;
    if (reachedUs >= endUs - toleranceUs(endUs)) continue;
    coded_ = {TMessageCode::SourceDamaged,
              {input_.FileName, s == &video_ ? "picture" : "sound",
               ClockText(reachedUs == INT64_MIN ? 0 : reachedUs - setup_.source.StartUs()),
               ClockText(endUs - setup_.source.StartUs())},
              {}};
    return std::string("The source's ") + (s == &video_ ? "picture" : "sound") + " ended with errors at " +
           ClockText(reachedUs == INT64_MIN ? 0 : reachedUs - setup_.source.StartUs()) + " of " +
           ClockText(endUs - setup_.source.StartUs());
  }
  return {};
}

bool Conversion::Finish(bool stopped, std::string& error) {
  for (SourceStream* s : Converted()) {
    if (!ff::EndEncodeThread(*s->stage, stopped, setup_.out.get(), error)) return false;
    // A stopped encoder that has given a packet keeps the rest: libvpx encodes its whole
    // look-ahead in the first call of its drain.
    if (stopped && s->stage->lastMuxDts != AV_NOPTS_VALUE) continue;
    if (!ff::EncodeAndWrite(*s->stage, nullptr, setup_.out.get(), outPacket_.get(), error)) return false;
  }
  if (!stopped && !WriteSubtitlesDue(INT64_MAX, error)) return false;
  const int err = av_write_trailer(setup_.out.get());
  if (err < 0) {
    error = "Cannot finish \"" + output_.FileName + "\": " + ff::ErrorText(err);
    return false;
  }
  if (setup_.out->pb && !(setup_.plan.muxer->flags & AVFMT_NOFILE)) {
    avio_flush(setup_.out->pb);
    if (setup_.out->pb->error < 0) {
      error = "Writing \"" + output_.FileName + "\" failed: " + ff::ErrorText(setup_.out->pb->error);
      return false;
    }
  }
  return true;
}

// After a stop, the encoders give what they hold for a moment, not more: VP9's and x265's
// look-ahead would keep the stop waiting for seconds, to encode frames the part kept can do without.
bool Conversion::DrainCutShort() {
  if (!control_.StopRequested()) return false;
  const auto now = Clock::now();
  if (drainStopSeen_ == Clock::time_point{}) drainStopSeen_ = now;
  return now - drainStopSeen_ > kStopDrainBudget;
}

// Where each converted stream's frames are first due, and how far the conversion may run.
void Conversion::StartTimelines() {
  videoStage_.stopDraining = [this] { return DrainCutShort(); };
  for (const auto& track : sound_) track->stage.stopDraining = [this] { return DrainCutShort(); };
  // A conversion alone leaves part of the second core idle while it decodes: the encoder gets a
  // thread of its own. Conversions that share the cores each keep one busy already.
  if (settings_.encoderThreads == 0) ff::StartEncodeThread(videoStage_);
  AVIOContext* pb = setup_.source.format->pb;
  sourceBytes_ = pb ? std::max<int64_t>(0, avio_size(pb)) : 0;
  runawayEndUs_ = ff::RunawayEndUs(*setup_.source.format, sourceBytes_);
  longestFrameUs_ = std::max<int64_t>(10000000, ff::SourceHoldsUs(*setup_.source.format, sourceBytes_));
  const std::optional<int64_t> apartUs = StartsApartUs();
  if (apartUs)
    Note("The source's picture and sound claim starts " + ClockText(*apartUs) +
         " apart, more than the file holds (damaged time stamps): both are read from the earlier");
  for (SourceStream* s : Converted()) {
    const int64_t streamStartUs = apartUs ? setup_.source.StartUs() : StreamStartUs(*s);
    // After a seek the first frame comes from the key frame before the clip, however far back.
    const int64_t originUs = setup_.window.seek ? AV_NOPTS_VALUE : streamStartUs;
    // A stated duration that counts the gap between damaged starts says nothing of the content.
    TimelineOf(*s).jumps.Start({originUs, sourceBytes_, apartUs ? 0 : setup_.source.DurationUs()});
  }
}

int64_t Conversion::StreamStartUs(const SourceStream& s) const {
  return s.stream->start_time != AV_NOPTS_VALUE
             ? av_rescale_q(s.stream->start_time, s.stream->time_base, kMicroseconds)
             : setup_.source.StartUs();
}

// How far apart the converted streams' stated starts lie, when that is farther than the source's
// content can account for (a first time stamp thrown three quarters of an hour away): more than a
// minute, and more than twice what the streams' own lengths and the file's bytes hold.
std::optional<int64_t> Conversion::StartsApartUs() const {
  const SourceStream* sound = MainSound();
  if (!video_.stream || !sound || video_.stream->start_time == AV_NOPTS_VALUE ||
      sound->stream->start_time == AV_NOPTS_VALUE)
    return std::nullopt;
  const int64_t apartUs = std::llabs(StreamStartUs(video_) - StreamStartUs(*sound));
  AVIOContext* pb = setup_.source.format->pb;
  int64_t holdsUs = ff::SourceHoldsAtRateUs(*setup_.source.format, pb ? avio_size(pb) : 0);
  for (const SourceStream* s : {&video_, sound})
    if (s->stream->duration > 0 && s->stream->duration != AV_NOPTS_VALUE)
      holdsUs = std::max(holdsUs, av_rescale_q(s->stream->duration, s->stream->time_base, kMicroseconds));
  if (apartUs <= std::max<int64_t>(60000000, 2 * holdsUs)) return std::nullopt;
  return apartUs;
}

// The finished temporary file read back: empty when it holds what the conversion put into it.
std::string Conversion::Incomplete() {
  ff::OutputExpectation expected;
  expected.video = setup_.plan.video;
  expected.audio = setup_.plan.audio;
  expected.videoUs = videoTimeline_.convertedUs;  // a copied stream is judged by its presence
  expected.audioUs = mainSound_ ? mainSound_->timeline.convertedUs : 0;
  expected.toleranceUs = 500000;
  AVMediaType lacking = AVMEDIA_TYPE_UNKNOWN;
  std::string missing = ff::CheckFinishedOutput(temp_.Path(), expected, &lacking);
  if (missing.empty()) return missing;
  // The source gave nothing of a kind the output holds: its picture or sound could not be decoded.
  if (lacking == AVMEDIA_TYPE_VIDEO || lacking == AVMEDIA_TYPE_AUDIO)
    coded_ = {lacking == AVMEDIA_TYPE_VIDEO ? TMessageCode::NoPicture : TMessageCode::NoSound,
              {input_.FileName},
              missing};
  if (decodeErrors_ > 0 || demuxerWarnings_ > 0 || readError_ < 0) missing += ": the source is damaged";
  return missing;
}

TMessage Conversion::Coded(const std::string& error) const {
  if (coded_.HasCode()) return coded_;
  if (setup_.source.refusal.HasCode()) return setup_.source.refusal;
  if (setup_.plan.refusal.HasCode()) return setup_.plan.refusal;
  const std::string noSpace = ff::ErrorText(AVERROR(ENOSPC));
  if (error.find(noSpace) != std::string::npos) return {TMessageCode::DiskFull, {output_.FileName}, noSpace};
  return ff::CodedFailure(input_.FileName, error);
}

TranscodeResult Conversion::Run() {
  threadSink_.emplace(&sink_);
  TranscodeResult result = RunSteps();
  ff::FlushLogRepeats(&sink_);  // the decoders' repeated complaints, counted, before the result
  return result;
}

TranscodeResult Conversion::RunSteps() {
  TranscodeResult result;
  std::string error;
  if (!SetUp(error)) {
    // A stop that interrupted opening the source is no failure.
    result.failed = !control_.StopRequested();
    result.message = result.failed ? error : "Stopped before anything was written";
    return result;
  }
  ff::phases::Mark("opened");
  StartTimelines();
  if (!Pump(error)) {
    result.failed = true;
    result.message = error;
    return result;
  }
  bool stopped = control_.StopRequested();
  // A stop keeps what the filters have made so far: their last frames would be made on its time.
  if (!stopped && !FlushDecoders(error)) {
    result.failed = true;
    result.message = error;
    return result;
  }
  ff::phases::Mark("converted");
  // A stop that came while the last frames were made is still a stop: the part made is kept.
  stopped = stopped || control_.StopRequested();
  if (std::string damage = stopped ? std::string() : Damage(); !damage.empty()) {
    result.failed = true;
    result.message = std::move(damage);
    return result;
  }
  if (!Finish(stopped, error)) {
    result.failed = true;
    result.message = error;
    return result;
  }
  ff::phases::Mark("finished");
  stopped = stopped || control_.StopRequested();  // a stop while the encoders drained
  if (setup_.out->pb) outputBytes_ = std::max<int64_t>(0, avio_size(setup_.out->pb));
  setup_.out.reset();  // closes the file before it is named
  if (std::string missing = stopped ? std::string() : Incomplete(); !missing.empty()) {
    result.failed = true;
    result.message = std::move(missing);
    return result;
  }
  ff::phases::Mark("checked");
  const ff::CommitRule rule{output_.Overwrite && !settings_.keepExistingOutput, output_.FileExt,
                            settings_.untouchable};
  if (!(stopped ? temp_.KeepPartial(error) : temp_.Commit(rule, error))) {
    coded_ = {TMessageCode::OutputNotNamed, {output_.FileName}, error};
    result.failed = true;
    result.message = error;
    return result;
  }
  result.outputFile = temp_.NamedPath();
  ff::phases::Mark("named");
  Report(true);
  if (stopped) {
    result.message = "Stopped at " + ClockText(positionUs_) + "; the part converted is kept as \"" +
                     result.outputFile + "\"";
  } else {
    result.finished = true;
    if (result.outputFile != output_.FileName)
      Warn("\"" + output_.FileName + "\" exists and is not replaced: the output is \"" + result.outputFile +
           "\"");
  }
  return result;
}

}  // namespace

TranscodeResult RunTranscode(const TInputOptions& input, const TOutputOptions& output,
                             const TranscodeSettings& settings, PauseStop& control,
                             const TranscodeCallbacks& callbacks) {
  Conversion conversion(input, output, settings, control, callbacks);
  TranscodeResult result = conversion.Run();
  if (result.failed) result.coded = conversion.Coded(result.message);
  return result;
}

namespace {

// Opens the source as a conversion would. The checks run before any task: nothing they do is
// logged.
bool OpenSourceQuietly(const TInputOptions& input, ff::InputSource& source, std::string& error) {
  std::vector<ff::OptionLine> lines = ff::ParseOptionLines(input.ExtOptions);
  ff::InputRequest request;
  request.sink = &ff::QuietLogSink();
  return ff::OpenRecordSource(
      input, lines, request, [](const std::string&) {}, source, error);
}

// The streams the conversion of this record will take, from an earlier opening of its source:
// only when the record opens it as that opening did (the detected demuxer, no demuxer options).
std::optional<ff::StreamChoice> KnownStreams(const TInputOptions& input, const ff::KnownSources* known) {
  if (!known) return std::nullopt;
  const std::vector<ff::OptionLine> lines = ff::ParseOptionLines(input.ExtOptions);
  for (const ff::OptionLine& line : lines)
    if (line.BaseName() != "vn" && line.BaseName() != "an") return std::nullopt;
  const std::optional<ff::KnownSource> source = known->Find(input.FileName);
  if (!source || (!input.FileFormat.empty() && input.FileFormat != source->formatName)) return std::nullopt;
  ff::StreamChoice streams = source->streams;
  if (ff::HasFlag(lines, "vn")) streams.videoIndex = -1;
  if (ff::HasFlag(lines, "an")) streams.audioIndex = -1;
  return streams;
}

// The streams of the record's source, known or opened for the purpose; false with error set.
bool CheckedStreams(const TInputOptions& input, const ff::KnownSources* known, ff::StreamChoice& streams,
                    std::string& error, TMessage* coded) {
  if (const std::optional<ff::StreamChoice> found = KnownStreams(input, known)) {
    streams = *found;
    const bool dropVideo = ff::HasFlag(ff::ParseOptionLines(input.ExtOptions), "vn");
    if (coded && streams.videoIndex < 0 && streams.audioIndex < 0)
      *coded = {dropVideo ? TMessageCode::NoAudioStream : TMessageCode::NoStreams, {input.FileName}, {}};
    return ff::StreamsUsable(streams, input.FileName, dropVideo, error);
  }
  ff::ScopedLogSink threadSink(&ff::QuietLogSink());
  ff::InputSource source;
  if (!OpenSourceQuietly(input, source, error)) {
    if (coded) *coded = source.refusal;
    return false;
  }
  streams.videoIndex = source.videoIndex;
  streams.audioIndex = source.audioIndex;
  streams.videoFrameRate = source.VideoFrameRate();
  return true;
}

}  // namespace

namespace {

// A refusal of the checks that has no code of its own keeps the engine's text as its detail.
bool CodedRefusal(const std::string& fileName, const std::string& error, TMessage* coded) {
  if (coded && !coded->HasCode()) *coded = {TMessageCode::CannotConvert, {fileName}, error};
  return false;
}

bool CheckOutputSettings(const TInputOptions& input, const TOutputOptions& output, std::string& error,
                         const ff::KnownSources* known, TMessage* coded) {
  if (!ff::CheckOutputPath(output.FileName, output.Overwrite, error, coded)) return false;
  ff::StreamChoice streams;
  if (!CheckedStreams(input, known, streams, error, coded)) return false;
  ff::StreamPlan plan;
  ff::WatermarkRequest watermark;
  if (!ff::PlanStreams(
          output, streams, [](const std::string&) {}, plan, error)) {
    if (coded) *coded = plan.refusal;
    return false;
  }
  if (ff::MakeWatermarkRequest(output, 0, watermark, error) &&
      ff::BurnChoiceReadable(output.SubtitleBurn, error))
    return true;
  // An unreadable watermark picture has a code of its own.
  if (TMessage failure = ff::CodedFailure(input.FileName, error);
      coded && failure.Code == TMessageCode::WatermarkUnreadable)
    *coded = std::move(failure);
  return false;
}

}  // namespace

bool CheckInput(const TInputOptions& input, std::string& error, const ff::KnownSources* known,
                TMessage* coded) {
  ff::StreamChoice streams;
  return CheckedStreams(input, known, streams, error, coded) || CodedRefusal(input.FileName, error, coded);
}

bool CheckOutput(const TInputOptions& input, const TOutputOptions& output, std::string& error,
                 const ff::KnownSources* known, TMessage* coded) {
  return CheckOutputSettings(input, output, error, known, coded) ||
         CodedRefusal(input.FileName, error, coded);
}
