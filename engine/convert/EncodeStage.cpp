/*
 * Turns the decoded frames of one stream into muxed packets. SetUpVideoStage and SetUpAudioStage
 * choose what the output is to be, build a filter graph from the decoder's frames to it, open an
 * encoder from what the graph's sink makes, and add the output stream. Per frame, FiltersTake and
 * RebuildFilters rebuild the graph from rebuildChain when the input's shape changes, and
 * SendToFilters feeds the graph. EncodeAndWrite then sends filtered frames to the encoder, through
 * the audio frame queue for fixed frame sizes, or to an EncodeThread once StartEncodeThread has
 * made one. Packets are rescaled to the stream's time base and kept increasing before interleaved
 * writing.
 */
#include "engine/convert/EncodeStage.h"

#include "engine/convert/picture/FilterGraphText.h"
#include "engine/convert/sound/StartOffsets.h"
#include "formats/OutputFormats.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace ff {

namespace {

std::string SizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Takes at most the first four characters, pads a shorter text with spaces, and packs them with
// MKTAG, first character lowest. Example: "dx5" becomes the tag of "dx5 ", and "xvid1" loses its
// "1".
uint32_t TagOf(const std::string& text) {
  char c[4] = {' ', ' ', ' ', ' '};
  for (size_t i = 0; i < 4 && i < text.size(); ++i) c[i] = text[i];
  return MKTAG(c[0], c[1], c[2], c[3]);
}

// The muxer keeps a tag only when one of its tag tables names it for this codec.
bool MuxerAcceptsTag(const AVOutputFormat* muxer, AVCodecID codec, uint32_t tag) {
  // A muxer without tag tables accepts no tag chosen here. The tables form a null-terminated list.
  if (!muxer->codec_tag) return false;
  for (const AVCodecTag* const* table = muxer->codec_tag; *table; ++table)
    if (av_codec_get_id(table, tag) == codec) return true;
  return false;
}

// Collects the record's option lines for this kind, adds the encoder's defaults and HDR
// parameters, opens the encoder, and adds an output stream described by it. The `offered` copy is
// taken before avcodec_open2, which removes the options it uses from the dictionary, so
// MarkConsumed can tell which lines took effect.
bool OpenEncoder(const StageContext& c, EncodeStage& stage, char kind, std::string& error) {
  AVCodecContext* enc = stage.encoder.get();
  enc->thread_count = c.encoderThreads;
  // A muxer that wants global headers needs the encoder to put them in extradata, which
  // avcodec_parameters_from_context copies to the stream below.
  if (c.output->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Dictionary options, offered;
  CollectOptions(c.lines, avcodec_get_class(), enc->codec->priv_class, kind, {"vn", "an", "pix_fmt"},
                 &options);
  av_dict_copy(&offered, options.get(), 0);
  const int32_t recordBitRate = kind == 'v' ? c.record.VideoBitrate : c.record.AudioBitrate;
  // The second argument says whether the record or a disc target sets a bit rate.
  AddEncoderDefaults(enc->codec, recordBitRate > 0 || c.plan.disc, &options);
  AddHdrParams(enc->codec, stage.hdr, &options);
  const AVCodec* codec = enc->codec;  // a failed open clears enc->codec
  const int err = avcodec_open2(enc, codec, &options);
  if (err < 0) {
    error = std::string("Cannot open the encoder \"") + codec->name + "\": " + ErrorText(err);
    return false;
  }
  MarkConsumed(c.lines, offered.get(), options.get());
  stage.stream = avformat_new_stream(c.output, nullptr);
  if (!stage.stream) {
    error = "Out of memory";
    return false;
  }
  const int perr = avcodec_parameters_from_context(stage.stream->codecpar, enc);
  if (perr < 0) {
    error = "Cannot set up the output stream: " + ErrorText(perr);
    return false;
  }
  // This is a starting time base only. The muxer may replace it when the header is written, which
  // is why WritePacket rescales to the stream's own.
  stage.stream->time_base = enc->time_base;
  return CopyCodedSideData(enc, stage.stream, error);
}

std::string RationalText(AVRational q) { return std::to_string(q.num) + "/" + std::to_string(q.den); }

// Builds the argument text for the buffer (video) or abuffer (audio) source filter. The pixel
// format goes as its number and the sample format as its name.
std::string SourceArgs(AVMediaType kind, const FilterInput& in, AVRational timeBase) {
  if (kind == AVMEDIA_TYPE_VIDEO)
    return "video_size=" + SizeText(in.width, in.height) + ":pix_fmt=" + std::to_string(in.format) +
           ":time_base=" + RationalText(timeBase) + ":pixel_aspect=" + RationalText(in.sampleAspect);
  return "time_base=" + RationalText(timeBase) + ":sample_rate=" + std::to_string(in.sampleRate) +
         ":sample_fmt=" + av_get_sample_fmt_name(static_cast<AVSampleFormat>(in.format)) +
         ":channel_layout=" + LayoutText(in.layout.get());
}

// A frame with no usable aspect leaves FilterInput's default. An audio frame of unspecified order
// gets the default layout for its channel count, at least one.
FilterInput InputOfFrame(AVMediaType kind, const AVFrame& frame) {
  FilterInput in;
  in.format = frame.format;
  if (kind == AVMEDIA_TYPE_VIDEO) {
    in.width = frame.width;
    in.height = frame.height;
    if (frame.sample_aspect_ratio.num > 0 && frame.sample_aspect_ratio.den > 0)
      in.sampleAspect = frame.sample_aspect_ratio;
  } else {
    in.sampleRate = frame.sample_rate;
    in.layout = frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC
                    ? ChannelLayout::Default(std::max(1, frame.ch_layout.nb_channels))
                    : ChannelLayout(frame.ch_layout);
  }
  return in;
}

// A muxer refuses a time stamp that does not increase (one that goes back, when it is not
// strict): as the ffmpeg tool does, such a packet is moved up to the least the muxer takes.
void KeepIncreasing(EncodeStage& stage, AVPacket& packet, int muxerFlags) {
  if (muxerFlags & AVFMT_NOTIMESTAMPS) return;
  if (packet.dts != AV_NOPTS_VALUE && stage.lastMuxDts != AV_NOPTS_VALUE) {
    // Example: the last written dts is 100 and a packet comes at dts 99, pts 102. A strict muxer
    // needs 101, so dts becomes 101 and pts stays 102. At dts 99, pts 99, both become 101. A pts
    // already below its dts is left as it is.
    const int64_t least = stage.lastMuxDts + ((muxerFlags & AVFMT_TS_NONSTRICT) ? 0 : 1);
    if (packet.dts < least) {
      if (packet.pts != AV_NOPTS_VALUE && packet.pts >= packet.dts) packet.pts = std::max(packet.pts, least);
      packet.dts = least;
    }
  }
  // A packet without a dts leaves the last value in place.
  if (packet.dts != AV_NOPTS_VALUE) stage.lastMuxDts = packet.dts;
}

bool WritePacket(EncodeStage& stage, AVPacket* packet, AVFormatContext* output, std::string& error) {
  // Rescaling comes before the check, so lastMuxDts is kept in the stream's time base, the one the
  // muxer sees.
  packet->stream_index = stage.stream->index;
  av_packet_rescale_ts(packet, stage.encoder->time_base, stage.stream->time_base);
  KeepIncreasing(stage, *packet, output->oformat->flags);
  // av_interleaved_write_frame takes the packet's data, leaving the packet free for the next
  // avcodec_receive_packet.
  const int err = av_interleaved_write_frame(output, packet);
  if (err < 0) {
    error = "Writing the output failed: " + ErrorText(err);
    return false;
  }
  return true;
}

bool WriteThreadsPackets(EncodeStage& stage, AVFormatContext* output, std::string& error) {
  std::vector<Packet> made;
  // The packets taken are written even when Take reports a failure. A failed write returns first;
  // otherwise Take's result is returned, with its error.
  const bool encoded = stage.thread->Take(made, error);
  for (Packet& packet : made)
    if (!WritePacket(stage, packet.get(), output, error)) return false;
  return encoded;
}

bool SendAndWrite(EncodeStage& stage, AVFrame* frame, AVFormatContext* output, AVPacket* packet,
                  std::string& error) {
  // With a thread, a frame goes to it and the packets it has finished are written now. At the end
  // of input the thread is ended first, and the encoder is then drained below on this thread.
  if (stage.thread) {
    if (!frame) {
      if (!EndEncodeThread(stage, false, output, error)) return false;
    } else {
      if (!stage.thread->Send(frame, error)) return false;
      ++stage.framesEncoded;
      return WriteThreadsPackets(stage, output, error);
    }
  }
  AVCodecContext* enc = stage.encoder.get();
  // AVERROR_EOF does not count as a failure here; it comes from sending the end to an encoder
  // already flushed.
  int err = SendToEncoder(enc, frame);
  if (err < 0 && err != AVERROR_EOF) {
    error = EncodingFailure(*enc, err);
    return false;
  }
  if (frame) ++stage.framesEncoded;
  for (;;) {
    // stopDraining is asked only while flushing, before each packet. It lets the caller end the
    // flush and leave the rest in the encoder.
    if (!frame && stage.stopDraining && stage.stopDraining()) return true;
    err = avcodec_receive_packet(enc, packet);
    // EAGAIN means the encoder wants more input, and EOF means it is fully drained.
    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
    if (err < 0) {
      error = EncodingFailure(*enc, err);
      return false;
    }
    if (!WritePacket(stage, packet, output, error)) return false;
  }
}

bool AllocEncoder(const AVCodec* codec, const LogSink* sink, EncodeStage& stage, std::string& error) {
  stage.encoder.reset(avcodec_alloc_context3(codec));
  if (!stage.encoder) {
    error = "Out of memory";
    return false;
  }
  stage.encoderLog = ScopedLogOwner(stage.encoder.get(), sink);
  return true;
}

// Frames of an unknown pixel format reach the filters as the usual YUV 4:2:0.
AVPixelFormat SourcePixelFormat(const AVCodecContext& decoder) {
  return decoder.pix_fmt == AV_PIX_FMT_NONE ? AV_PIX_FMT_YUV420P : decoder.pix_fmt;
}

// What the video's filters must make: the frame size, rate, aspect and pixel format that the
// record, the disc target and the encoder allow, and the user's crop, pad, effects and watermark.
bool ChooseVideoOutput(const StageContext& c, VideoChainRequest& request, std::string& error) {
  // Fills the request in this order: rotation, crop, pad and effects from the record, then the
  // watermark, size, rate, aspect and pixel format. Each change an encoder forces is noted.
  const AVCodec* codec = c.plan.videoEncoder;
  const AVCodecContext* dec = c.source.videoDecoder.get();
  const DiscTarget* disc = c.plan.disc;

  request.sourceRotation = DisplayRotation(reinterpret_cast<const int32_t*>(
      av_stream_get_side_data(c.source.VideoStream(), AV_PKT_DATA_DISPLAYMATRIX, nullptr)));
  if (request.sourceRotation)
    c.note("The source is shown turned by " + std::to_string(request.sourceRotation) +
           " degrees: the picture is turned");
  request.cropTop = c.record.CropTop;
  request.cropBottom = c.record.CropBottom;
  request.cropLeft = c.record.CropLeft;
  request.cropRight = c.record.CropRight;
  request.userFilters = c.record.VideoFilters;
  request.padTop = c.record.PadTop;
  request.padBottom = c.record.PadBottom;
  request.padLeft = c.record.PadLeft;
  request.padRight = c.record.PadRight;
  request.padColor = c.record.PadColor;
  // The watermark's spans count from the output's first instant on the filters' clock.
  const double outputStartSec = c.trimStartSec >= 0      ? c.trimStartSec
                                : c.record.CopyTimestamp ? c.source.StartUs() / 1e6
                                                         : 0;
  // outputStartSec is the trim start when the clip seeks, else the source's start when its
  // timestamps are kept, else 0. Example: a clip from 3.5 s of source time gives 3.5 with kept
  // timestamps; without them, the shift makes it 0.
  if (!MakeWatermarkRequest(c.record, outputStartSec, request.watermark, error)) return false;
  // A frame size the user chose wins over the disc target's.
  if (!ParseFrameSize(c.record.FrameSize, request.width, request.height) && disc) {
    request.width = disc->width;
    request.height = disc->height;
  }
  // The rate is the disc target's, else the record's, else the source's, else 25. ChooseFrameRate
  // may then move it to one the encoder takes.
  AVRational rate = disc ? disc->frameRate : ParseFrameRate(c.record.FrameRate);
  if (rate.num <= 0) rate = c.source.VideoFrameRate();
  if (rate.num <= 0) {
    rate = {25, 1};
    c.note("The source's frame rate is unknown: using 25");
  }
  request.frameRate = ChooseFrameRate(codec, rate);
  // SetUpVideoStage later sets this to -1 for the rebuild chain.
  request.frameRateStartSec = c.commonStartSec;
  if (av_cmp_q(request.frameRate, rate) != 0)
    c.note("Frame rate " + RateText(rate) + " changed to " + RateText(request.frameRate) + " for encoder \"" +
           codec->name + "\"");
  request.displayAspect = ParseAspect(c.record.AspectRatio);
  // The muxer's width limit applies only when neither the record nor a disc target chose a width.
  if (request.width == 0) request.maxWidth = formats::MaxWidthForMuxer(c.output->oformat->name);

  AVPixelFormat asked = AV_PIX_FMT_NONE;
  // Among the pix_fmt lines for video or for no stream kind, the last one wins. A name FFmpeg does
  // not know leaves that line unused and asked at none.
  for (auto& line : c.lines) {
    if (line.BaseName() != "pix_fmt" || (line.StreamKind() && line.StreamKind() != 'v')) continue;
    asked = av_get_pix_fmt(line.value.c_str());
    line.used = asked != AV_PIX_FMT_NONE;
  }
  const AVPixelFormat sourceFormat = SourcePixelFormat(*dec);
  request.pixelFormat = ChoosePixelFormat(codec, sourceFormat, asked);
  if (request.pixelFormat != sourceFormat)
    c.note(std::string("Pixel format ") + av_get_pix_fmt_name(sourceFormat) + " changed to " +
           av_get_pix_fmt_name(request.pixelFormat) + " for encoder \"" + codec->name + "\"");
  return true;
}

// The filters' source: the decoded frames, or the tone-mapped ones made from them.
std::string VideoSourceArgs(const EncodeStage& stage) {
  // Only the format changes: with a tone map, the filters see its output format, and the rest of
  // the description stays the decoder's.
  FilterInput in = stage.input;
  if (stage.toneMap) in.format = stage.toneMap->OutputFormat();
  return SourceArgs(AVMEDIA_TYPE_VIDEO, in, stage.inputTimeBase);
}

// An HDR source kept as HDR keeps what its grade was made for, from its container or, where that
// says nothing, from its first frame: the encoder is opened before any frame of the conversion is
// decoded, and the container's header (Matroska's) is written before one either.
void KeepHdrMetadata(const StageContext& c, const ColourDescription& source, EncodeStage& stage) {
  // The metadata comes from the container, the stream and the decoder's codec. Its text joins the
  // note only when there is some.
  stage.hdr = SourceHdrMetadata(*c.source.format, *c.source.VideoStream(), c.source.videoDecoder->codec);
  c.note("The source is HDR (" + source.Text() + "): kept as HDR" +
         (stage.hdr.Empty() ? std::string() : ", with its " + stage.hdr.Text()));
}

// The source's colours, the output's and whether an HDR source is tone-mapped to reach them.
bool ChooseColours(const StageContext& c, VideoChainRequest& request, int outputHeight, EncodeStage& stage,
                   std::string& error) {
  // The output colour depends on the height made and the pixel format, so BuildVideoFilterPipe
  // calls this after the size is settled.
  const AVCodecContext* dec = c.source.videoDecoder.get();
  const ColourDescription source = SourceColour(*dec);
  OutputColourRequest wanted;
  wanted.height = outputHeight;
  wanted.pixelFormat = request.pixelFormat;
  wanted.keepHdr = KeepsHdr(c.plan.videoEncoder, request.pixelFormat);
  const OutputColourChoice choice = ChooseOutputColour(source, wanted);
  stage.outputColour = choice.colour;
  // With tone mapping the filters receive mapped frames, so their input colour is the mapped one,
  // not the source's.
  request.colourIn = choice.toneMap ? ToneMappedColour() : source;
  request.colourOut = choice.colour;
  if (!choice.toneMap) {
    stage.toneMap.reset();
    if (source.IsHdr()) KeepHdrMetadata(c, source, stage);
    return true;
  }
  // An open tone map is kept. A new one is opened, and its note given, only when none exists.
  if (!stage.toneMap) {
    auto toneMap = std::make_unique<ToneMap>();
    // The grade may be only in the bitstream (x265's SEI), as it is where the encoder kept it.
    const HdrMetadata grade =
        SourceHdrMetadata(*c.source.format, *c.source.VideoStream(), c.source.videoDecoder->codec);
    const double peakNits = ToneMap::SourcePeakNits(&grade);
    if (!toneMap->Open(source, SourcePixelFormat(*dec), peakNits, error)) return false;
    stage.toneMap = std::move(toneMap);
    c.note("The source is HDR (" + source.Text() + "): its picture is tone-mapped to SDR (" +
           ToneMappedColour().Text() + ")");
  }
  return true;
}

// Fields stay fields when the encoder codes them and each output line is the source's line of the
// same field: the source's height and frame rate, the picture neither turned nor cut or padded at
// the top and bottom.
bool KeepsFields(const StageContext& c, const VideoChainRequest& request, FrameSize made) {
  // Only an MPEG-2 encoder keeps fields. Rotation or transposition in the user's filters is found
  // by name in their text, while crop or pad on the left and right does not matter. Example: a
  // 576-line, 25 fps source encoded at 576 lines and 25 fps keeps its fields; scaled to 480 lines
  // it does not.
  const AVRational sourceRate = c.source.VideoFrameRate();
  return c.plan.videoEncoder->id == AV_CODEC_ID_MPEG2VIDEO && made.height == c.source.videoDecoder->height &&
         sourceRate.num > 0 && av_cmp_q(request.frameRate, sourceRate) == 0 && request.sourceRotation == 0 &&
         request.userFilters.find("rotate") == std::string::npos &&
         request.userFilters.find("transpose") == std::string::npos && request.cropTop <= 0 &&
         request.cropBottom <= 0 && request.padTop <= 0 && request.padBottom <= 0;
}

// Deinterlaced, or the fields kept, as the source and the output allow; said once.
void ChooseFieldAction(const StageContext& c, VideoChainRequest& request, FrameSize made,
                       EncodeStage& stage) {
  // The plan weighs what was found in the source, the record's choice and whether fields can be
  // kept. It yields the filters that deinterlace or flag fields, and the note, if any, is given
  // here.
  const auto choice = static_cast<DeinterlaceChoice>(c.record.Deinterlace);
  stage.interlace = PlanInterlace(c.interlace, choice, KeepsFields(c, request, made));
  request.deinterlace = DeinterlaceFilter(stage.interlace);
  request.fieldFlags = FieldFlagFilter(stage.interlace);
  if (const std::string line = InterlaceNote(c.interlace, stage.interlace); !line.empty()) c.note(line);
}

// The stage's filters, with the burned subtitles linked in where the chain leaves them a place.
bool BuildStagePipe(EncodeStage& stage, const std::string& args, const std::string& chain,
                    std::string& error) {
  // The link is set only when subtitles are burned, and it reaches the burn through `stage`.
  GraphLink link;
  if (stage.burn)
    link = [&stage](AVFilterGraph* graph, AVFilterInOut* outputs, AVFilterInOut* inputs, std::string& e) {
      return stage.burn->Link(graph, outputs, inputs, e);
    };
  // If the bitmaps were painted for another size, the pipe is built a second time, and that result
  // stands.
  if (!BuildFilterPipe(stage.kind, args, chain, stage.sink, stage.filters, error, link)) return false;
  // Bitmaps painted for another picture size than the burn point's are painted again for it.
  if (stage.burn && stage.burn->NeedsRebuild())
    return BuildFilterPipe(stage.kind, args, chain, stage.sink, stage.filters, error, link);
  return true;
}

// The filters from the decoded frames to the request; built again at the encoder's nearest frame
// size when it cannot take the one they make, and again with the colour conversion for the size
// they make.
bool BuildVideoFilterPipe(const StageContext& c, VideoChainRequest& request, EncodeStage& stage,
                          std::string& error) {
  // Builds the pipe twice. The first build uses the request as given, to learn the size the chain
  // makes. The second comes after that size is snapped to the encoder and the field and colour
  // choices that depend on it are made.
  const AVCodec* codec = c.plan.videoEncoder;
  const AVCodecContext* dec = c.source.videoDecoder.get();
  stage.kind = AVMEDIA_TYPE_VIDEO;
  stage.sink = c.sink;
  stage.input.width = dec->width;
  stage.input.height = dec->height;
  stage.input.format = SourcePixelFormat(*dec);
  if (dec->sample_aspect_ratio.num > 0 && dec->sample_aspect_ratio.den > 0)
    stage.input.sampleAspect = dec->sample_aspect_ratio;
  stage.inputTimeBase = c.source.VideoStream()->time_base;
  // The size first, on the source's frames as they are.
  stage.toneMap.reset();
  // Any tone map is dropped here, so the first build reads the decoded format.
  std::string chain;
  if (!BuildVideoChain(request, chain, error)) return false;
  if (!BuildStagePipe(stage, VideoSourceArgs(stage), chain, error)) return false;
  // The size made is read from the built graph's buffer sink.
  const FrameSize made{av_buffersink_get_w(stage.filters.sink), av_buffersink_get_h(stage.filters.sink)};
  const FrameSize snapped = SnapFrameSize(codec, request.pixelFormat, made);
  if (snapped != made) {
    c.note("Frame size " + SizeText(made.width, made.height) + " changed to " +
           SizeText(snapped.width, snapped.height) + " for encoder \"" + codec->name + "\"");
    request.width = snapped.width;
    request.height = snapped.height;
  }
  // Fields are judged on the snapped size and colours on its height, so both must follow the
  // snapping.
  ChooseFieldAction(c, request, snapped, stage);
  if (!ChooseColours(c, request, snapped.height, stage, error)) return false;
  if (!BuildVideoChain(request, chain, error)) return false;
  return BuildStagePipe(stage, VideoSourceArgs(stage), chain, error);
}

// The encoder takes what the filters make, at the record's or the disc target's rates.
bool OpenVideoEncoder(const StageContext& c, AVRational frameRate, EncodeStage& stage, std::string& error) {
  // Every picture property comes from the filters' sink. Rates are the record's, else the disc
  // target's; otherwise the bit rate keeps the new context's value.
  const AVCodec* codec = c.plan.videoEncoder;
  const DiscTarget* disc = c.plan.disc;
  if (!AllocEncoder(codec, c.sink, stage, error)) return false;
  AVCodecContext* enc = stage.encoder.get();
  AVFilterContext* out = stage.filters.sink;
  enc->width = av_buffersink_get_w(out);
  enc->height = av_buffersink_get_h(out);
  enc->pix_fmt = static_cast<AVPixelFormat>(av_buffersink_get_format(out));
  enc->sample_aspect_ratio = av_buffersink_get_sample_aspect_ratio(out);
  enc->framerate = av_buffersink_get_frame_rate(out);
  // A sink with no frame rate uses the requested one. The time base is the inverse of the rate, so
  // 30000/1001 fps gives 1001/30000.
  if (enc->framerate.num <= 0) enc->framerate = frameRate;
  enc->time_base = av_inv_q(enc->framerate);
  enc->bit_rate = c.record.VideoBitrate > 0 ? c.record.VideoBitrate
                  : disc                    ? disc->videoBitrate
                                            : enc->bit_rate;
  if (c.record.VideoMaxRate > 0)
    enc->rc_max_rate = c.record.VideoMaxRate;
  else if (disc)
    enc->rc_max_rate = disc->videoMaxRate;
  if (c.record.VideoBufSize > 0)
    enc->rc_buffer_size = c.record.VideoBufSize;
  else if (disc)
    enc->rc_buffer_size = disc->videoBufSize;
  // Only a disc target sets a minimum rate and a group-of-pictures size.
  if (disc) {
    enc->rc_min_rate = disc->videoMinRate;
    enc->gop_size = disc->gopSize;
  }
  KeepPicturesInPackets(c.output->oformat, *enc);
  // A tag the muxer cannot map back to this codec is noted and left out.
  if (!c.record.VideoTag.empty()) {
    const uint32_t tag = TagOf(c.record.VideoTag);
    if (MuxerAcceptsTag(c.output->oformat, codec->id, tag))
      enc->codec_tag = tag;
    else
      c.note("Video tag \"" + c.record.VideoTag + "\" does not fit " + avcodec_get_name(codec->id) +
             " in \"" + c.output->oformat->name + "\": not written");
  }
  // Colour tags and field coding are set before the encoder opens, because opening reads them. HDR
  // side data and the stream's rate and aspect follow once the stream exists.
  TagEncoder(*enc, stage.outputColour);
  EncodeFields(stage.interlace, *enc);
  if (!OpenEncoder(c, stage, 'v', error)) return false;
  if (!AddHdrSideData(stage.hdr, stage.stream, error)) return false;
  stage.stream->avg_frame_rate = enc->framerate;
  stage.stream->sample_aspect_ratio = enc->sample_aspect_ratio;
  return true;
}

}  // namespace

bool SetUpVideoStage(const StageContext& c, EncodeStage& stage, std::string& error) {
  const AVCodecContext* dec = c.source.videoDecoder.get();
  // A source without a frame size gives the filters nothing to start from.
  if (dec->width <= 0 || dec->height <= 0) {
    error =
        std::string("The source's video (") + avcodec_get_name(dec->codec_id) + ") has no known frame size";
    return false;
  }
  VideoChainRequest request;
  if (!ChooseVideoOutput(c, request, error)) return false;
  // The picture as shown: a quarter turn swaps its sides.
  const bool turned = request.sourceRotation == 90 || request.sourceRotation == 270;
  BurnGeometry geometry{turned ? dec->height : dec->width, turned ? dec->width : dec->height,
                        std::max(0, c.record.CropLeft),    std::max(0, c.record.CropTop),
                        std::max(0, c.record.CropRight),   std::max(0, c.record.CropBottom)};
  if (!SetUpSubtitleBurn(c.burn, *c.source.format, geometry, c.filterShiftUs,
                         c.source.VideoStream()->time_base, c.note, stage.burn, error))
    return false;
  // The chain leaves a place for the burn only when a burn was set up.
  request.burnSubtitles = stage.burn != nullptr;
  if (!BuildVideoFilterPipe(c, request, stage, error)) return false;
  if (!OpenVideoEncoder(c, request.frameRate, stage, error)) return false;
  // Frames of another size later in the source are scaled to this one, from where they come.
  request.frameRateStartSec = -1;
  // The rebuild chain keeps the encoder's size and has no rate start time. A later rebuild
  // therefore scales new frames to the size the encoder was opened with.
  request.width = stage.encoder->width;
  request.height = stage.encoder->height;
  return BuildVideoChain(request, stage.rebuildChain, error);
}

bool SetUpAudioStage(const StageContext& c, const AVCodecContext& decoder, EncodeStage& stage,
                     std::string& error) {
  const AVCodec* codec = c.plan.audioEncoder;
  const AVCodecContext* dec = &decoder;
  const DiscTarget* disc = c.plan.disc;

  // An unspecified or empty layout becomes the default for its channel count, at least one.
  const ChannelLayout sourceLayout =
      dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || dec->ch_layout.nb_channels <= 0
          ? ChannelLayout::Default(std::max(1, dec->ch_layout.nb_channels))
          : ChannelLayout(dec->ch_layout);
  // Channels come from a disc target, else the record, and zero keeps the source's layout.
  // Example: a 5.1 source with a record asking for 2 intends the default two-channel layout.
  const int wantedChannels = disc ? disc->channels : std::max(0, c.record.AudioChannels);
  const ChannelLayout intended = wantedChannels > 0 ? ChannelLayout::Default(wantedChannels) : sourceLayout;

  AudioChainRequest request;
  request.trimStartSec = c.trimStartSec;
  request.trimEndSec = c.trimEndSec;
  request.volume = c.record.AudioVolume;
  request.layout = ChooseChannelLayout(codec, sourceLayout, wantedChannels);
  // The comparison is with what was intended, so only a layout the encoder forces is reported.
  if (!(request.layout == intended))
    c.note("Channel layout " + LayoutText(intended.get()) + " changed to " +
           LayoutText(request.layout.get()) + " for encoder \"" + codec->name + "\"");
  // The rate is the disc target's, else the record's, else the source's. ChooseSampleRate may move
  // it to one the encoder and muxer take.
  const int wantedRate = disc                           ? disc->sampleRate
                         : c.record.AudioSampleRate > 0 ? c.record.AudioSampleRate
                                                        : dec->sample_rate;
  request.sampleRate = ChooseSampleRate(codec, wantedRate, c.output->oformat);
  if (request.sampleRate != wantedRate)
    c.note("Sample rate " + std::to_string(wantedRate) + " Hz changed to " +
           std::to_string(request.sampleRate) + " Hz for encoder \"" + codec->name + "\"");
  // A source with no format or rate is refused here, before any filter is built.
  if (dec->sample_fmt == AV_SAMPLE_FMT_NONE || dec->sample_rate <= 0) {
    error = std::string("The source's audio (") + avcodec_get_name(dec->codec_id) +
            ") has no known sample format or rate";
    return false;
  }
  request.sampleFormat = ChooseSampleFormat(codec, dec->sample_fmt);

  // Audio is timed in samples from the decoder on: a stream time base such as 1152/44100 (MP3 in
  // AVI) cannot tell apart the frames that the encoder's frame size cuts.
  stage.kind = AVMEDIA_TYPE_AUDIO;
  stage.sink = c.sink;
  stage.input.sampleRate = dec->sample_rate;
  stage.input.layout = sourceLayout;
  stage.input.format = dec->sample_fmt;
  stage.inputTimeBase = {1, dec->sample_rate};
  // The chain ends in the encoder's format, rate and layout: rebuilds keep them, from where they come.
  stage.rebuildChain = BuildAudioChain(request);
  // rebuildChain was built before firstSample is set, so only the first graph aligns to the common
  // start. Example: a common start of 1.5 s at 48000 Hz gives firstSample 72000.
  if (c.commonStartSec >= 0) {
    request.firstSample = std::llround(c.commonStartSec * dec->sample_rate);
    request.sourceSampleRate = dec->sample_rate;
  }
  if (!BuildFilterPipe(AVMEDIA_TYPE_AUDIO, SourceArgs(stage.kind, stage.input, stage.inputTimeBase),
                       BuildAudioChain(request), c.sink, stage.filters, error))
    return false;

  if (!AllocEncoder(codec, c.sink, stage, error)) return false;
  AVCodecContext* enc = stage.encoder.get();
  AVFilterContext* out = stage.filters.sink;
  // The encoder takes the sink's rate, format and layout. Its time base of one sample lets pts
  // count samples.
  enc->sample_rate = av_buffersink_get_sample_rate(out);
  enc->sample_fmt = static_cast<AVSampleFormat>(av_buffersink_get_format(out));
  if (av_buffersink_get_ch_layout(out, &enc->ch_layout) < 0) {
    error = "Out of memory";
    return false;
  }
  enc->time_base = {1, enc->sample_rate};
  enc->bit_rate = c.record.AudioBitrate > 0 ? c.record.AudioBitrate
                  : disc                    ? disc->audioBitrate
                                            : enc->bit_rate;
  if (!OpenEncoder(c, stage, 'a', error)) return false;
  // The frame queue opens after the encoder because it reads frame_size, which avcodec_open2 fills
  // in for fixed-size codecs.
  if (!stage.audioFrames.Open(*enc, SamplesToCut(*enc, !c.cutEncoderDelay))) {
    error = "Out of memory";
    return false;
  }
  return true;
}

// Video compares size and pixel format but not aspect, and audio compares rate, format and layout.
// When this is false, RebuildFilters rebuilds the graph for the frame.
bool FiltersTake(const EncodeStage& stage, const AVFrame& frame) {
  const FilterInput& in = stage.input;
  if (stage.kind == AVMEDIA_TYPE_VIDEO)
    return frame.width == in.width && frame.height == in.height && frame.format == in.format;
  return frame.sample_rate == in.sampleRate && frame.format == in.format &&
         av_channel_layout_compare(&frame.ch_layout, &in.layout.get()) == 0;
}

// Rebuilds from rebuildChain with the frame's shape as input, so the output stays what the encoder
// was opened for. The audio time base follows the new rate. A tone map opened for one input format
// cannot take another, so that change is refused.
bool RebuildFilters(EncodeStage& stage, const AVFrame& frame, std::string& error) {
  stage.input = InputOfFrame(stage.kind, frame);
  if (stage.kind == AVMEDIA_TYPE_AUDIO) stage.inputTimeBase = {1, frame.sample_rate};
  if (stage.toneMap && stage.input.format != stage.toneMap->InputFormat()) {
    error = std::string("The HDR source's pixel format changes to ") +
            av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame.format)) + ", which is not tone-mapped";
    return false;
  }
  const std::string args = stage.kind == AVMEDIA_TYPE_VIDEO
                               ? VideoSourceArgs(stage)
                               : SourceArgs(stage.kind, stage.input, stage.inputTimeBase);
  return BuildStagePipe(stage, args, stage.rebuildChain, error);
}

