/*
 * Carries one subtitle track into an output, either by copying its packets or by decoding and
 * encoding it again. SubtitleTargetFor chooses between these for each muxer and codec. A
 * SubtitleTrack gets its source either from UseStream, whose packets come one by one through Take,
 * or from ReadFile, which decodes a whole file into cues held in memory that WriteDue hands out as
 * the conversion passes their start times. SetUp must come after UseStream or ReadFile and before
 * Take or WriteDue, since it needs the source stream and creates the output stream. WriteCue cuts
 * each cue to the CopyWindow, shifts it, encodes it into a reused buffer and writes it
 * interleaved.
 */
#include "engine/convert/subtitles/SubtitleTracks.h"

#include <algorithm>
#include <cstring>

#include "engine/common/TimeBase.h"

extern "C" {
#include <libavutil/mem.h>
}

namespace ff {

namespace {

// A cue whose end nobody states (a damaged file) shows for this long.
constexpr int64_t kUnendedCueUs = 5000000;
// The most bytes one encoded cue may take, as the ffmpeg tool allows.
constexpr size_t kCueBytes = 1 << 20;

// The PSP's muxer takes one video and one audio stream and nothing else.
bool IsMp4Family(const std::string& name) {
  // The list is matched against the muxer's short name; a muxer named "psp" is not in it, so text
  // gets no target there.
  for (const char* family : {"mp4", "mov", "3gp", "3g2", "ipod"})
    if (name == family) return true;
  return false;
}

std::string Tag(const AVDictionary* tags, const char* key) {
  const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0);
  return entry ? entry->value : "";
}

// Where a decoded cue starts and ends, microseconds on its packets' clock; end INT64_MIN when its
// packet does not say.
void CueTimes(const AVSubtitle& text, int64_t& startUs, int64_t& endUs) {
  // The decoder gives pts in microseconds and the display times in milliseconds after it: pts
  // 10000000 with start 0 and end 2500 gives 10000000 to 12500000.
  startUs = text.pts + int64_t{text.start_display_time} * 1000;
  // An end that is not after the start, or is UINT32_MAX, counts as unknown.
  endUs = text.end_display_time > text.start_display_time && text.end_display_time != UINT32_MAX
              ? text.pts + int64_t{text.end_display_time} * 1000
              : INT64_MIN;
}

}  // namespace

// The default target neither copies nor encodes, so unknown codecs and codecs that are neither
// bitmap nor text are left out.
SubtitleTarget SubtitleTargetFor(const AVOutputFormat& muxer, AVCodecID codec) {
  SubtitleTarget target;
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
  if (!descriptor) return target;
  if (descriptor->props & AV_CODEC_PROP_BITMAP_SUB) {
    // avformat_query_codec returns 1 only when the muxer is known to take the codec; 0 or a
    // negative "unknown" both drop the track.
    target.copy = avformat_query_codec(&muxer, codec, FF_COMPLIANCE_NORMAL) == 1;
    return target;
  }
  // Text is always decoded and encoded again, even when it is already in the wanted form, e.g.
  // SubRip into Matroska.
  if (!(descriptor->props & AV_CODEC_PROP_TEXT_SUB)) return target;
  const std::string name = muxer.name;
  AVCodecID wanted = AV_CODEC_ID_NONE;
  if (name == "matroska")  // ASS keeps its styles; every other text becomes SubRip, which players know best
    wanted = codec == AV_CODEC_ID_ASS || codec == AV_CODEC_ID_SSA ? AV_CODEC_ID_ASS : AV_CODEC_ID_SUBRIP;
  else if (name == "webm")
    wanted = AV_CODEC_ID_WEBVTT;
  else if (IsMp4Family(name))
    wanted = AV_CODEC_ID_MOV_TEXT;
  if (wanted != AV_CODEC_ID_NONE && avformat_query_codec(&muxer, wanted, FF_COMPLIANCE_NORMAL) == 1)
    target.encoder = avcodec_find_encoder(wanted);
  return target;
}

