#pragma once
// Conversion of one task from its input and output records to a finished file: the media core's
// entry point for the batch engine and for tests.
//
// Threading: RunTranscode runs on the calling thread until the task ends; several may run at once
// on different threads. Callbacks are invoked on that thread and must not block.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/api/Message.h"
#include "engine/api/Options.h"
#include "engine/api/Probe.h"
#include "engine/convert/streams/PauseStop.h"

namespace ff {
class KnownSources;
}

struct TranscodeSettings {
  int encoderThreads = 0;  // threads per encoder; 0: FFmpeg's choice
  int decoderThreads = 0;  // threads of the video decoder; 0: FFmpeg's choice
  // The user asked never to replace an existing file (the record's Overwrite only says that the
  // name it holds may be written): a file found under it at the end keeps its name and the output
  // takes the next free "_(new_N)" name.
  bool keepExistingOutput = false;
  // Files never replaced by the output (every source of the batch); may be null.
  const std::vector<std::string>* untouchable = nullptr;
};

struct TranscodeCallbacks {
  // At most about four times a second, and once at the end. totalMs: clip length when the record
  // sets one, else the source's duration; 0 or less when unknown.
  std::function<void(int64_t positionMs, int64_t totalMs, int frameRate, int64_t outputBytes)> progress;
  // One line each, no line end; FFmpeg's own messages of this conversion included. Called one line
  // at a time, though not always on the calling thread: FFmpeg's decoder and encoder threads log.
  std::function<void(TLogLevel level, const std::string& line)> log;
  // Asked now and then; when true, previewFrame gets a downscaled frame a few times a second.
  std::function<bool()> wantPreview;
  std::function<void(const TFramePicture& frame)> previewFrame;
};

struct TranscodeResult {
  bool finished = false;   // reached the end of the source or clip
  bool failed = false;     // an error; message carries FFmpeg's text
  std::string message;     // a stopped conversion has neither flag set
  std::string outputFile;  // where the output was kept; empty when nothing was
  TMessage coded;          // a failure's message as a code with its arguments, when it has one
};

// The output is written under a temporary name in its folder and renamed at the end; a failure
// removes the temporary file and leaves an existing output untouched. A stop closes the output
// properly (playable up to where it stopped) and keeps it under the output's name with
// "_(partial)" before the extension, never replacing a file.
TranscodeResult RunTranscode(const TInputOptions& input, const TOutputOptions& output,
                             const TranscodeSettings& settings, PauseStop& control,
                             const TranscodeCallbacks& callbacks);

// What can be checked before a run. False with error set. With `known`, a source that an earlier
// opening read and that has not changed since is judged from what that opening found instead of
// being opened again, when the record opens it the same way.
// `coded`, when given, gets the refusal as a code with its arguments (None when it has no code).
bool CheckInput(const TInputOptions& input, std::string& error, const ff::KnownSources* known = nullptr,
                TMessage* coded = nullptr);
bool CheckOutput(const TInputOptions& input, const TOutputOptions& output, std::string& error,
                 const ff::KnownSources* known = nullptr, TMessage* coded = nullptr);
