#pragma once
// One output stream: the filters from the decoded source frames to what its encoder takes, the
// encoder and the muxer's stream. Owns its FFmpeg objects; one thread at a time.

#include <string>
#include <vector>

#include "engine/api/Options.h"
#include "engine/convert/EncoderChoice.h"
#include "engine/convert/FilterPipe.h"
#include "engine/convert/InputSource.h"
#include "engine/convert/OptionLines.h"
#include "engine/convert/StreamPlan.h"

namespace ff {

struct EncodeStage {
  ScopedLogOwner encoderLog;  // outlives the encoder: freeing it logs
  FilterPipe filters;
  CodecContext encoder;
  AVStream* stream = nullptr;  // owned by the output context
  int64_t framesEncoded = 0;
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
};

bool SetUpVideoStage(const StageContext& context, EncodeStage& stage, std::string& error);
bool SetUpAudioStage(const StageContext& context, EncodeStage& stage, std::string& error);

// Sends one filtered frame (nullptr flushes) to the encoder and writes every packet it gives.
bool EncodeAndWrite(EncodeStage& stage, AVFrame* frame, AVFormatContext* output, AVPacket* packet,
                    std::string& error);

}  // namespace ff