bool SendToFilters(EncodeStage& stage, AVFrame* frame, std::string& error) {
  // The burn is fed each frame's pts before the frame goes on; a null frame skips this.
  if (frame && stage.burn && !stage.burn->Feed(frame->pts, error)) return false;
  if (frame && stage.toneMap) {
    // The mapped frame is reused across calls. The decoded frame is released once mapped, and the
    // buffer source receives the mapped one.
    if (!stage.toneMapped && !(stage.toneMapped = MakeFrame())) {
      error = "Out of memory";
      return false;
    }
    if (!stage.toneMap->Map(*frame, *stage.toneMapped)) {
      error = "Out of memory";
      return false;
    }
    av_frame_unref(frame);
    frame = stage.toneMapped.get();
  }
  // A null frame tells the buffer source that input has ended. An end already given returns
  // AVERROR_EOF, which is accepted.
  const int err = av_buffersrc_add_frame(stage.filters.source, frame);
  if (err < 0 && !(frame == nullptr && err == AVERROR_EOF)) {
    error = "Filtering failed: " + ErrorText(err);
    return false;
  }
  return true;
}

// Example: "1920x1080 yuv420p", or "48000 Hz" followed by the layout text and "fltp". A format
// with no name shows "?".
std::string DescribeFilterInput(AVMediaType kind, const FilterInput& in) {
  if (kind == AVMEDIA_TYPE_VIDEO) {
    const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(in.format));
    return SizeText(in.width, in.height) + " " + (format ? format : "?");
  }
  const char* format = av_get_sample_fmt_name(static_cast<AVSampleFormat>(in.format));
  return std::to_string(in.sampleRate) + " Hz " + LayoutText(in.layout.get()) + " " + (format ? format : "?");
}

