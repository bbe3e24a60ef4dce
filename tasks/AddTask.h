#pragma once
// Making and registering a task, one way for every path that adds one: the window's single and
// batch adds, a task's edit, a later run, and the command line. BuildTask makes a task's records
// from its settings and its source; RegisterTask hands them to the engine (input, then output,
// then whether an existing file must be kept), taking the input back when the output is refused;
// AddTask probes a file, asks for its settings and does both. Plain C++ over the engine's
// interface and the option builder.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "builder/OptionBuilder.h"
#include "engine/api/MediaEngine.h"

struct NewTask {
  TInputOptions input;
  TOutputOptions output;
  int64_t durationUs = 0;   // the source's, as the probe read it; 0 or less when unknown
  int64_t sourceBytes = 0;  // the source file's size
  // The source's tracks as the probe listed them, for telling what becomes of each.
  std::vector<TTrackInfo> audioTracks{};
  std::vector<TTrackInfo> subtitleTracks{};
  int index = -1;  // the engine's id for the task once registered
  // The overwrite box was unticked (--no-overwrite): the records say Overwrite whenever the name
  // was free, so the engine is told on its own never to replace a file that appears under it.
  bool keepExistingOutput = false;
};

// The task for `source` with `settings`: both records, named against what `naming` holds, and every
// per-task setting the engine is told apart from the records. Not registered (index -1).
NewTask BuildTask(const DialogSnapshot& settings, const ProbeView& source, int64_t sourceBytes,
                  const NamingContext& naming);

enum class AddOutcome {
  Added,          // registered under task.index
  Built,          // records built; registering was not asked for
  Cancelled,      // no settings were given (the dialog was cancelled)
  NotLoaded,      // the probe cannot read the file; error is the probe's
  InputRefused,   // the engine refused the input; error is the engine's
  OutputRefused,  // the engine refused the output and the input was taken back; error is the engine's
};

struct AddTaskResult {
  AddOutcome outcome = AddOutcome::Cancelled;
  std::string error;
  TMessage message;  // error as a code with its arguments, for a window to word
  NewTask task;      // records and source facts from Built on
};

// The settings for the source now loaded in the engine's probe; nothing to add no task.
using TaskSettingsFor = std::function<std::optional<DialogSnapshot>(const ProbeView& source)>;

enum class Registration { Register, RecordsOnly };

// The probe is closed again before this returns, also when the settings or the builder throw.
AddTaskResult AddTask(IMediaEngine& engine, const std::string& fileName, const TaskSettingsFor& settingsFor,
                      const NamingContext& naming, Registration registration = Registration::Register);

// Registers a task made by BuildTask (or the window's records-only AddTask): Added (task.index, its id,
// set), InputRefused or OutputRefused, with the engine's text in error.
// RegisterTask also gives the engine's message coded when `message` is given.
AddOutcome RegisterTask(IMediaEngine& engine, NewTask& task, std::string& error, TMessage* message = nullptr);