// E.g. stream 3 of ASS tagged "jpn" with no file gives "the subtitle track #3 (ass, jpn)"; a
// language of "und" is left out.
std::string DescribeSubtitleTrack(const AVStream& stream, const std::string& file) {
  std::string text = std::string("the subtitle ") +
                     (file.empty() ? "track #" + std::to_string(stream.index) : "file \"" + file + "\"");
  text += std::string(" (") + avcodec_get_name(stream.codecpar->codec_id);
  const std::string language = Tag(stream.metadata, "language");
  if (!language.empty() && language != "und") text += ", " + language;
  return text + ")";
}

SubtitleTrack::~SubtitleTrack() {
  // Each cue read from a file owns its decoded pictures and text until here; cues decoded in Take
  // are freed as soon as they are written.
  for (Cue& cue : cues_) avsubtitle_free(&cue.text);
}

// Called by ReadFile for a file and by SetUp for a source stream. The log owner is added before
// avcodec_open2, so messages from opening reach `sink`.
bool SubtitleTrack::OpenDecoder(const LogSink* sink, std::string& error) {
  const AVCodec* codec = avcodec_find_decoder(source_->codecpar->codec_id);
  if (!codec) {
    error = std::string("No decoder for ") + avcodec_get_name(source_->codecpar->codec_id);
    return false;
  }
  decoder_.reset(avcodec_alloc_context3(codec));
  if (!decoder_) {
    error = "Out of memory";
    return false;
  }
  logOwners_.emplace_back(decoder_.get(), sink);
  int err = avcodec_parameters_to_context(decoder_.get(), source_->codecpar);
  if (err >= 0) {
    // With pkt_timebase set, the decoder turns packet times into the microsecond pts that CueTimes
    // reads.
    decoder_->pkt_timebase = source_->time_base;
    err = avcodec_open2(decoder_.get(), codec, nullptr);
  }
  if (err < 0) {
    error = std::string("Cannot open the ") + codec->name + " decoder: " + ErrorText(err);
    return false;
  }
  return true;
}

bool SubtitleTrack::ReadFile(const SubtitleFile& file, int64_t originUs, const LogSink* sink,
                             std::string& error) {
  file_ = file;
  if (!OpenSubtitleFile(file.path, sink, fileInput_, error)) return false;
  AVFormatContext* raw = fileInput_.format.get();
  const int index = fileInput_.streamIndex;
  source_ = raw->streams[index];
  // A language taken from the file's name replaces the file's own tag, and SetUp carries it to the
  // output stream.
  if (!file.language.empty()) av_dict_set(&source_->metadata, "language", file.language.c_str(), 0);
  if (!OpenDecoder(sink, error)) return false;
  Packet packet = MakePacket();
  // Reads to the end of the file; packets of other streams, packets without a pts and packets that
  // do not decode to a cue are dropped.
  while (av_read_frame(raw, packet.get()) >= 0) {
    Cue cue;
    int got = 0;
    if (packet->stream_index == index && packet->pts != AV_NOPTS_VALUE &&
        avcodec_decode_subtitle2(decoder_.get(), &cue.text, &got, packet.get()) >= 0 && got) {
      CueTimes(cue.text, cue.startUs, cue.endUs);
      // With no stated end, the packet's duration is used: 2000 in a 1/1000 time base adds 2000000
      // µs; without a duration the cue lasts kUnendedCueUs.
      if (cue.endUs == INT64_MIN)
        cue.endUs = packet->duration > 0
                        ? cue.startUs + av_rescale_q(packet->duration, source_->time_base, kMicroseconds)
                        : cue.startUs + kUnendedCueUs;
      // Puts the cue on the source's clock: a cue at 0 with originUs 1500000 starts at 1500000.
      cue.startUs += originUs;
      cue.endUs += originUs;
      cues_.push_back(cue);
    }
    av_packet_unref(packet.get());
  }
  // A stable sort keeps file order among cues that start together, and WriteDue depends on rising
  // starts to stop at the first cue past untilUs.
  std::stable_sort(cues_.begin(), cues_.end(),
                   [](const Cue& a, const Cue& b) { return a.startUs < b.startUs; });
  return true;
}

