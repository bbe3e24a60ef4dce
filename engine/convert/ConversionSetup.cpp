/*
 * Builds the pieces of a conversion step by step. The constructor parses the option lines.
 * OpenAndPlan opens the source, plans the streams and derives the clip window, subtitle files and
 * burn choice. OpenConvertedDecoders opens the decoders and looks for interlacing,
 * MakeOutputContext creates the muxer's context, and StageContextOf gathers everything for the
 * encode stages. Each step reads what the earlier ones stored in the ConversionSetup.
 */
#include "engine/convert/ConversionSetup.h"

#include <algorithm>

#include "engine/common/PhaseTimes.h"

namespace ff {

ClipWindow ClipWindowOf(const TInputOptions& input, const TOutputOptions& output, int64_t sourceStartUs) {
  ClipWindow window;
  window.seek = input.StartTime > 0;
  // StartTime and Duration are milliseconds, and a negative StartTime counts as zero. Example: a
  // container starting at 1,000,000 µs, with StartTime 2500 and Duration 10000, gives startUs
  // 3,500,000 and endUs 13,500,000. shiftUs is also 3,500,000 unless timestamps are kept.
  window.startUs = sourceStartUs + std::max(0, input.StartTime) * int64_t{1000};
  if (output.Duration > 0) window.endUs = window.startUs + output.Duration * int64_t{1000};
  window.shiftUs = output.CopyTimestamp ? 0 : window.startUs;
  return window;
}

ConversionSetup::ConversionSetup(const TInputOptions& inputRecord, const TOutputOptions& outputRecord)
    : input(inputRecord),
      output(outputRecord),
      inputLines(ParseOptionLines(inputRecord.ExtOptions)),
      outputLines(ParseOptionLines(outputRecord.ExtOptions)) {
  for (auto* lines : {&inputLines, &outputLines})
    for (auto& line : *lines)
      if (line.BaseName() == "vn" || line.BaseName() == "an") line.used = true;
}

bool OpenRecordSource(const TInputOptions& input, std::vector<OptionLine>& inputLines, InputRequest request,
                      const Note& note, InputSource& source, std::string& error) {
  // `request` is a copy, so setting dropVideo here does not reach the caller's request.
  request.dropVideo = HasFlag(inputLines, "vn");
  return OpenInputSource(input, inputLines, request, note, source, error);
}

bool OpenAndPlan(ConversionSetup& setup, const InputRequest& request, const Note& note, std::string& error) {
  if (!OpenRecordSource(setup.input, setup.inputLines, request, note, setup.source, error) ||
      !PlanStreams(setup.output, setup.source, note, setup.plan, error))
    return false;
  // The window comes after the opening because it needs the container's start time.
  setup.window = ClipWindowOf(setup.input, setup.output, setup.source.StartUs());
  setup.subtitleFiles = FindSubtitleFiles(setup.input.FileName, setup.output.SubtitleFiles);
  // A burn choice is read only when the plan chose a muxer.
  if (setup.plan.muxer)
    setup.burn = ReadBurnChoice(setup.output.SubtitleBurn, *setup.source.format, setup.subtitleFiles,
                                *setup.plan.muxer);
  return true;
}

bool OpenConvertedDecoders(ConversionSetup& setup, bool video, bool audio, int videoThreads,
                           const LogSink* sink, std::string& error) {
  if (!OpenDecoders(setup.source, video, audio, videoThreads, setup.inputLines, sink, error)) return false;
  // Fields are looked for only when video is decoded and the record does not say never. When the
  // clip seeks, the search starts at the clip's start, so it judges the part that is converted.
  if (video && static_cast<DeinterlaceChoice>(setup.output.Deinterlace) != DeinterlaceChoice::Never) {
    phases::Mark("decoders opened");
    setup.interlace = FindInterlace(setup.source, setup.inputLines,
                                    setup.window.seek ? std::optional(setup.window.startUs) : std::nullopt);
    phases::Mark("fields checked");
  }
  return true;
}

bool MakeOutputContext(ConversionSetup& setup, const char* path, const LogSink* sink, std::string& error) {
  AVFormatContext* raw = nullptr;
  const int err = avformat_alloc_output_context2(&raw, setup.plan.muxer, nullptr, path);
  if (err < 0 || !raw) {
    error = "Cannot set up the container \"" + setup.plan.muxerName + "\": " + ErrorText(err);
    return false;
  }
  // outLog is declared before out, so it is destroyed after it, and freeing the context can still
  // log.
  setup.out.reset(raw);
  setup.outLog = ScopedLogOwner(raw, sink);
  return true;
}

StageContext StageContextOf(ConversionSetup& setup, int encoderThreads, const Note& note,
                            const LogSink* sink) {
  // The trim times are in the filters' timeline, after the window's shift.
  StageContext context{setup.output,
                       setup.plan,
                       setup.source,
                       setup.out.get(),
                       setup.outputLines,
                       encoderThreads,
                       note,
                       sink,
                       setup.window.TrimStartSec(),
                       setup.window.TrimEndSec(),
                       -1,
                       false,
                       setup.interlace,
                       setup.window.shiftUs,
                       setup.burn};
  return context;
}

}  // namespace ff
