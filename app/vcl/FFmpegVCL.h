#pragma once
// The conversion component as the windows see it. It loads the engine library at run time
// (LoadAVLib), forwards the task and run operations to it and hands the engine's events over to
// the GUI thread, where the OnProgress / OnLog / OnTerminate / OnPreview* handlers run. It owns no
// window: the window code shows the preview frames it hands over.
//
// Ownership: owns the engine (and through it the probe, which it lends to the settings dialog).
// Threading: GUI thread only. Handlers set to nullptr receive nothing more, also for events already
// on their way. Destroying the component during a run stops the run first.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "engine/api/MediaEngine.h"

class QImage;

class TFFmpegVCL : public QObject {
  Q_OBJECT

 public:
  // Makes the engine from a library folder; tests hand in one that makes a fake engine.
  using EngineFactory = std::function<std::unique_ptr<IMediaEngine>(const QString& folder, QString& error)>;

  explicit TFFmpegVCL(QObject* parent = nullptr, EngineFactory factory = {});
  ~TFFmpegVCL() override;

  bool AVLibLoaded() const { return engine_ != nullptr; }
  // folder: where the engine library lies, ending in its separator.
  bool LoadAVLib(const QString& folder);
  // Starts reading the engine library's code, and FFmpeg's, into memory on a worker thread, so
  // that LoadAVLib on the GUI thread later finds it there. Nothing when the engine comes from
  // elsewhere or the file is missing; LoadAVLib reports the problems.
  void PreloadAVLib(const QString& folder);

  // The component's probe; before loading, one that fails every LoadFile.
  TAVProbe& Probe();
  // The loaded engine, for the task list's shared add-a-task code; throws before loading.
  IMediaEngine& Engine();

  void SetLogLevel(TLogLevel level);
  void SetPreview(bool on);
  TThreadPriority ThreadPriority() const { return priority_; }
  void SetThreadPriority(TThreadPriority priority);

  // A task's index here is the id the engine gave it (IMediaEngine): it stays the task's while
  // others are removed, so that removing or editing one task touches that task alone.
  int AddInputFile(const QString& fileName, const TInputOptions& options);
  bool SetOutputFile(int index, const QString& fileName, const TOutputOptions& options);
  // See IMediaEngine::SetKeepExistingOutput.
  void SetKeepExistingOutput(int index, bool keep);
  void RemoveInputFile(int index);
  void ClearInputFiles();

  void StartConvert(int concurrent);
  void PauseConverting();
  void ResumeConverting();
  void BreakConverting();
  bool IsConverting() const;

  QString LastErrMsg() const { return lastError_; }
  // The coded message of the failed task `index` whose end is being handled (the engine sends it
  // just before the end), taken out; without one, englishText as it stands.
  TMessage TakeFailureMessage(int index, const QString& englishText);

  // Event handlers, called on the GUI thread.
  std::function<void(int index, qint64 positionMs, qint64 totalMs, int frameRate, qint64 outputBytes)>
      OnProgress;
  std::function<void(int index, int level, const QString& message)> OnLog;
  // outputFile: where the task's output was kept (see TEngineEvents::OnTerminate).
  std::function<void(int index, bool finished, bool failed, const QString& message,
                     const QString& outputFile)>
      OnTerminate;
  // While the preview is on, a few frames a second of the running task, scaled to fit the preview's
  // size; OnPreviewEnd when the preview is switched off or the run ends.
  std::function<void(const QImage& frame)> OnPreviewFrame;
  std::function<void()> OnPreviewEnd;

  // The size the preview frames are scaled to fit: small, so that showing them costs the conversion
  // nothing measurable.
  static constexpr int kPreviewWidth = 320;
  static constexpr int kPreviewHeight = 240;

 private:
  static constexpr qint64 kNoPreviewYetMs = 1000000;
  static std::unique_ptr<IMediaEngine> LoadEngineLibrary(const QString& folder, QString& error);
  void AttachEngineEvents();
  void RequireEngine(const char* operation);

  EngineFactory factory_;
  const bool factoryIsLibrary_;
  std::thread preload_;  // joined before the component goes
  std::unique_ptr<IMediaEngine> engine_;
  std::unique_ptr<TAVProbe> unloadedProbe_;
  TLogLevel logLevel_ = TLogLevel::Info;
  TThreadPriority priority_ = TThreadPriority::Lower;
  bool preview_ = false;
  QString lastError_;
  std::map<int, TMessage> failureMessages_;  // GUI thread: by task index, until taken
  // Written on the engine's worker threads: throttle the preview frames.
  QElapsedTimer previewClock_;
  std::atomic<qint64> lastPreviewMs_{-kNoPreviewYetMs};
  std::atomic<bool> previewPending_{false};
};
