/*
 * Opens a source for conversion. It checks the file and opens the demuxer with its option lines
 * and with a hook that confines every nested opening to the source's folder. It then reads the
 * stream info, picks one video and one audio stream, and weighs the stated frame size against the
 * machine's memory. OpenDecoders later opens a decoder for each stream kept. ReadSourcePacket
 * returns packets read ahead before it reads the demuxer again. The folder guard and the log
 * owners are held in the InputSource so that the demuxer's callbacks and logging stay valid while
 * it lives.
 */
#include "engine/convert/streams/InputSource.h"

#include <filesystem>
#include <utility>

#include "engine/common/SourceFile.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <unistd.h>

namespace ff {

namespace {

// Frames alive at once for one video stream: up to 16 references and a frame per decoding thread,
// the filters' queue and the encoder's look-ahead.
constexpr int64_t kFramesInFlight = 24;

int InterruptWhenStopped(void* opaque) {
  // Serves as the demuxer's interrupt callback: returning 1 makes blocking FFmpeg I/O give up once
  // a stop is requested.
  return static_cast<const PauseStop*>(opaque)->StopRequested() ? 1 : 0;
}

bool IsCoverArt(const AVStream* stream) { return (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0; }

// FFmpeg's best stream of the type, cover pictures excluded.
int PickStream(AVFormatContext* format, AVMediaType type, const Note& note) {
  // Counts the streams of the type, noting and skipping cover art. When none remain, -1 says the
  // type is absent.
  int count = 0, covers = 0;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* st = format->streams[i];
    if (st->codecpar->codec_type != type) continue;
    if (type == AVMEDIA_TYPE_VIDEO && IsCoverArt(st)) {
      ++covers;
      note("Stream #" + std::to_string(i) + " is cover art, not video: not converted");
      continue;
    }
    ++count;
  }
  if (count == 0) return -1;
  // A stream that no decoder reads (a damaged header's) is taken only when no other is there.
  const AVCodec* decoder = nullptr;
  // FFmpeg's pick may be cover art, or an error when no decoder reads the stream. In either case
  // the first stream of the type that is not cover art is taken.
  int index = av_find_best_stream(format, type, -1, -1, &decoder, 0);
  if (index >= 0 && IsCoverArt(format->streams[index])) index = -1;
  if (index < 0) {
    for (unsigned i = 0; i < format->nb_streams && index < 0; ++i)
      if (format->streams[i]->codecpar->codec_type == type && !IsCoverArt(format->streams[i]))
        index = static_cast<int>(i);
  }
  // The sound tracks are chosen with the output's container in mind, and said then.
  if (count > 1 && type != AVMEDIA_TYPE_AUDIO)
    note("The source has " + std::to_string(count) + " " + av_get_media_type_string(type) +
         " streams: converting stream #" + std::to_string(index));
  return index;
}

}  // namespace

bool OpenStreamDecoder(AVStream* stream, std::vector<OptionLine>& lines, char kind, int threads,
                       const LogSink* sink, std::vector<ScopedLogOwner>& logOwners, CodecContext& out,
                       std::string& error) {
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) {
    error = std::string("No decoder for ") + avcodec_get_name(stream->codecpar->codec_id);
    return false;
  }
  CodecContext ctx(avcodec_alloc_context3(decoder));
  if (!ctx) {
    error = "Out of memory";
    return false;
  }
  int err = avcodec_parameters_to_context(ctx.get(), stream->codecpar);
  if (err < 0) {
    error = "Cannot set up the decoder: " + ErrorText(err);
    return false;
  }
  // Packet time stamps are read in the stream's own time base.
  ctx->pkt_timebase = stream->time_base;
  ctx->thread_count = threads;
  // The owner is added before avcodec_open2 so that messages from opening already reach the sink.
  // The caller's vector keeps it alive.
  logOwners.emplace_back(ctx.get(), sink);
  Dictionary options, offered;
  // Gathers the option lines of this kind that the generic codec class or the decoder's private
  // class accept, leaving out vn and an. A copy is kept because avcodec_open2 removes the options
  // it uses, and MarkConsumed compares the two dictionaries.
  CollectOptions(lines, avcodec_get_class(), decoder->priv_class, kind, {"vn", "an"}, &options);
  av_dict_copy(&offered, options.get(), 0);
  err = avcodec_open2(ctx.get(), decoder, &options);
  if (err < 0) {
    error = std::string("Cannot open the ") + decoder->name + " decoder: " + ErrorText(err);
    return false;
  }
  MarkConsumed(lines, offered.get(), options.get());
  // Only a fully opened decoder is handed to `out`.
  out = std::move(ctx);
  return true;
}

