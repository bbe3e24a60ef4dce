/*
 * Keeps the conversion task list and controls the runs over it. Adding a task or setting its
 * output first asks the probe process to check it, and only settings it accepts are stored.
 * StartConvert hands a copy of the list, the settings and any spare worker to a new BatchRun,
 * which converts on its own threads while pause, resume and stop are passed on to it. Failures are
 * kept for LastError and LastMessage.
 */
#include "engine/library/BatchEngine.h"

#include <algorithm>
#include <thread>

#include "engine/library/WorkerProcess.h"

// probeProcess_ is declared before probe_, so it is built first and probe_ can take it.
BatchEngine::BatchEngine() : probeProcess_(WorkerExecutablePath()), probe_(probeProcess_) { StartSpare(); }

void BatchEngine::StartSpare() {
  // While a run is going no spare is started; the spare is only handed over by the next
  // StartConvert.
  if (spare_ || IsConverting()) return;
  auto spare = std::make_unique<WorkerProcess>(WorkerExecutablePath());
  // One that cannot start now is started by the run, which reports why.
  if (std::string error; spare->Start(error)) spare_ = std::move(spare);
}

// Stops and joins the run before any other member goes.
BatchEngine::~BatchEngine() { run_.reset(); }

void BatchEngine::SetError(const std::string& englishText, const TMessage& coded) {
  lastError_ = englishText;
  // A message without a code is made from the English text.
  lastMessage_ = coded.HasCode() ? coded : UncodedMessage(englishText);
}

int BatchEngine::AddInputFile(const std::string& fileName, const TInputOptions& options) {
  StartSpare();
  BatchTask task;
  task.input = options;
  task.input.FileName = fileName;
  worker::ProbeRequest check;
  check.op = worker::ProbeOp::CheckInput;
  check.input = task.input;
  // The check comes before an id is given, so a rejected file uses no id.
  if (const worker::ProbeReply reply = probeProcess_.Ask(check, fileName); !reply.ok) {
    SetError(reply.error, reply.message);
    return -1;
  }
  // Ids keep rising after removals and start again from 0 only after ClearInputFiles.
  task.id = nextId_++;
  tasks_.push_back(std::move(task));
  return tasks_.back().id;
}

bool BatchEngine::SetOutputFile(int id, const std::string& fileName, const TOutputOptions& options) {
  BatchTask* found = Find(id);
  if (!found) {
    SetError("There is no task " + std::to_string(id));
    return false;
  }
  BatchTask& task = *found;
  TOutputOptions output = options;
  output.FileName = fileName;
  worker::ProbeRequest check;
  check.op = worker::ProbeOp::CheckOutput;
  check.input = task.input;
  check.output = output;
  // The output is checked against the task's input options; a rejected output leaves the one set
  // before unchanged.
  if (const worker::ProbeReply reply = probeProcess_.Ask(check, task.input.FileName); !reply.ok) {
    SetError(reply.error, reply.message);
    return false;
  }
  task.output = std::move(output);
  task.outputSet = true;
  return true;
}

bool BatchEngine::SetKeepExistingOutput(int id, bool keep) {
  BatchTask* task = Find(id);
  if (!task) {
    SetError("There is no task " + std::to_string(id));
    return false;
  }
  task->keepExistingOutput = keep;
  return true;
}

void BatchEngine::RemoveInputFile(int id) {
  // An unknown id changes nothing and sets no error.
  std::erase_if(tasks_, [id](const BatchTask& task) { return task.id == id; });
}

void BatchEngine::ClearInputFiles() {
  tasks_.clear();
  nextId_ = 0;
}

BatchTask* BatchEngine::Find(int id) {
  const auto found =
      std::find_if(tasks_.begin(), tasks_.end(), [id](const BatchTask& task) { return task.id == id; });
  return found == tasks_.end() ? nullptr : &*found;
}

void BatchEngine::StartConvert(int concurrent) {
  if (IsConverting()) {
    SetError("A conversion is already running");
    return;
  }
  run_.reset();  // the last run has ended; this only joins its workers
  BatchSettings settings;
  // A request for 0 or fewer parallel conversions runs one.
  settings.concurrent = std::max(1, concurrent);
  settings.priority = priority_;
  // hardware_concurrency may return 0, so at least one core is assumed.
  settings.cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // The run converts a copy: the list may be cleared as soon as the run has ended.
  run_ = std::make_unique<BatchRun>(tasks_, settings, events_, live_, std::move(spare_));
}

void BatchEngine::PauseConverting() {
  if (IsConverting()) run_->Pause();
}

void BatchEngine::ResumeConverting() {
  // Unlike pause and stop, resume is passed on to a run that has already ended as well.
  if (run_) run_->Resume();
}

void BatchEngine::BreakConverting() {
  if (IsConverting()) run_->Stop();
}