bool SubtitleTrack::SetUp(const SubtitleTarget& target, AVFormatContext* output, const LogSink* sink,
                          std::string& error) {
  copying_ = target.copy;
  if (copying_) {
    if (!copy_.SetUp(source_, output, {}, error)) return false;
    stream_ = copy_.Output();
  } else {
    // A file's decoder is already open from ReadFile; a source stream's decoder is opened here.
    if (!decoder_ && !OpenDecoder(sink, error)) return false;
    encoder_.reset(avcodec_alloc_context3(target.encoder));
    if (!encoder_) {
      error = "Out of memory";
      return false;
    }
    logOwners_.emplace_back(encoder_.get(), sink);
    // The encoder takes times in microseconds, the unit CueTimes gives.
    encoder_->time_base = kMicroseconds;
    if (decoder_->subtitle_header && decoder_->subtitle_header_size > 0) {
      // The styles of the cues: ASS keeps them, mov_text takes its font and colours from them.
      encoder_->subtitle_header = static_cast<uint8_t*>(av_mallocz(decoder_->subtitle_header_size + 1));
      if (!encoder_->subtitle_header) {
        error = "Out of memory";
        return false;
      }
      std::memcpy(encoder_->subtitle_header, decoder_->subtitle_header, decoder_->subtitle_header_size);
      encoder_->subtitle_header_size = decoder_->subtitle_header_size;
    }
    // Containers that keep codec setup in their header need the encoder to put it into extradata.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int err = avcodec_open2(encoder_.get(), target.encoder, nullptr);
    if (err < 0) {
      error = std::string("Cannot open the encoder \"") + target.encoder->name + "\": " + ErrorText(err);
      return false;
    }
    // The stream is made after the encoder opens, so the parameters copied into it include the
    // encoder's extradata.
    stream_ = avformat_new_stream(output, nullptr);
    if (!stream_) {
      error = "Out of memory";
      return false;
    }
    err = avcodec_parameters_from_context(stream_->codecpar, encoder_.get());
    if (err < 0) {
      error = "Cannot set up the subtitle stream: " + ErrorText(err);
      return false;
    }
    // The muxer may change this time base when it writes the header, which is why WriteCue reads
    // stream_->time_base at each write.
    stream_->time_base = {1, 1000};
    stream_->disposition = source_->disposition;
    // One buffer sized to kCueBytes is reused for every cue.
    encoded_.resize(kCueBytes);
  }
  // Both paths carry the language and title; a language of "und" is not written.
  for (const char* key : {"language", "title"}) {
    const std::string value = Tag(source_->metadata, key);
    if (!value.empty() && !(std::strcmp(key, "language") == 0 && value == "und"))
      av_dict_set(&stream_->metadata, key, value.c_str(), 0);
  }
  return true;
}

