#pragma once
// The batch conversion engine as the shared library "brelvane_engine" exports it. The GUI side
// (TFFmpegVCL) loads the library at run time and talks to it only through this interface, so the
// window program does not link FFmpeg. Plain C++: no Qt, no FFmpeg headers.
//
// Threading: every method is called from one controlling thread (the GUI thread). The callbacks
// in TEngineEvents are invoked on the engine's worker threads; the receiver must hand them over
// to its own thread and must not block in them. Whatever the callbacks reach must outlive the run:
// a worker may still be inside the last callback when the end of the run has been seen, so
// destroy (or stop and wait for) the engine before what receives its events.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/api/Message.h"
#include "engine/api/Options.h"
#include "engine/api/Probe.h"

// Tasks are named by the id AddInputFile gave them: it stays the task's while others are removed,
// and ids are given anew from 0 once the list is cleared.
struct TEngineEvents {
  // position and total in ms (total: the clip length when one is set, else the source's duration,
  // 0 or less when unknown), frame rate of the encoding, output size in bytes so far.
  std::function<void(int id, int64_t positionMs, int64_t totalMs, int frameRate, int64_t outputBytes)>
      OnProgress;
  // One line, no line end. level is a TLogLevel ordinal (1 Error .. 4 All). id -1: not a task's.
  std::function<void(int id, int level, const std::string& message)> OnLog;
  // For each task that ran (finished/failed flags), then once with id -1 for the whole run.
  // outputFile: where the task's output was kept: its output name, the next free "_(new_N)" name
  // when it could not replace a file there, or its "_(partial)" name when it was stopped; empty
  // when nothing was kept (a failure, a stop before writing, the end of the run).
  std::function<void(int id, bool finished, bool failed, const std::string& message,
                     const std::string& outputFile)>
      OnTerminate;
  // Just before OnTerminate of a failed task, on the same thread: its message as a code with its
  // arguments, for a receiver that words it in its own language (None when it has no code).
  std::function<void(int id, const TMessage& message)> OnFailureMessage;
  // A downscaled frame of the file being converted, only while the preview is on.
  std::function<void(int id, const TFramePicture& frame)> OnPreviewFrame;
  // After PauseConverting, once for each running task when its conversion has actually stopped:
  // from then until ResumeConverting (or a stop) it reports no progress and takes no CPU. A pause
  // is asked for at once but takes hold only where the conversion next looks (between packets).
  std::function<void(int id)> OnPaused;
};

class IMediaEngine {
 public:
  virtual ~IMediaEngine() = default;  // stops a run and joins every worker first

  virtual void SetEvents(TEngineEvents events) = 0;  // before StartConvert
  virtual TAVProbe& Probe() = 0;

  virtual void SetLogLevel(TLogLevel level) = 0;
  virtual void SetThreadPriority(TThreadPriority priority) = 0;
  virtual void SetPreview(bool on) = 0;

  // Returns the new task's id (0 or more), or a negative number with LastError() set. Tasks convert
  // in the order they were added.
  virtual int AddInputFile(const std::string& fileName, const TInputOptions& options) = 0;
  // Checks up front what can be checked; false with LastError() set.
  virtual bool SetOutputFile(int id, const std::string& fileName, const TOutputOptions& options) = 0;
  // The user asked never to replace an existing file with this task's output (the records say
  // Overwrite whenever the name is free): a file found under the name at the end is kept and the
  // output takes the next free "_(new_N)" name. Off until set; false for an id of no task.
  virtual bool SetKeepExistingOutput(int id, bool keep) = 0;
  virtual void RemoveInputFile(int id) = 0;  // that task alone; an unknown id: nothing
  virtual void ClearInputFiles() = 0;
  virtual int InputFileCount() const = 0;

  // Returns at once; converts every task, at most `concurrent` at the same time.
  virtual void StartConvert(int concurrent) = 0;
  virtual void PauseConverting() = 0;  // returns at once; OnPaused tells when it holds
  virtual void ResumeConverting() = 0;
  virtual void BreakConverting() = 0;
  virtual bool IsConverting() const = 0;

  virtual std::string LastError() const = 0;
  // LastError() as a code with its arguments, for a window that words it in its own language.
  virtual TMessage LastMessage() const { return UncodedMessage(LastError()); }
};

// Exported by the library with C linkage.
//   brelvane_engine_check: 0 when the FFmpeg libraries found at run time have the major versions
//   the engine was built against; otherwise non-zero with a text naming the library.
//   brelvane_engine_create: a new engine, owned by the caller (delete it).
//   brelvane_engine_remove_temporary_files: removes the temporary files of the conversions under
//   way, for a process about to end without stopping them; async-signal-safe.
// The window program looks them up by name at run time; the command line and the tests link them.
#if defined(_WIN32)
#define BRELVANE_ENGINE_EXPORT __declspec(dllexport)
#else
#define BRELVANE_ENGINE_EXPORT __attribute__((visibility("default")))
#endif
extern "C" {
BRELVANE_ENGINE_EXPORT int brelvane_engine_check(char* errorText, int errorTextSize);
BRELVANE_ENGINE_EXPORT IMediaEngine* brelvane_engine_create();
BRELVANE_ENGINE_EXPORT void brelvane_engine_remove_temporary_files();
using BrelvaneEngineCheckFn = decltype(&brelvane_engine_check);
using BrelvaneEngineCreateFn = decltype(&brelvane_engine_create);
using BrelvaneEngineRemoveTemporaryFilesFn = decltype(&brelvane_engine_remove_temporary_files);
}
inline constexpr const char* kEngineCheckSymbol = "brelvane_engine_check";
inline constexpr const char* kEngineCreateSymbol = "brelvane_engine_create";
inline constexpr const char* kEngineLibraryBaseName = "brelvane_engine";  // libbrelvane_engine.so
