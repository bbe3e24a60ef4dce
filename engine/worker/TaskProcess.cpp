#include "engine/worker/TaskProcess.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "engine/common/PhaseTimes.h"
#include "engine/convert/FailureCodes.h"
#include "engine/convert/Transcoder.h"
#include "engine/convert/output/TempRegistry.h"
#include "engine/worker/Landlock.h"
#include "engine/worker/WorkerChannel.h"
#include "engine/worker/WorkerPriority.h"

namespace worker {

namespace {

// The worker ended (the engine went away or the worker was killed): the temporary output would
// otherwise stay behind until a later run in that folder cleans it up.
void OnWorkerGone(int) {
  ff::RemoveRegisteredTemps();
  ::_exit(128 + SIGTERM);
}

bool Passes(TLogLevel level, TLogLevel filter) {
  return level != TLogLevel::None && filter != TLogLevel::None &&
         static_cast<int>(level) <= static_cast<int>(filter);
}

// The live settings, as the engine last sent them.
struct Live {
  PauseStop control;
  std::atomic<bool> preview{false};
  std::atomic<TLogLevel> logLevel{TLogLevel::Info};
};

// Reads the engine's commands for the rest of the process's life. The socket closing means that
// the engine has gone: the conversion stops and keeps what it wrote, as a stop would.
void FollowCommands(int socketFd, Live& live) {
  std::string message;
  for (;;) {
    if (ReceiveMessage(socketFd, message, -1) == Received::Closed) {
      live.control.RequestStop();
      return;
    }
    int64_t value = 0;
    switch (KindOf(message).value_or(Kind::Task)) {
      case Kind::Pause:
        live.control.Pause();
        break;
      case Kind::Resume:
        live.control.Resume();
        break;
      case Kind::Stop:
        live.control.RequestStop();
        break;
      case Kind::Preview:
        if (DecodeNumber(message, value)) live.preview = value != 0;
        break;
      case Kind::LogLevel:
        if (DecodeNumber(message, value)) live.logLevel = static_cast<TLogLevel>(value);
        break;
      default:
        break;
    }
  }
}

void SendPreview(int socketFd, const TFramePicture& frame) {
  PreviewPartMessage part;
  part.width = frame.Width;
  part.height = frame.Height;
  part.ptsUs = frame.PtsUs;
  const auto total = static_cast<int64_t>(frame.Pixels.size());
  for (int64_t first = 0; first < total; first += kPreviewPartPixels) {
    const int64_t last = std::min(total, first + kPreviewPartPixels);
    part.firstPixel = first;
    part.pixels.assign(frame.Pixels.begin() + first, frame.Pixels.begin() + last);
    if (!SendMessage(socketFd, Encode(part))) return;
  }
}

}  // namespace

int RunTaskProcess(int socketFd, const TaskMessage& task) {
  struct sigaction action = {};
  action.sa_handler = OnWorkerGone;
  sigaction(SIGTERM, &action, nullptr);
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_UNBLOCK, &term, nullptr);  // blocked by the worker until now

  ff::phases::Mark("forked");
  Live live;
  live.preview = task.preview;
  live.logLevel = task.logLevel;
  auto log = [socketFd, &live](TLogLevel level, const std::string& line) {
    if (Passes(level, live.logLevel.load())) SendMessage(socketFd, Encode(LogMessage{level, line}));
  };

  // While the process has one thread: the threads FFmpeg starts inherit both.
  ApplyWorkerPriority(task.priority);
  std::string detail;
  switch (Confine(ConversionAccess(task.input.FileName, task.output.FileName, task.output.WatermarkImage,
                                   task.output.SubtitleFiles),
                  detail)) {
    case Confinement::Applied:
      log(TLogLevel::Debug,
          "The conversion may read only its source's folder and write only its output folder");
      break;
    case Confinement::NotOffered:
      log(TLogLevel::Info, "The conversion is not confined to its folders: " + detail);
      break;
    case Confinement::Failed:
      log(TLogLevel::Error, "The conversion is not confined to its folders: " + detail);
      break;
  }
  ff::phases::Mark("confined");
  // Sent from the conversion's thread, so that it follows every progress report made before it.
  live.control.OnParked([socketFd](int pause) { SendMessage(socketFd, EncodeNumber(Kind::Parked, pause)); });
  std::thread(FollowCommands, socketFd, std::ref(live)).detach();

  TranscodeSettings settings;
  settings.encoderThreads = task.encoderThreads;
  settings.decoderThreads = task.decoderThreads;
  settings.keepExistingOutput = task.keepExistingOutput;
  settings.untouchable = &task.untouchable;
  TranscodeCallbacks callbacks;
  callbacks.progress = [socketFd](int64_t positionMs, int64_t totalMs, int frameRate, int64_t outputBytes) {
    SendMessage(socketFd, Encode(ProgressMessage{positionMs, totalMs, frameRate, outputBytes}));
  };
  callbacks.log = log;
  callbacks.wantPreview = [&live] { return live.preview.load(std::memory_order_relaxed); };
  callbacks.previewFrame = [socketFd](const TFramePicture& frame) { SendPreview(socketFd, frame); };

  TranscodeResult result;
  try {
    result = RunTranscode(task.input, task.output, settings, live.control, callbacks);
  } catch (const std::exception& e) {
    result = TranscodeResult{false, true, e.what(), {}, ff::CodedFailure(task.input.FileName, e.what())};
  } catch (...) {
    const std::string text = "Unknown error while converting";
    result = TranscodeResult{false, true, text, {}, ff::CodedFailure(task.input.FileName, text)};
  }
  if (const std::string times = ff::phases::Line(); !times.empty()) log(TLogLevel::Info, times);
  SendMessage(socketFd, Encode(ResultMessage{result.finished, result.failed, result.message,
                                             result.outputFile, result.coded}));
  return 0;
}

}  // namespace worker
