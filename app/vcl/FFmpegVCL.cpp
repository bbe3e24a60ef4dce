/*
 * Wraps a media engine that is made by an injected factory or, by default, loaded from a shared
 * library at run time, and passes its worker-thread events to the GUI thread. Until LoadAVLib
 * succeeds, Probe hands out a probe that reports nothing. Log level, thread priority and preview
 * are stored and replayed on the engine once it loads, so they may be set before or after loading.
 * Operations that need the engine throw FFmpegException without one, while pause, resume, stop and
 * removal quietly do nothing. Engine events are copied and posted to this object's thread, where
 * they reach the On… callbacks or fill failureMessages_, which TakeFailureMessage drains.
 */
#include "app/vcl/FFmpegVCL.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLibrary>

#include "app/vcl/ThreadHandOff.h"

namespace {

// The probe handed out before the engine is loaded.
class UnloadedProbe final : public TAVProbe {
 public:
  // Every query answers empty or failing, and LastError says why, so callers that probe before
  // loading see an unreadable file.
  bool LoadFile(const std::string&, const std::string&) override { return false; }
  void Close() override {}
  std::string GetFileName() const override { return {}; }
  int64_t GetFileSize() const override { return 0; }
  std::string GetFormatName() const override { return {}; }
  std::string GetFileInfoText() const override { return {}; }
  TFileStreamInfo GetFileStreamInfo() const override { return {}; }
  int VideoStreamCount() const override { return 0; }
  // -1 means no video stream is selected.
  int VideoStreamIndex() const override { return -1; }
  bool SeekFrame(int64_t, int) override { return false; }
  // Returns a member, so the reference stays valid for as long as the probe lives.
  const TFramePicture& ReadFramePicture(int) override { return empty_; }
  const TFramePicture& GetFramePicture() const override { return empty_; }
  std::string LastError() const override { return "The media libraries are not loaded."; }

 private:
  TFramePicture empty_;
};

QString FromStd(const std::string& s) { return QString::fromStdString(s); }

#if defined(Q_OS_WIN)
// The file looked for in the folder given to PreloadAVLib and LoadEngineLibrary, named in each
// platform's manner.
constexpr const char* kEngineLibraryFileName = "brelvane_engine.dll";
#elif defined(Q_OS_MACOS)
constexpr const char* kEngineLibraryFileName = "libbrelvane_engine.dylib";
#else
constexpr const char* kEngineLibraryFileName = "libbrelvane_engine.so";
#endif

// At most four preview frames a second reach the window.
constexpr qint64 kPreviewIntervalMs = 250;

// Copies Width 32-bit pixels per row into an RGB32 image, so Pixels must hold at least Width ×
// Height values. It then shrinks the image to fit the preview box, keeping its aspect ratio.
QImage PreviewImage(const TFramePicture& frame) {
  QImage image(frame.Width, frame.Height, QImage::Format_RGB32);
  for (int y = 0; y < frame.Height; ++y)
    std::copy_n(frame.Pixels.data() + static_cast<size_t>(y) * frame.Width, frame.Width,
                reinterpret_cast<uint32_t*>(image.scanLine(y)));
  // Frames already within the box are not enlarged.
  if (image.width() > TFFmpegVCL::kPreviewWidth || image.height() > TFFmpegVCL::kPreviewHeight)
    image = image.scaled(TFFmpegVCL::kPreviewWidth, TFFmpegVCL::kPreviewHeight, Qt::KeepAspectRatio,
                         Qt::SmoothTransformation);
  return image;
}

}  // namespace

// With no factory the library loader is used, and factoryIsLibrary_ records this so that only then
// does PreloadAVLib do anything.
TFFmpegVCL::TFFmpegVCL(QObject* parent, EngineFactory factory)
    : QObject(parent),
      factory_(factory ? std::move(factory) : EngineFactory(&TFFmpegVCL::LoadEngineLibrary)),
      factoryIsLibrary_(!factory),
      unloadedProbe_(std::make_unique<UnloadedProbe>()) {
  // Preview throttling measures elapsed time from construction.
  previewClock_.start();
}

TFFmpegVCL::~TFFmpegVCL() {
  // The engine's destructor stops the run and joins its workers; queued events bound to this
  // object are dropped with it.
  engine_.reset();
  // A std::thread destroyed while joinable terminates the program, so a preload still running is
  // waited for.
  if (preload_.joinable()) preload_.join();
}

