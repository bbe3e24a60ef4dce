/*
 * Implements the probe on FFmpeg. LoadFile opens a source and refuses it when its index reaches
 * past the file's size or it holds nothing decodable. It then decodes a first picture of the
 * chosen video stream and keeps the open context and a frame reader for later seeks and reads.
 * Stream information and the description text are rebuilt from the kept context on every call.
 * SeekFrame leaves a pending mark that the next ReadFramePicture consumes, and a read that fails
 * right after a seek opens the source again. Each failure stores a coded message and an English
 * text through fail, which returns false.
 */
#include "engine/probe/MediaProbe.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "engine/common/FFmpegLog.h"
#include "engine/common/FFmpegPtr.h"
#include "engine/common/TimeBase.h"
#include "engine/convert/FailureCodes.h"
#include "engine/convert/picture/ColourDescription.h"
#include "engine/convert/picture/WatermarkFilter.h"
#include "engine/convert/streams/KnownSources.h"
#include "engine/convert/subtitles/SubtitleFiles.h"
#include "engine/probe/OutputPicture.h"
#include "engine/probe/ProbeFrameReader.h"
#include "engine/probe/ProbeInfoText.h"
#include "engine/probe/ProbeOpen.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

// The main video: the largest moving picture, so that a thumbnail track does not win.
int ChooseVideoStream(const AVFormatContext& context) {
  int best = -1;
  int64_t bestArea = -1;
  bool bestDecodable = false;
  for (unsigned i = 0; i < context.nb_streams; ++i) {
    const AVStream* stream = context.streams[i];
    if (!IsMovingVideo(stream)) continue;
    const int64_t area = int64_t{stream->codecpar->width} * stream->codecpar->height;
    // A stream that no decoder reads (a damaged header's) is no picture beside one that is.
    const bool decodable = avcodec_find_decoder(stream->codecpar->codec_id) != nullptr;
    // Once a decodable stream is held, an undecodable one is skipped whatever its size.
    if (bestDecodable && !decodable) continue;
    // A larger area wins, and a decodable stream replaces an undecodable one of any size: an
    // undecodable 1920x1080 stream seen first is dropped for a decodable 640x480 one.
    if (area > bestArea || (decodable && !bestDecodable)) {
      bestDecodable = decodable;
      best = static_cast<int>(i);
      bestArea = area;
    }
  }
  // -1 when no stream passes IsMovingVideo.
  return best;
}

// Lets LoadFile accept a file with no moving video when any audio stream has a decoder.
bool HasDecodableAudio(const AVFormatContext& context) {
  for (const AVStream* stream : std::span(context.streams, context.nb_streams))
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
        avcodec_find_decoder(stream->codecpar->codec_id))
      return true;
  return false;
}

// An index that points past the end of the file means the file was cut short: a download or copy
// that did not finish. Formats without an index up front cannot tell this at load.
std::optional<int64_t> indexedEnd(const AVFormatContext& context) {
  // Empty when no stream has an index entry with a known position.
  std::optional<int64_t> end;
  for (AVStream* stream : std::span(context.streams, context.nb_streams)) {
    const int count = avformat_index_get_entries_count(stream);
    if (count <= 0) continue;
    const AVIndexEntry* last = avformat_index_get_entry(stream, count - 1);
    // The end is the furthest byte any stream's last entry reaches: an entry at 1000 of size 200
    // gives 1200, so a 1100-byte file counts as cut short.
    if (last && last->pos >= 0) end = std::max(end.value_or(0), last->pos + last->size);
  }
  return end;
}

// The HDR and depth of the video a conversion takes, from what its headers state.
void DescribeConvertedVideo(const AVStream& stream, TFileStreamInfo& info) {
  const AVCodecParameters& par = *stream.codecpar;
  // HDR is judged from the transfer characteristics alone.
  info.VideoIsHdr = ff::ColourDescription{.transfer = par.color_trc}.IsHdr();
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(par.format));
  // The depth of the first component; 0 when the pixel format has no descriptor.
  info.VideoBitDepth = desc ? desc->comp[0].depth : 0;
}

