#pragma once
// What an output will hold: its muxer, a disc target, which of the source's streams go in and the
// encoders for them, after the adjustments that the container and this FFmpeg require.

#include <string>

#include "engine/api/Message.h"
#include "engine/api/Options.h"
#include "engine/convert/output/DiscTarget.h"
#include "engine/convert/output/EncoderChoice.h"
#include "engine/convert/streams/InputSource.h"

namespace ff {

struct StreamPlan {
  std::string muxerName;
  const AVOutputFormat* muxer = nullptr;
  const DiscTarget* disc = nullptr;
  bool video = false;
  bool audio = false;
  const AVCodec* videoEncoder = nullptr;
  const AVCodec* audioEncoder = nullptr;
  TMessage refusal;  // why planning failed, coded, when the source lacks what the output needs
};

// False with `error` when the output cannot be made from this source (no container for the
// name, an audio-only output from a source without audio, no encoder).
bool PlanStreams(const TOutputOptions& output, const InputSource& source, const Note& note, StreamPlan& plan,
                 std::string& error);
// The same from the streams an earlier opening of the source chose.
bool PlanStreams(const TOutputOptions& output, const StreamChoice& source, const Note& note, StreamPlan& plan,
                 std::string& error);

}  // namespace ff