void TFFmpegVCL::PreloadAVLib(const QString& folder) {
  // Runs at most once: not for an injected factory, not once loaded, and not after a preload has
  // started, since the thread stays joinable until the destructor.
  if (!factoryIsLibrary_ || engine_ || preload_.joinable()) return;
  // The folder and file name are joined with no separator added, so the folder must end in one.
  const QString path = QDir::cleanPath(folder + QLatin1String(kEngineLibraryFileName));
  if (!QFileInfo(path).isFile()) return;
  // The dynamic loader takes most of a first load's time (the engine pulls in FFmpeg's libraries
  // and theirs). A library loaded here stays loaded; LoadAVLib's own load then only counts it.
  preload_ = std::thread([path] {
    QLibrary library(path);
    library.load();
  });
}

// Checks in order: file present, library loads, both entry points resolve, library versions match,
// engine created. Each failure fills error and returns null.
std::unique_ptr<IMediaEngine> TFFmpegVCL::LoadEngineLibrary(const QString& folder, QString& error) {
  const QString path = QDir::cleanPath(folder + QLatin1String(kEngineLibraryFileName));
  // Told apart from a library that is there but cannot be loaded, whose loader text names the
  // FFmpeg library it misses.
  if (!QFileInfo(path).isFile()) {
    error =
        QStringLiteral("The media engine library \"%1\" was not found.").arg(QDir::toNativeSeparators(path));
    return nullptr;
  }
  // The library stays loaded for the rest of the process: the engine's code lives in it.
  QLibrary library(path);
  if (!library.load()) {
    error = QStringLiteral(
                "The media engine library \"%1\" cannot be loaded; a library it needs (FFmpeg's) may be "
                "missing: %2")
                .arg(QDir::toNativeSeparators(path), library.errorString());
    return nullptr;
  }
  auto check = reinterpret_cast<BrelvaneEngineCheckFn>(library.resolve(kEngineCheckSymbol));
  auto create = reinterpret_cast<BrelvaneEngineCreateFn>(library.resolve(kEngineCreateSymbol));
  if (!check || !create) {
    error = QStringLiteral("\"%1\" is not a media engine library: %2")
                .arg(QDir::toNativeSeparators(path), library.errorString());
    library.unload();
    return nullptr;
  }
  // Zeroed so the text is terminated even if check writes nothing; a nonzero return means a
  // mismatch.
  char text[512] = {};
  if (check(text, sizeof text) != 0) {
    error =
        QStringLiteral("The FFmpeg libraries do not match the media engine: %1").arg(QString::fromUtf8(text));
    library.unload();
    return nullptr;
  }
  // The library is not unloaded here, since the engine's code lives in it.
  std::unique_ptr<IMediaEngine> engine(create());
  if (!engine) error = QStringLiteral("The media engine could not be created.");
  return engine;
}

bool TFFmpegVCL::LoadAVLib(const QString& folder) {
  // Once loaded, later calls return true without calling the factory again.
  if (engine_) return true;
  QString error;
  std::unique_ptr<IMediaEngine> engine = factory_(folder, error);
  if (!engine) {
    // A factory that fails without a message still leaves a readable lastError_.
    lastError_ = error.isEmpty() ? QStringLiteral("The media engine could not be loaded.") : error;
    return false;
  }
  engine_ = std::move(engine);
  // Events are attached before anything can start a conversion, then the stored settings are
  // replayed.
  AttachEngineEvents();
  engine_->SetLogLevel(logLevel_);
  engine_->SetThreadPriority(priority_);
  engine_->SetPreview(preview_);
  return true;
}