namespace {

AVRational FrameRateOf(const AVStream* st) {
  // The average rate comes first, then the real base rate; {0, 1} means unknown. Example: avg 0/0
  // and r 25/1 give 25/1.
  if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0) return st->avg_frame_rate;
  if (st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0) return st->r_frame_rate;
  return {0, 1};
}

// A source whose stated frame size would take more memory than the machine has is refused before
// a single frame is allocated.
bool VideoMemoryFits(const StreamChoice& streams, const std::string& fileName, std::string& error) {
  const int width = streams.videoWidth, height = streams.videoHeight;
  if (width <= 0 || height <= 0) return true;  // judged once the decoder knows the size
  // An unknown pixel format is judged as YUV 4:2:0.
  const AVPixelFormat format =
      streams.videoFormat == AV_PIX_FMT_NONE ? AV_PIX_FMT_YUV420P : streams.videoFormat;
  // Example: 16384x16384 in YUV 4:2:0 needs 384 MB a frame, about 9216 MB in all.
  const int64_t need = VideoMemoryNeed(width, height, format);
  const int64_t machine = MachineMemory();
  // The source passes when the need is known and fits, or when the machine's memory is unknown. A
  // size FFmpeg refuses (-1) never passes.
  if (need >= 0 && (machine <= 0 || need <= machine)) return true;
  error = "\"" + fileName + "\" claims a frame size of " + std::to_string(width) + "x" +
          std::to_string(height) + ", which this machine cannot convert" +
          (need >= 0 ? " (about " + std::to_string(need >> 20) + " MB needed, " +
                           std::to_string(machine >> 20) + " MB present)"
                     : "");
  return false;
}

// A playlist (HLS, concat) names the files it plays: each opening, the source's own included,
// must be a file in the source's folder. Other protocols are refused by the whitelist before they
// get here; a refusal is kept for the error text.
int OpenBesideSource(AVFormatContext* s, AVIOContext** pb, const char* url, int flags,
                     AVDictionary** options) {
  // OpenInputSource stores the guard in the context's opaque before the demuxer opens anything.
  auto* guard = static_cast<SourceFolderGuard*>(s->opaque);
  std::string path = url;
  if (path.rfind("file:", 0) == 0) path.erase(0, 5);
  std::error_code ec;
  // Resolving '..' and symbolic links first means a path like "../x" cannot pass the prefix check.
  // The folder's trailing '/' keeps "/a/b/" from admitting "/a/bc/x".
  const std::string resolved = std::filesystem::weakly_canonical(std::filesystem::path(path), ec).string();
  if (ec || resolved.compare(0, guard->folder.size(), guard->folder) != 0) {
    if (guard->refused.empty()) guard->refused = path;
    return AVERROR(EPERM);
  }
  // Permitted paths go to the opener the context had before, with the url unchanged.
  return guard->openDefault(s, pb, url, flags, options);
}

bool RefusedOpening(const SourceFolderGuard& guard, const std::string& fileName, std::string& error) {
  if (guard.refused.empty()) return false;
  error = "\"" + fileName + "\" refers to \"" + guard.refused +
          "\", which lies outside its own folder: a playlist is converted only from files beside it";
  return true;
}

}  // namespace

int64_t VideoMemoryNeed(int width, int height, AVPixelFormat format) {
  // Frame bytes, with rows aligned to 64, times kFramesInFlight. Example: 1920x1080 YUV 4:2:0
  // gives 3110400 × 24 = 74649600 bytes.
  const int frameBytes = av_image_get_buffer_size(format, width, height, 64);
  return frameBytes < 0 ? -1 : frameBytes * kFramesInFlight;
}