std::string TagOf(const AVDictionary* tags, const char* key) {
  const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0);
  // A missing tag and the language "und" (undetermined) both give an empty string.
  return entry && !(std::string_view(key) == "language" && std::string_view(entry->value) == "und")
             ? entry->value
             : "";
}

// The sound and subtitle tracks the output record's track choices count, and the subtitle files
// a conversion would find beside the source.
void DescribeTracks(const AVFormatContext& context, const std::string& fileName, TFileStreamInfo& info) {
  for (const AVStream* stream : std::span(context.streams, context.nb_streams)) {
    const AVMediaType type = stream->codecpar->codec_type;
    if (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE) continue;
    std::vector<TTrackInfo>& list = type == AVMEDIA_TYPE_AUDIO ? info.AudioTracks : info.SubtitleTracks;
    TTrackInfo track;
    // Numbers start at 1 and count separately in the sound list and the subtitle list.
    track.Number = static_cast<int>(list.size()) + 1;
    track.StreamIndex = stream->index;
    track.Language = TagOf(stream->metadata, "language");
    track.Codec = avcodec_get_name(stream->codecpar->codec_id);
    track.Title = TagOf(stream->metadata, "title");
    track.Default = stream->disposition & AV_DISPOSITION_DEFAULT;
    track.Forced = stream->disposition & AV_DISPOSITION_FORCED;
    list.push_back(track);
  }
  // Files beside the source are numbered after the embedded subtitles: after two embedded tracks
  // the first file is number 3. They keep the default StreamIndex.
  for (const ff::SubtitleFile& file : ff::FindSubtitleFiles(fileName, {})) {
    TTrackInfo track;
    track.Number = static_cast<int>(info.SubtitleTracks.size()) + 1;
    track.Language = file.language;
    std::string extension = std::filesystem::path(file.path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The extension is lowercased first, so ".SRT" gives "subrip"; any extension other than .vtt
    // or .srt is labelled "ass".
    track.Codec = extension == ".vtt" ? "webvtt" : extension == ".srt" ? "subrip" : "ass";
    track.FileName = file.path;
    info.SubtitleTracks.push_back(track);
  }
}

class MediaProbe final : public TAVProbe {
 public:
  explicit MediaProbe(ff::KnownSources* known) : known_(known) {}

  bool LoadFile(const std::string& fileName, const std::string& formatName) override {
    // What FFmpeg says of a damaged file is in the refusal or in the conversion's log, not on
    // the program's terminal.
    ff::ScopedLogSink quiet(&ff::QuietLogSink());
    // Closing first means a load that fails leaves no file loaded, since state is only assigned
    // once every check has passed.
    Close();
    // The stamp is used only to remember the source in known_.
    const std::optional<ff::FileStamp> stamp = ff::StampOf(fileName);
    ProbeInput input = OpenProbeInput(fileName, formatName);
    if (!input.context) return fail(input.message, input.error);
    const AVFormatContext& context = *input.context;
    // Before any frame is read, as a conversion's opening sees the streams.
    const ff::KnownSource learned{
        context.iformat->name, ff::ChooseStreams(input.context.get(), true, true, [](const std::string&) {})};

    // Checked only when the file size is known and positive.
    if (const auto end = indexedEnd(context); end && input.fileSize > 0 && *end > input.fileSize)
      return fail(
          {TMessageCode::CutShort, {fileName, std::to_string(input.fileSize), std::to_string(*end)}, {}},
          "The file \"" + fileName + "\" is cut short: " + std::to_string(input.fileSize) + " bytes of the " +
              std::to_string(*end) + " its index refers to");

    const int videoIndex = ChooseVideoStream(context);
    // An audio-only file passes with videoIndex -1 and no reader, so picture reads on it fail in
    // CheckVideoStream.
    if (videoIndex < 0 && !HasDecodableAudio(context))
      return fail({TMessageCode::NothingDecodable, {fileName}, {}},
                  "\"" + fileName + "\" contains no audio or video that can be decoded");

    // The origin the reader counts times from, so 0 is the source's first frame.
    originUs_ = context.start_time != AV_NOPTS_VALUE ? context.start_time : 0;
    if (videoIndex >= 0) {
      auto reader = std::make_unique<ProbeFrameReader>();
      std::string error;
      // Decoding a first picture at load proves the stream can be read and leaves picture_ filled
      // for GetFramePicture.
      if (!reader->Open(input.context.get(), videoIndex, originUs_, error) || !reader->Read(picture_, error))
        return fail({TMessageCode::NoPicture, {fileName}, error},
                    "No picture can be decoded from \"" + fileName + "\": " + error);
      // A first read without a seek shows the first frame again.
      if (!reader->Seek(0, error)) return fail(error);
      seekUs_ = 0;
      // Marked pending so that, if the next read fails, ReadAfterReopening may open the source
      // again at 0.
      seekPending_ = true;
      reader_ = std::move(reader);
    }
    // Remembered only when the format was detected rather than given, a stamp could be taken, and
    // known_ is set.
    if (known_ && stamp && formatName.empty()) known_->Remember(fileName, *stamp, learned);
    context_ = std::move(input.context);
    fileName_ = fileName;
    fileSize_ = input.fileSize;
    videoIndex_ = videoIndex;
    // Taken from the conversion's own stream choice, which may differ from the largest picture
    // chosen above.
    convertedVideoIndex_ = learned.streams.videoIndex;
    lastError_.clear();
    lastMessage_ = {};
    return true;
  }

  void Close() override {
    // The reader borrows context_, so it is released before the context.
    reader_.reset();
    context_.reset();
    fileName_.clear();
    fileSize_ = 0;
    videoIndex_ = -1;
    convertedVideoIndex_ = -1;
    originUs_ = 0;
    seekPending_ = false;
    picture_ = TFramePicture{};
  }

  std::string GetFileName() const override { return fileName_; }
  int64_t GetFileSize() const override { return fileSize_; }
  std::string GetFormatName() const override { return context_ ? context_->iformat->name : std::string(); }

  std::string GetFileInfoText() const override {
    // Built on every call; empty when nothing is loaded.
    return context_ ? DescribeSource(*context_, fileName_, fileSize_) : std::string();
  }

  TFileStreamInfo GetFileStreamInfo() const override {
    TFileStreamInfo info;
    if (!context_) return info;
    // Duration, stream counts and tracks are all rebuilt from context_ on each call.
    info.Duration = durationUs();
    info.StartTime = originUs_;
    // An unknown or negative bit rate is reported as 0.
    info.BitRate = context_->bit_rate > 0 ? context_->bit_rate : 0;
    for (const AVStream* stream : std::span(context_->streams, context_->nb_streams)) {
      if (IsMovingVideo(stream)) ++info.VideoStreamCount;
      if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++info.AudioStreamCount;
    }
    if (convertedVideoIndex_ >= 0) DescribeConvertedVideo(*context_->streams[convertedVideoIndex_], info);
    // Also searches the disk for subtitle files beside the source, on every call.
    DescribeTracks(*context_, fileName_, info);
    return info;
  }

  // Built from the full stream information, tracks and subtitle file search included.
  int VideoStreamCount() const override { return GetFileStreamInfo().VideoStreamCount; }
  int VideoStreamIndex() const override { return videoIndex_; }

  bool SeekFrame(int64_t timeUs, int streamIndex) override {
    if (!CheckVideoStream(streamIndex)) return false;
    // The time is recorded before seeking, so a failing read afterwards can reopen at it.
    seekUs_ = timeUs;
    seekPending_ = true;
    std::string error;
    if (!reader_->Seek(timeUs, error)) return fail(error);
    return true;
  }

  const TFramePicture& ReadFramePicture(int streamIndex) override {
    // An invalid stream clears the picture and stores the error.
    if (!CheckVideoStream(streamIndex)) {
      picture_ = TFramePicture{};
      return picture_;
    }
    // Consumes the pending mark: only the first read after a load or seek may fall back to
    // reopening.
    const bool sought = std::exchange(seekPending_, false);
    std::string error;
    // On failure LastError holds the reason; the returned picture is whatever the reader left.
    if (!reader_->Read(picture_, error) && !(sought && ReadAfterReopening(error))) fail(error);
    return picture_;
  }

  const TFramePicture& GetFramePicture() const override { return picture_; }
  std::string LastError() const override { return lastError_; }
  TMessage LastMessage() const override { return lastMessage_; }

  bool CanOverlayPicture() const override { return ff::CanOverlayPicture(); }
  bool CanDrawText() const override { return ff::CanDrawText(); }
  bool ReadOutputPicture(const TInputOptions& input, const TOutputOptions& output, int64_t timeUs,
                         TFramePicture& picture) override {
    std::string error;
    // Opens the source anew through its own conversion setup; on failure the stored message is
    // coded for the input file.
    return ::ReadOutputPicture(input, output, timeUs, picture, error) ||
           fail(ff::CodedFailure(input.FileName, error), error);
  }

 private:
  // Returns false, so callers can return its result directly.
  bool fail(const std::string& error) { return fail(UncodedMessage(error), error); }
  bool fail(TMessage message, const std::string& englishText) {
    lastMessage_ = std::move(message);
    lastError_ = englishText;
    return false;
  }

  // Some demuxers cannot go back once they have reached the end (image2 with a lone JPEG or BMP
  // file): a fresh open of the same source reads from the start again.
  bool ReadAfterReopening(std::string& error) {
    // Opened with the format already detected, not detected anew.
    ProbeInput input = OpenProbeInput(fileName_, context_->iformat->name);
    // When the source cannot be opened, `error` still holds the failed read's text for the
    // caller's fail.
    if (!input.context) return false;
    auto reader = std::make_unique<ProbeFrameReader>();
    // The new reader replaces the old one only after it has sought and read a picture; otherwise
    // the old reader and context stay.
    if (!reader->Open(input.context.get(), videoIndex_, originUs_, error) || !reader->Seek(seekUs_, error) ||
        !reader->Read(picture_, error))
      return false;
    // The reader is replaced before the context, so the old reader goes before the context it
    // borrowed.
    reader_ = std::move(reader);
    context_ = std::move(input.context);
    return true;
  }

  // A negative index means the video stream, as VideoStreamIndex reports it.
  bool CheckVideoStream(int streamIndex) {
    // Each failure is stored through fail, so ReadFramePicture and SeekFrame see false with
    // LastError set.
    if (!context_) return fail("No file is loaded");
    if (!reader_) return fail("\"" + fileName_ + "\" has no video stream");
    // Any other non-negative index than the shown video stream is refused.
    if (streamIndex >= 0 && streamIndex != videoIndex_)
      return fail("Stream " + std::to_string(streamIndex) + " is not the video stream of \"" + fileName_ +
                  "\"");
    return true;
  }

  int64_t durationUs() const {
    // The container's duration first; otherwise the longest stream duration, rescaled to
    // microseconds: 900000 in 1/90000 gives 10,000,000.
    if (context_->duration > 0) return context_->duration;
    int64_t longest = 0;
    for (const AVStream* stream : std::span(context_->streams, context_->nb_streams))
      if (stream->duration > 0)
        longest = std::max(longest, av_rescale_q(stream->duration, stream->time_base, kMicroseconds));
    // 0 when neither the container nor any stream states a duration.
    return longest;
  }

  ff::KnownSources* const known_;  // told what each source loaded holds; may be null
  ff::InputContext context_;
  std::unique_ptr<ProbeFrameReader> reader_;  // borrows context_; released first
  std::string fileName_;
  int64_t fileSize_ = 0;
  int64_t originUs_ = 0;
  int videoIndex_ = -1;
  int convertedVideoIndex_ = -1;  // the video a conversion takes; not always the one shown (videoIndex_)
  int64_t seekUs_ = 0;
  bool seekPending_ = false;
  TFramePicture picture_;
  std::string lastError_;
  TMessage lastMessage_;
};

}  // namespace

std::unique_ptr<TAVProbe> CreateMediaProbe(ff::KnownSources* known) {
  return std::make_unique<MediaProbe>(known);
}