void TFFmpegVCL::AttachEngineEvents() {
  // Called on worker threads: copy the values and post them to this object's (GUI) thread.
  TEngineEvents events;
  // Arguments are captured by value, so the worker's values need not outlive the posted call.
  events.OnProgress = [this](int index, int64_t pos, int64_t total, int fps, int64_t bytes) {
    HandOffPosted(this);
    QMetaObject::invokeMethod(
        this,
        [this, index, pos, total, fps, bytes] {
          HandOffReceived(this);
          if (OnProgress) OnProgress(index, pos, total, fps, bytes);
        },
        Qt::QueuedConnection);
  };
  events.OnLog = [this](int index, int level, const std::string& message) {
    HandOffPosted(this);
    QMetaObject::invokeMethod(
        this,
        [this, index, level, text = FromStd(message)] {
          HandOffReceived(this);
          if (OnLog) OnLog(index, level, text);
        },
        Qt::QueuedConnection);
  };
  events.OnFailureMessage = [this](int index, const TMessage& message) {
    HandOffPosted(this);
    QMetaObject::invokeMethod(
        this,
        [this, index, message] {
          HandOffReceived(this);
          // One message per task index, a later one replacing an earlier; TakeFailureMessage
          // consumes it.
          failureMessages_[index] = message;
        },
        Qt::QueuedConnection);
  };
  events.OnTerminate = [this](int index, bool finished, bool failed, const std::string& message,
                              const std::string& outputFile) {
    HandOffPosted(this);
    QMetaObject::invokeMethod(
        this,
        [this, index, finished, failed, text = FromStd(message), file = FromStd(outputFile)] {
          HandOffReceived(this);
          // A negative index marks the preview run, whose end is announced before OnTerminate.
          if (index < 0 && OnPreviewEnd) OnPreviewEnd();
          if (OnTerminate) OnTerminate(index, finished, failed, text, file);
        },
        Qt::QueuedConnection);
  };
  events.OnPreviewFrame = [this](int, const TFramePicture& frame) {
    // Frames come faster than the window needs them: keep one every interval, and none while the
    // last one still waits for the GUI thread.
    if (frame.IsEmpty() || previewPending_.load()) return;
    const qint64 now = previewClock_.elapsed();
    if (now - lastPreviewMs_.load() < kPreviewIntervalMs) return;
    lastPreviewMs_ = now;
    previewPending_ = true;
    QImage image = PreviewImage(frame);
    HandOffPosted(this);
    QMetaObject::invokeMethod(
        this,
        [this, image = std::move(image)] {
          HandOffReceived(this);
          // Cleared before the callback, so the worker may post the next frame.
          previewPending_ = false;
          // preview_ is checked again on the GUI thread, so frames posted before preview was
          // turned off are dropped.
          if (preview_ && OnPreviewFrame) OnPreviewFrame(image);
        },
        Qt::QueuedConnection);
  };
  engine_->SetEvents(std::move(events));
}

TAVProbe& TFFmpegVCL::Probe() { return engine_ ? engine_->Probe() : *unloadedProbe_; }

void TFFmpegVCL::SetLogLevel(TLogLevel level) {
  logLevel_ = level;
  if (engine_) engine_->SetLogLevel(level);
}

void TFFmpegVCL::SetPreview(bool on) {
  preview_ = on;
  if (engine_) engine_->SetPreview(on);
  // Turning preview off always announces the end, even with no engine loaded.
  if (!on && OnPreviewEnd) OnPreviewEnd();
}

void TFFmpegVCL::SetThreadPriority(TThreadPriority priority) {
  priority_ = priority;
  if (engine_) engine_->SetThreadPriority(priority);
}

void TFFmpegVCL::RequireEngine(const char* operation) {
  if (!engine_) throw FFmpegException(std::string(operation) + ": the media libraries are not loaded");
}

IMediaEngine& TFFmpegVCL::Engine() {
  RequireEngine("Engine");
  return *engine_;
}

int TFFmpegVCL::AddInputFile(const QString& fileName, const TInputOptions& options) {
  RequireEngine("AddInputFile");
  const int index = engine_->AddInputFile(fileName.toStdString(), options);
  // A negative index means failure; the engine's error text is kept for the caller.
  if (index < 0) lastError_ = FromStd(engine_->LastError());
  return index;
}

bool TFFmpegVCL::SetOutputFile(int index, const QString& fileName, const TOutputOptions& options) {
  RequireEngine("SetOutputFile");
  const bool ok = engine_->SetOutputFile(index, fileName.toStdString(), options);
  if (!ok) lastError_ = FromStd(engine_->LastError());
  return ok;
}

void TFFmpegVCL::SetKeepExistingOutput(int index, bool keep) {
  if (engine_) engine_->SetKeepExistingOutput(index, keep);
}

void TFFmpegVCL::RemoveInputFile(int index) {
  if (engine_) engine_->RemoveInputFile(index);
}

void TFFmpegVCL::ClearInputFiles() {
  if (engine_) engine_->ClearInputFiles();
}

void TFFmpegVCL::StartConvert(int concurrent) {
  RequireEngine("StartConvert");
  engine_->StartConvert(concurrent);
}

void TFFmpegVCL::PauseConverting() {
  if (engine_) engine_->PauseConverting();
}

void TFFmpegVCL::ResumeConverting() {
  if (engine_) engine_->ResumeConverting();
}

void TFFmpegVCL::BreakConverting() {
  if (engine_) engine_->BreakConverting();
}

// False while no engine is loaded.
bool TFFmpegVCL::IsConverting() const { return engine_ && engine_->IsConverting(); }

// Returns the coded message the engine sent for this task and forgets it, so each is used once;
// without one, the English text is wrapped as an uncoded message.
TMessage TFFmpegVCL::TakeFailureMessage(int index, const QString& englishText) {
  const auto found = failureMessages_.find(index);
  if (found == failureMessages_.end()) return UncodedMessage(englishText.toStdString());
  TMessage message = std::move(found->second);
  failureMessages_.erase(found);
  return message;
}