int64_t MachineMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // Physical pages times page size. It is 0 when either is unknown, and VideoMemoryFits takes 0 as
  // no limit.
  return pages > 0 && pageSize > 0 ? int64_t{pages} * pageSize : 0;
}

// Start time is in AV_TIME_BASE units, which are microseconds.
int64_t InputSource::StartUs() const { return format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time; }

AVRational InputSource::VideoFrameRate() const {
  const AVStream* st = VideoStream();
  return st ? FrameRateOf(st) : AVRational{0, 1};
}

StreamChoice ChooseStreams(AVFormatContext* format, bool video, bool audio, const Note& note) {
  StreamChoice streams;
  if (video) streams.videoIndex = PickStream(format, AVMEDIA_TYPE_VIDEO, note);
  if (audio) streams.audioIndex = PickStream(format, AVMEDIA_TYPE_AUDIO, note);
  // Size, format and rate come from the container's stated parameters, before anything is decoded.
  if (streams.videoIndex >= 0) {
    const AVStream* st = format->streams[streams.videoIndex];
    streams.videoWidth = st->codecpar->width;
    streams.videoHeight = st->codecpar->height;
    streams.videoFormat = static_cast<AVPixelFormat>(st->codecpar->format);
    streams.videoFrameRate = FrameRateOf(st);
  }
  return streams;
}

bool StreamsUsable(const StreamChoice& streams, const std::string& fileName, bool dropVideo,
                   std::string& error) {
  // The memory check comes first, so an oversized video is refused even when audio could still be
  // converted.
  if (streams.videoIndex >= 0 && !VideoMemoryFits(streams, fileName, error)) return false;
  if (streams.videoIndex < 0 && streams.audioIndex < 0) {
    error = "\"" + fileName + "\" has " + (dropVideo ? "no audio stream" : "no video or audio stream") +
            " to convert";
    return false;
  }
  return true;
}

