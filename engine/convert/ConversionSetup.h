#pragma once
// The set-up that a conversion, the output preview and the checks before a run share: the records'
// option lines, the source opened and its output's streams planned as the records ask, the clip
// cut from it, the decoders of the streams converted, and the output container with what its
// stages need to know. Kept in one place so that the preview shows what the conversion makes and
// the checks refuse what the conversion would refuse.
//
// ConversionSetup owns every FFmpeg object it opens and refers to the records it was made from,
// which must outlive it; one thread at a time.

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/Options.h"
#include "engine/common/FFmpegLog.h"
#include "engine/common/FFmpegPtr.h"
#include "engine/convert/EncodeStage.h"
#include "engine/convert/picture/Interlace.h"
#include "engine/convert/streams/InputSource.h"
#include "engine/convert/streams/OptionLines.h"
#include "engine/convert/streams/StreamPlan.h"
#include "engine/convert/subtitles/SubtitleFiles.h"

namespace ff {

// The part of the source that is converted, in source time (microseconds).
struct ClipWindow {
  int64_t startUs = 0;
  int64_t endUs = INT64_MAX;
  int64_t shiftUs = 0;  // subtracted from every time stamp unless the source's are kept
  bool seek = false;    // the clip starts later than the source: reading seeks to its start

  // The clip in the timeline that reaches the filters (source time less the shift), seconds;
  // negative: open.
  double TrimStartSec() const { return seek ? (startUs - shiftUs) / 1e6 : -1; }
  double TrimEndSec() const { return endUs != INT64_MAX ? (endUs - shiftUs) / 1e6 : -1; }
};

// The window the records cut from a source whose container starts at sourceStartUs.
ClipWindow ClipWindowOf(const TInputOptions& input, const TOutputOptions& output, int64_t sourceStartUs);

struct ConversionSetup {
  // Reads the records' option lines.
  ConversionSetup(const TInputOptions& inputRecord, const TOutputOptions& outputRecord);
  ConversionSetup(const ConversionSetup&) = delete;
  ConversionSetup& operator=(const ConversionSetup&) = delete;

  const TInputOptions& input;
  const TOutputOptions& output;
  // "vn" and "an" count as used: the opening and the plan take them.
  std::vector<OptionLine> inputLines;
  std::vector<OptionLine> outputLines;
  InputSource source;
  StreamPlan plan;
  ClipWindow window;
  std::vector<SubtitleFile> subtitleFiles;  // those that go with the source, and the record's
  BurnReading burn;                         // what the record burns into the picture
  InterlaceFinding interlace;  // looked for when the video is converted, unless the record says never
  ScopedLogOwner outLog;       // outlives the output context: freeing it logs
  OutputContext out;
};

// Opens the source as the input record and its option lines ask; "vn" leaves its video out
// (request.dropVideo is set from the lines). False with `error` set.
bool OpenRecordSource(const TInputOptions& input, std::vector<OptionLine>& inputLines, InputRequest request,
                      const Note& note, InputSource& source, std::string& error);

// Opens the source, plans the output's streams and cuts the clip window. False with `error` set;
// source.refusal or plan.refusal then says why, when it has a code.
bool OpenAndPlan(ConversionSetup& setup, const InputRequest& request, const Note& note, std::string& error);

// Opens the decoders of the streams that are converted (a stream copied or left out has none), and
// looks for fields in a converted picture.
bool OpenConvertedDecoders(ConversionSetup& setup, bool video, bool audio, int videoThreads,
                           const LogSink* sink, std::string& error);

// The planned muxer's container for the file at `path` (null: nothing is ever written to it), its
// messages going to `sink`.
bool MakeOutputContext(ConversionSetup& setup, const char* path, const LogSink* sink, std::string& error);

// What both stages need to know of the run, the clip's trim included; for MakeOutputContext's
// container.
StageContext StageContextOf(ConversionSetup& setup, int encoderThreads, const Note& note,
                            const LogSink* sink);

}  // namespace ff
