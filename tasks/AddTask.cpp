/*
 * The probe-build-register path for every kind of add. AddTask loads the file into the engine's
 * probe and reads its stream facts into a ProbeView. It then asks the caller's callback for
 * settings and passes them to BuildTask, and to RegisterTask when registering is asked for.
 * RegisterTask reports a refusal through error and message.
 */
#include "tasks/AddTask.h"

AddTaskResult AddTask(IMediaEngine& engine, const std::string& fileName, const TaskSettingsFor& settingsFor,
                      const NamingContext& naming, Registration registration) {
  AddTaskResult result;
  TAVProbe& probe = engine.Probe();
  // A failed load returns before the closer exists, so the probe is closed only once it holds a
  // file.
  if (!probe.LoadFile(fileName, std::string())) {
    result.outcome = AddOutcome::NotLoaded;
    result.error = probe.LastError();
    result.message = probe.LastMessage();
    return result;
  }
  ProbeCloser closer(probe);

  const TFileStreamInfo info = probe.GetFileStreamInfo();
  const ProbeView source{probe.GetFileName(), probe.GetFormatName(), info.Duration, info.AudioTracks,
                         info.SubtitleTracks};
  const std::optional<DialogSnapshot> settings = settingsFor(source);
  // No settings leaves the outcome at its default, Cancelled, with an empty task.
  if (!settings) return result;

  result.task = BuildTask(*settings, source, probe.GetFileSize(), naming);
  result.outcome = registration == Registration::Register
                       ? RegisterTask(engine, result.task, result.error, &result.message)
                       : AddOutcome::Built;
  return result;
}

NewTask BuildTask(const DialogSnapshot& settings, const ProbeView& source, int64_t sourceBytes,
                  const NamingContext& naming) {
  NewTask task;
  task.durationUs = source.durationUs;
  task.sourceBytes = sourceBytes;
  task.audioTracks = source.audioTracks;
  task.subtitleTracks = source.subtitleTracks;
  task.keepExistingOutput = !settings.overwriteChecked;
  task.output = BuildOutputOptions(settings, source, naming);
  task.input = BuildInputOptions(settings, source);
  return task;
}

AddOutcome RegisterTask(IMediaEngine& engine, NewTask& task, std::string& error, TMessage* message) {
  // Cleared first so that every refusal leaves the task marked as unregistered.
  task.index = -1;
  const int index = engine.AddInputFile(task.input.FileName, task.input);
  if (index < 0) {
    error = engine.LastError();
    if (message) *message = engine.LastMessage();
    return AddOutcome::InputRefused;
  }
  if (!engine.SetOutputFile(index, task.output.FileName, task.output)) {
    error = engine.LastError();
    if (message) *message = engine.LastMessage();
    // The input is taken back so that the engine is not left holding an input with no output.
    engine.RemoveInputFile(index);
    return AddOutcome::OutputRefused;
  }
  engine.SetKeepExistingOutput(index, task.keepExistingOutput);
  task.index = index;
  return AddOutcome::Added;
}