bool SubtitleTrack::WriteCue(int64_t startUs, int64_t endUs, AVSubtitle& text, const CopyWindow& window,
                             AVFormatContext* output, std::string& error) {
  // A cue that crosses the clip's in point shows from the clip's start, one that crosses its out
  // point ends there.
  if (window.startUs != INT64_MIN && endUs <= window.startUs) return true;
  // E.g. window 10 s to 20 s, cue 9.5 s to 11 s: it is kept as 10 s to 11 s; with shiftUs 10 s it
  // starts at 0 in the output and lasts 1000 ms.
  if (startUs >= window.endUs) return true;
  if (window.startUs != INT64_MIN) startUs = std::max(startUs, window.startUs);
  endUs = std::min(endUs, window.endUs);
  const int64_t outputStartUs = startUs - window.shiftUs;
  text.pts = outputStartUs;
  // The start now lives in pts, so the display times are made relative to it.
  text.start_display_time = 0;
  text.end_display_time = static_cast<uint32_t>((endUs - startUs) / 1000);
  const int size =
      avcodec_encode_subtitle(encoder_.get(), encoded_.data(), static_cast<int>(encoded_.size()), &text);
  if (size < 0) {
    error = EncodingFailure(*encoder_, size);
    return false;
  }
  // Zero bytes means the encoder made nothing for this cue, and nothing is written.
  if (size == 0) return true;
  AVPacket* packet = packet_.get();
  int err = av_new_packet(packet, size);
  if (err < 0) {
    error = "Out of memory";
    return false;
  }
  std::memcpy(packet->data, encoded_.data(), static_cast<size_t>(size));
  int64_t pts = av_rescale_q(outputStartUs, kMicroseconds, stream_->time_base);
  // Cues that start together are written a tick apart where the container needs rising times.
  if (lastPts_ != AV_NOPTS_VALUE && pts <= lastPts_ && !(output->oformat->flags & AVFMT_TS_NONSTRICT))
    pts = lastPts_ + 1;
  lastPts_ = pts;
  packet->pts = packet->dts = pts;
  packet->duration = av_rescale_q(endUs - startUs, kMicroseconds, stream_->time_base);
  packet->stream_index = stream_->index;
  // av_interleaved_write_frame takes the packet's data and leaves packet_ blank, ready for the
  // next cue.
  err = av_interleaved_write_frame(output, packet);
  if (err < 0) {
    error = "Writing the subtitles failed: " + ErrorText(err);
    return false;
  }
  return true;
}

bool SubtitleTrack::Take(AVPacket* packet, const CopyWindow& window, AVFormatContext* output,
                         std::string& error) {
  // Copied tracks are cut and shifted by StreamCopy against the same window.
  if (copying_) return copy_.Write(packet, window, output, error);
  if (packet->pts == AV_NOPTS_VALUE) return true;
  AVSubtitle text{};
  int got = 0;
  // A cue that cannot be read is left out; the rest of the track goes on.
  if (avcodec_decode_subtitle2(decoder_.get(), &text, &got, packet) < 0 || !got) return true;
  int64_t startUs = 0, endUs = 0;
  CueTimes(text, startUs, endUs);
  if (endUs == INT64_MIN)
    endUs = packet->duration > 0 ? startUs + av_rescale_q(packet->duration, source_->time_base, kMicroseconds)
                                 : startUs + kUnendedCueUs;
  const bool ok = WriteCue(startUs, endUs, text, window, output, error);
  // The decoded cue is freed whether or not writing succeeded.
  avsubtitle_free(&text);
  return ok;
}

bool SubtitleTrack::WriteDue(int64_t untilUs, const CopyWindow& window, AVFormatContext* output,
                             std::string& error) {
  // nextCue_ only moves forward, so each cue is written once; cues that fall outside the window
  // still count as written.
  for (; nextCue_ < cues_.size() && cues_[nextCue_].startUs <= untilUs; ++nextCue_) {
    Cue& cue = cues_[nextCue_];
    if (!WriteCue(cue.startUs, cue.endUs, cue.text, window, output, error)) return false;
  }
  return true;
}

// Each attachment stream of the source becomes a new output stream with its parameters and tags
// copied; like any new stream, this must happen before the output header is written.
bool CopyAttachments(const AVFormatContext& source, AVFormatContext& output, std::string& error) {
  for (unsigned i = 0; i < source.nb_streams; ++i) {
    const AVStream* from = source.streams[i];
    if (from->codecpar->codec_type != AVMEDIA_TYPE_ATTACHMENT) continue;
    AVStream* to = avformat_new_stream(&output, nullptr);
    if (!to) {
      error = "Out of memory";
      return false;
    }
    const int err = avcodec_parameters_copy(to->codecpar, from->codecpar);
    if (err < 0) {
      error = "Cannot copy an attachment: " + ErrorText(err);
      return false;
    }
    av_dict_copy(&to->metadata, from->metadata, 0);
  }
  return true;
}

}  // namespace ff