bool OpenInputSource(const TInputOptions& record, std::vector<OptionLine>& lines, const InputRequest& request,
                     const Note& note, InputSource& source, std::string& error) {
  if (!CheckSourceFile(record.FileName, error)) {
    // A refusal about the file gets a coded message when SourceFileRefusal has one, and an empty
    // one otherwise.
    source.refusal = SourceFileRefusal(record.FileName).value_or(TMessage{});
    return false;
  }
  const AVInputFormat* forced = nullptr;
  if (!record.FileFormat.empty()) {
    forced = av_find_input_format(record.FileFormat.c_str());
    if (!forced) {
      error = "Unknown input format \"" + record.FileFormat + "\"";
      return false;
    }
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) {
    error = "Out of memory";
    return false;
  }
  if (request.control)
    raw->interrupt_callback = {InterruptWhenStopped, const_cast<PauseStop*>(request.control)};
  source.folderGuard = std::make_unique<SourceFolderGuard>();
  {
    std::error_code ec;
    // Takes the folder from the resolved path, or from the name as given when resolving fails. It
    // ends in '/' for the prefix check in OpenBesideSource.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(record.FileName, ec);
    source.folderGuard->folder =
        (ec ? std::filesystem::path(record.FileName) : resolved).parent_path().string();
    if (source.folderGuard->folder.empty() || source.folderGuard->folder.back() != '/')
      source.folderGuard->folder += '/';
  }
  // Saves the default opener before replacing it, so that permitted openings still go through
  // FFmpeg's own I/O.
  source.folderGuard->openDefault = raw->io_open;
  raw->opaque = source.folderGuard.get();
  raw->io_open = OpenBesideSource;
  // Made before opening so that the probe's messages are already counted and sent to the sink. It
  // is moved into the source only once opening succeeds.
  ScopedLogOwner openOwner(raw, request.sink, request.demuxerWarnings);
  Dictionary options, offered;
  // The demuxer's options are the lines of kind 0 that the generic format class or the forced
  // format's private class accept.
  CollectOptions(lines, avformat_get_class(), forced ? forced->priv_class : nullptr, 0, {"vn", "an"},
                 &options);
  av_dict_copy(&offered, options.get(), 0);
  // The source is the one file named, as the probe reads it, unless an option line says otherwise.
  if (!av_dict_get(options.get(), "pattern_type", nullptr, 0))
    av_dict_set(&options, "pattern_type", "none", 0);
  // No network, no device, no other protocol reached through a playlist.
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // avformat_open_input frees the context itself when it fails.
  int err = avformat_open_input(&raw, FileUrl(record.FileName).c_str(), forced, &options);
  // On failure `raw` is already freed and source.format stays empty.
  if (err < 0) {
    // A refusal by the folder hook explains the failure better than FFmpeg's code, which may name
    // some other error.
    if (RefusedOpening(*source.folderGuard, record.FileName, error)) return false;
    error = "Cannot open \"" + record.FileName + "\": " + ErrorText(err);
    // Invalid data and missing files get coded refusals; other errors keep only the text.
    if (err == AVERROR_INVALIDDATA)
      source.refusal = {TMessageCode::NotMedia, {record.FileName}, ErrorText(err)};
    if (err == AVERROR(ENOENT)) source.refusal = {TMessageCode::FileNotFound, {record.FileName}, {}};
    // The concat demuxer opens its entries itself and refuses those outside its folder this way.
    if (err == AVERROR(EPERM)) error += " (a playlist is converted only from files beside it)";
    // A confined conversion may read nothing outside its source's folder.
    if (err == AVERROR(EACCES)) error += " (a conversion reads only the files in its source's folder)";
    return false;
  }
  // From here the source owns the context, so every later return leaves it to be closed with the
  // source.
  source.format.reset(raw);
  source.logOwners.push_back(std::move(openOwner));
  // Options left in the dictionary went unused; the others are marked consumed.
  MarkConsumed(lines, offered.get(), options.get());
  err = avformat_find_stream_info(raw, nullptr);
  // Probing can open a playlist's entries, so a refusal is checked again even when probing
  // succeeded.
  if (RefusedOpening(*source.folderGuard, record.FileName, error)) return false;
  if (err < 0) {
    error = "Cannot read the streams of \"" + record.FileName + "\": " + ErrorText(err);
    source.refusal = {TMessageCode::StreamsUnreadable, {record.FileName}, ErrorText(err)};
    return false;
  }
  // Audio is picked unless an "an" option line is present, and video unless the request drops it.
  const StreamChoice streams = ChooseStreams(raw, !request.dropVideo, !HasFlag(lines, "an"), note);
  source.videoIndex = streams.videoIndex;
  source.audioIndex = streams.audioIndex;
  // The coded refusal matches the error text that StreamsUsable writes for the same case.
  if (streams.videoIndex < 0 && streams.audioIndex < 0)
    source.refusal = {
        request.dropVideo ? TMessageCode::NoAudioStream : TMessageCode::NoStreams, {record.FileName}, {}};
  return StreamsUsable(streams, record.FileName, request.dropVideo, error);
}

bool OpenDecoders(InputSource& source, bool video, bool audio, int videoThreads,
                  std::vector<OptionLine>& lines, const LogSink* sink, std::string& error) {
  // Streams the output does not use are set to -1, so later code sees them as absent.
  if (!video) source.videoIndex = -1;
  if (!audio) source.audioIndex = -1;
  if (source.videoIndex >= 0 && !OpenStreamDecoder(source.VideoStream(), lines, 'v', videoThreads, sink,
                                                   source.logOwners, source.videoDecoder, error))
    return false;
  // The audio decoder gets 0 threads, which leaves the count to FFmpeg.
  if (source.audioIndex >= 0 && !OpenStreamDecoder(source.AudioStream(), lines, 'a', 0, sink,
                                                   source.logOwners, source.audioDecoder, error))
    return false;
  return true;
}

int ReadSourcePacket(InputSource& source, AVPacket* packet) {
  // Packets read ahead come out first, in the order they were read.
  if (!source.readAhead.empty()) {
    av_packet_move_ref(packet, source.readAhead.front().get());
    source.readAhead.pop_front();
    return 0;
  }
  // After them, an end or error that the look met is returned once and reset to 0, so the next
  // call reads the demuxer again.
  if (source.readAheadEnd < 0) return std::exchange(source.readAheadEnd, 0);
  return av_read_frame(source.format.get(), packet);
}

}  // namespace ff
