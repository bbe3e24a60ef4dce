#pragma once
// One output stream: the filters from the decoded source frames to what its encoder takes, the
// encoder and the muxer's stream. Owns its FFmpeg objects; one thread at a time.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/Options.h"
#include "engine/common/ChannelLayout.h"
#include "engine/common/FilterPipe.h"
#include "engine/convert/EncodeThread.h"
#include "engine/convert/output/EncoderChoice.h"
#include "engine/convert/picture/ColourDescription.h"
#include "engine/convert/picture/HdrMetadata.h"
#include "engine/convert/picture/Interlace.h"
#include "engine/convert/picture/ToneMap.h"
#include "engine/convert/sound/AudioFrameQueue.h"
#include "engine/convert/streams/InputSource.h"
#include "engine/convert/streams/OptionLines.h"
#include "engine/convert/streams/StreamPlan.h"
#include "engine/convert/subtitles/SubtitleBurn.h"

namespace ff {

// What the filters' source takes: frames of other parameters need new filters.
struct FilterInput {
  int width = 0, height = 0;  // video
  AVRational sampleAspect{1, 1};
  int sampleRate = 0;  // audio
  ChannelLayout layout;
  int format = -1;  // pixel or sample format
};

struct EncodeStage {
  ScopedLogOwner encoderLog;  // outlives the encoder: freeing it logs
  FilterPipe filters;
  CodecContext encoder;
  AVStream* stream = nullptr;  // owned by the output context
  int64_t framesEncoded = 0;

  AVMediaType kind = AVMEDIA_TYPE_UNKNOWN;
  const LogSink* sink = nullptr;
  FilterInput input;
  // Of the frames given to the filters: the source stream's for video, one sample's for audio.
  AVRational inputTimeBase{0, 1};
  // The filters with their output held to the encoder's parameters, for rebuilds.
  std::string rebuildChain;
  AudioFrameQueue audioFrames;  // for encoders of a fixed frame size
  int64_t lastMuxDts = AV_NOPTS_VALUE;
  // Asked between the packets of the encoder's drain at the end: true leaves the rest undrained
  // (a stop does not wait for a look-ahead of many frames to be encoded).
  std::function<bool()> stopDraining;
  // Video: what the output's pixels mean (also its tags), and the HDR source's mapping to SDR,
  // which the decoded frames go through before the filters.
  ColourDescription outputColour;
  std::unique_ptr<ToneMap> toneMap;
  Frame toneMapped;
  // An HDR source kept as HDR: its mastering display and content light, for the encoder and the
  // output stream.
  HdrMetadata hdr;
  // Video: deinterlaced, or its fields kept.
  InterlacePlan interlace;
  // Video: the subtitle track burned into the picture; null: none.
  std::unique_ptr<SubtitleBurn> burn;
  // Video: the encoder on a thread of its own while frames come (StartEncodeThread); null: the
  // encoder runs on the conversion's thread, as it does for the drain at the end.
  std::unique_ptr<EncodeThread> thread;

  EncodeStage() = default;
  EncodeStage(const EncodeStage&) = delete;
  EncodeStage& operator=(const EncodeStage&) = delete;
  ~EncodeStage() {
    thread.reset();  // gives the encoder back
    EndBeforeFree(encoder.get(), framesEncoded);
  }
};

// What both stages need to know of the run.
struct StageContext {
  const TOutputOptions& record;
  const StreamPlan& plan;
  const InputSource& source;
  AVFormatContext* output;
  std::vector<OptionLine>& lines;
  int encoderThreads;
  const Note& note;
  const LogSink* sink;
  // The clip in the timeline that reaches the filters (source time less the shift), seconds;
  // negative: open.
  double trimStartSec;
  double trimEndSec;
  // Where both streams begin on the filters' clock, seconds, in a container that keeps no start of
  // its own; negative: each where it begins in the source.
  double commonStartSec = -1;
  // The container cannot tell players of the audio encoder's delay: it is cut from the sound.
  bool cutEncoderDelay = false;
  // Whether the source's picture is made of fields, and which comes first.
  InterlaceFinding interlace;
  // Subtracted from the source's time stamps on their way to the filters, microseconds.
  int64_t filterShiftUs = 0;
  // The record's burn choice, read against the source and its subtitle files.
  const BurnReading& burn;
};

bool SetUpVideoStage(const StageContext& context, EncodeStage& stage, std::string& error);
// `decoder`: the sound track's, one of several the output may hold.
bool SetUpAudioStage(const StageContext& context, const AVCodecContext& decoder, EncodeStage& stage,
                     std::string& error);

// Whether the filters take this decoded frame as it is. A frame that they do not take (a change of
// frame size, pixel format, sample rate, channels or sample format in the source) needs
// RebuildFilters, after the old filters have been drained.
bool FiltersTake(const EncodeStage& stage, const AVFrame& frame);
bool RebuildFilters(EncodeStage& stage, const AVFrame& frame, std::string& error);
// "352x288 yuv420p", "44100 Hz mono s16p".
std::string DescribeFilterInput(AVMediaType kind, const FilterInput& input);

// Audio frames without a channel layout get FFmpeg's usual one for their channel count, as the
// filters' source is told.
void GiveDefaultLayout(AVFrame& frame);

// Gives one decoded frame (nullptr: the end) to the stage's filters, through the tone mapping when
// the source is HDR. The frame is taken over (left empty) as av_buffersrc_add_frame does.
bool SendToFilters(EncodeStage& stage, AVFrame* frame, std::string& error);

// Moves the stage's encoder onto a thread of its own: from here on EncodeAndWrite queues the frames
// and writes what the encoder has made so far.
void StartEncodeThread(EncodeStage& stage);
// Ends the stage's encode thread and writes every packet it made; `dropQueued` (a stop) leaves the
// frames it had not taken yet. The encoder is on the conversion's thread again.
bool EndEncodeThread(EncodeStage& stage, bool dropQueued, AVFormatContext* output, std::string& error);

// Sends one filtered frame (nullptr flushes) to the encoder and writes every packet it gives.
bool EncodeAndWrite(EncodeStage& stage, AVFrame* frame, AVFormatContext* output, AVPacket* packet,
                    std::string& error);

}  // namespace ff
