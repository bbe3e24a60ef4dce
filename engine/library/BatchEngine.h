#pragma once
// The engine library's IMediaEngine: the task list, its checks, and the runs over it.
//
// The probe and the checks of an added task run in the probe process, so that a source that
// crashes or hangs a decoder fails its own add and nothing else.
//
// Ownership: owns the probe process, the probe and the current run. Threading: as IMediaEngine (one
// controlling thread); the run's events come from its worker threads.

#include <memory>
#include <string>
#include <vector>

#include "engine/api/MediaEngine.h"
#include "engine/library/BatchRun.h"
#include "engine/library/ProbeProcess.h"
#include "engine/library/ProbeProxy.h"
#include "engine/library/WorkerProcess.h"

class BatchEngine final : public IMediaEngine {
 public:
  BatchEngine();
  ~BatchEngine() override;

  void SetEvents(TEngineEvents events) override { events_ = std::move(events); }
  TAVProbe& Probe() override { return probe_; }

  void SetLogLevel(TLogLevel level) override { live_.logLevel = level; }
  // Applies from the next run: a worker can lower its own priority but not raise it again.
  void SetThreadPriority(TThreadPriority priority) override { priority_ = priority; }
  void SetPreview(bool on) override { live_.preview = on; }

  int AddInputFile(const std::string& fileName, const TInputOptions& options) override;
  bool SetOutputFile(int id, const std::string& fileName, const TOutputOptions& options) override;
  bool SetKeepExistingOutput(int id, bool keep) override;
  void RemoveInputFile(int id) override;
  void ClearInputFiles() override;
  int InputFileCount() const override { return static_cast<int>(tasks_.size()); }

  void StartConvert(int concurrent) override;
  void PauseConverting() override;
  void ResumeConverting() override;
  void BreakConverting() override;
  bool IsConverting() const override { return run_ && !run_->Ended(); }

  std::string LastError() const override { return lastError_; }
  TMessage LastMessage() const override { return lastMessage_; }

 private:
  BatchTask* Find(int id);  // null for none
  void SetError(const std::string& englishText, const TMessage& coded = {});
  // Starts a conversion worker ahead of the next run, when there is none.
  void StartSpare();

  TEngineEvents events_;
  // It remembers what the probe read of each source, so that adding a task from it need not open
  // it again.
  ProbeProcess probeProcess_;
  ProbeProxy probe_;
  LiveSettings live_;
  TThreadPriority priority_ = TThreadPriority::Normal;
  std::vector<BatchTask> tasks_;  // in the order they convert
  int nextId_ = 0;
  // A conversion worker started with the engine and again with the first task added after a run,
  // so that it has loaded its libraries by the time the run starts; handed to the run.
  std::unique_ptr<WorkerProcess> spare_;
  std::string lastError_;
  TMessage lastMessage_;
  std::unique_ptr<BatchRun> run_;  // last: destroyed (stopped and joined) before the rest
};