// Only an unspecified order is replaced. A frame claiming 2 channels gets the default two-channel
// layout, and one claiming 0 gets the one-channel layout.
void GiveDefaultLayout(AVFrame& frame) {
  if (frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) return;
  const int channels = std::max(1, frame.ch_layout.nb_channels);
  av_channel_layout_uninit(&frame.ch_layout);
  av_channel_layout_default(&frame.ch_layout, channels);
}

void StartEncodeThread(EncodeStage& stage) {
  // A thread starts only for an open encoder, and only when the stage has none.
  if (stage.encoder && avcodec_is_open(stage.encoder.get()) && !stage.thread)
    stage.thread = std::make_unique<EncodeThread>(stage.encoder.get(), stage.sink);
}

bool EndEncodeThread(EncodeStage& stage, bool dropQueued, AVFormatContext* output, std::string& error) {
  if (!stage.thread) return true;
  // The packets made before the end are written even when ending failed, and the thread is
  // released either way. An end error is kept over a write error.
  const bool ended = stage.thread->End(dropQueued, error);
  std::string writeError;
  const bool written = WriteThreadsPackets(stage, output, writeError);
  stage.thread.reset();
  if (!ended) return false;
  if (!written) error = writeError;
  return written;
}

bool EncodeAndWrite(EncodeStage& stage, AVFrame* frame, AVFormatContext* output, AVPacket* packet,
                    std::string& error) {
  // Without an active frame queue, frames go straight to the encoder.
  if (!stage.audioFrames.Active()) return SendAndWrite(stage, frame, output, packet, error);
  if (frame && !stage.audioFrames.Push(*frame)) {
    error = "Out of memory";
    return false;
  }
  // One frame is reused for every cut and emptied after each send. A failed allocation is reported
  // like a failed Pop.
  Frame cut = MakeFrame();
  bool failed = !cut;
  // A null frame marks the end: Pop then releases the short remainder, and after it the encoder is
  // flushed with a null frame.
  while (!failed && stage.audioFrames.Pop(frame == nullptr, *cut, failed)) {
    const bool sent = SendAndWrite(stage, cut.get(), output, packet, error);
    av_frame_unref(cut.get());
    if (!sent) return false;
  }
  if (failed) {
    error = "Out of memory";
    return false;
  }
  return frame || SendAndWrite(stage, nullptr, output, packet, error);
}

}  // namespace ff
