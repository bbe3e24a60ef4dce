#include "engine/library/WorkerProcess.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/common/LeakCheck.h"
#include "engine/convert/output/TempNames.h"
#include "engine/library/SecondsText.h"
#include "engine/library/WorkerRegistry.h"
#include "engine/library/WorkerSpawn.h"
#include "engine/worker/WorkerChannel.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How often the slot looks at the task's process when no message comes: pause, stop and the live
// settings reach it within this time.
constexpr int kPollMs = 100;
// After a kill, how long the worker may take to report the end before it is killed as well.
constexpr auto kReapGrace = 3s;

// Bytes the process has read and written so far (any file, socket or pipe); -1 when unknown.
int64_t IoBytes(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  int64_t value = 0, total = 0;
  int found = 0;
  while (io >> key >> value)
    if (key == "rchar:" || key == "wchar:") {
      total += value;
      ++found;
    }
  return found == 2 ? total : -1;
}

// Pieces a preview frame back together from its parts.
class PreviewAssembly {
 public:
  // True when the part completed a frame, then in `frame`.
  bool Add(const worker::PreviewPartMessage& part, TFramePicture& frame) {
    const int64_t pixels = int64_t{part.width} * part.height;
    if (part.width <= 0 || part.height <= 0 || part.firstPixel < 0 ||
        part.firstPixel + static_cast<int64_t>(part.pixels.size()) > pixels)
      return false;
    if (part.firstPixel == 0 || part.width != frame_.Width || part.height != frame_.Height ||
        part.ptsUs != frame_.PtsUs) {
      frame_.Width = part.width;
      frame_.Height = part.height;
      frame_.PtsUs = part.ptsUs;
      frame_.Pixels.assign(static_cast<size_t>(pixels), 0);
      received_ = 0;
    }
    std::copy(part.pixels.begin(), part.pixels.end(), frame_.Pixels.begin() + part.firstPixel);
    received_ += static_cast<int64_t>(part.pixels.size());
    if (received_ < pixels) return false;
    frame = std::move(frame_);
    frame_ = TFramePicture{};
    received_ = 0;
    return true;
  }

 private:
  TFramePicture frame_;
  int64_t received_ = 0;
};

}  // namespace

std::string WorkerExecutablePath() {
  static const char marker = 0;
  Dl_info info{};
  if (!::dladdr(&marker, &info) || !info.dli_fname) return "brelvane-worker";
  std::error_code ec;
  const std::filesystem::path library = std::filesystem::canonical(info.dli_fname, ec);
  return ((ec ? std::filesystem::path(info.dli_fname) : library).parent_path() / "brelvane-worker").string();
}

bool WorkerProcess::Start(std::string& error) {
  // Ends with the thread that started it (a slot's, or for a spare the engine's controlling
  // thread), its task's process and temporary output first.
  SpawnedWorker spawned;
  if (!SpawnWorker(executable_, {}, -1, true, "the conversion process", spawned, error)) return false;
  pid_ = spawned.pid;
  socket_ = spawned.socket;
  registrySlot_ = RegisterWorker(pid_);
  return true;
}

void WorkerProcess::End() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  UnregisterWorker(registrySlot_);
  registrySlot_ = -1;
  // One that was never handed a task holds nothing to close: it need not finish loading first.
  if (pid_ > 0 && !handedTask_) ::kill(pid_, SIGKILL);
  if (pid_ > 0) ReapOrKill(pid_);
  pid_ = -1;
}

TranscodeResult WorkerProcess::Run(const worker::TaskMessage& task, const WorkerWatch& watch,
                                   const TranscodeCallbacks& callbacks) {
  const std::string& file = task.input.FileName;
  auto log = [&callbacks](TLogLevel level, const std::string& line) {
    if (callbacks.log) callbacks.log(level, line);
  };
  std::string error;
  const std::string taskMessage = worker::Encode(task);
  bool sent = false;
  // A worker that has gone since the last task (killed from outside) is replaced once.
  for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
    if (pid_ < 0 && !Start(error)) return TranscodeResult{false, true, error, {}, {}};
    sent = worker::SendMessage(socket_, taskMessage);
    handedTask_ = handedTask_ || sent;
    if (!sent) End();
  }
  if (!sent)
    return TranscodeResult{false, true, "Cannot hand \"" + file + "\" to a conversion process", {}, {}};

  enum class Killed { No, Stalled, StopTooLong } killed = Killed::No;
  pid_t taskPid = -1;
  bool haveResult = false, exited = false, paused = false, stopSent = false;
  int pausesSent = 0;
  bool preview = task.preview;
  TLogLevel level = task.logLevel;
  int exitStatus = 0;
  worker::ResultMessage result;
  PreviewAssembly assembly;
  int64_t ioBytes = -1;
  Clock::time_point lastActivity = Clock::now(), stopSentAt{}, killedAt{};
  std::string message;

  while (!exited) {
    const worker::Received got = worker::ReceiveMessage(socket_, message, kPollMs);
    if (got == worker::Received::Closed) {
      // The worker died, and with it the task's process (the socket closes when both have gone).
      int status = 0;
      UnregisterWorker(registrySlot_);
      registrySlot_ = -1;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      ::close(socket_);
      socket_ = -1;
      pid_ = -1;
      exitStatus = status;
      break;
    }
    if (got == worker::Received::Message) {
      int64_t number = 0;
      switch (worker::KindOf(message).value_or(worker::Kind::Task)) {
        case worker::Kind::Started:
          if (worker::DecodeNumber(message, number)) {
            taskPid = static_cast<pid_t>(number);
            log(TLogLevel::Debug, "Conversion process " + std::to_string(taskPid));
          }
          break;
        case worker::Kind::Progress: {
          worker::ProgressMessage p;
          if (worker::Decode(message, p) && callbacks.progress)
            callbacks.progress(p.positionMs, p.totalMs, p.frameRate, p.outputBytes);
          lastActivity = Clock::now();
          break;
        }
        case worker::Kind::Log: {
          worker::LogMessage l;
          if (worker::Decode(message, l)) log(l.level, l.line);
          break;
        }
        case worker::Kind::PreviewPart: {
          worker::PreviewPartMessage part;
          TFramePicture frame;
          if (worker::Decode(message, part) && assembly.Add(part, frame) && callbacks.previewFrame)
            callbacks.previewFrame(frame);
          break;
        }
        case worker::Kind::Result:
          haveResult = worker::Decode(message, result);
          break;
        case worker::Kind::Parked:
          // A report that crossed a resume (or answers an earlier pause) says nothing of now.
          if (worker::DecodeNumber(message, number) && paused && number == pausesSent && watch.parked)
            watch.parked();
          break;
        case worker::Kind::Exited:
          if (worker::DecodeNumber(message, number)) exitStatus = static_cast<int>(number);
          exited = true;
          break;
        default:
          break;
      }
    }

    // Commands: sent when the wish differs from what the process was last told.
    const auto now = Clock::now();
    const bool wantPause = watch.control && watch.control->IsPaused();
    if (wantPause != paused) {
      paused = wantPause;
      if (paused) ++pausesSent;
      worker::SendMessage(socket_, worker::EncodeNumber(paused ? worker::Kind::Pause : worker::Kind::Resume));
      lastActivity = now;
    }
    if (watch.control && watch.control->StopRequested() && !stopSent) {
      stopSent = true;
      stopSentAt = now;
      worker::SendMessage(socket_, worker::EncodeNumber(worker::Kind::Stop));
    }
    if (watch.wantPreview && watch.wantPreview() != preview) {
      preview = !preview;
      worker::SendMessage(socket_, worker::EncodeNumber(worker::Kind::Preview, preview));
    }
    if (watch.logLevel && watch.logLevel() != level) {
      level = watch.logLevel();
      worker::SendMessage(socket_, worker::EncodeNumber(worker::Kind::LogLevel, static_cast<int64_t>(level)));
    }

    // A hang: nothing read or written while it should be working.
    if (taskPid > 0 && killed == Killed::No && !haveResult) {
      const int64_t io = IoBytes(taskPid);
      if (io != ioBytes || paused) {
        ioBytes = io;
        lastActivity = now;
      }
      Killed reason = Killed::No;
      if (stopSent && now - stopSentAt > watch.stopGrace)
        reason = Killed::StopTooLong;
      else if (!stopSent && now - lastActivity > watch.stallTime)
        reason = Killed::Stalled;
      if (reason != Killed::No) {
        killed = reason;
        killedAt = now;
        ::kill(taskPid, SIGKILL);
      }
    }
    // The worker itself does not answer: it goes too (and the socket closes).
    if (killed != Killed::No && now - killedAt > kReapGrace && pid_ > 0) ::kill(pid_, SIGKILL);
  }

  const bool normalEnd = WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0;
  if (haveResult) {
    if (!normalEnd) {
      const std::string ending = "The conversion process of \"" + file + "\" ended with " +
                                 EndText(exitStatus) + " after reporting its result";
      log(TLogLevel::Error, ending);
      // In a sanitizer build a failed leak check (or any fault after the result) fails the task.
      if (ff::kLeakChecked && killed == Killed::No)
        return TranscodeResult{
            false, true, ending, {}, {TMessageCode::ProcessEnded, EndArgs(file, exitStatus), {}}};
    }
    return TranscodeResult{result.finished, result.failed, result.message, result.outputFile, result.coded};
  }
  // The process left its temporary output behind.
  std::error_code ec;
  const std::filesystem::path output(task.output.FileName);
  ff::RemoveLeftoverTemps(output.has_parent_path() ? output.parent_path().string() : std::string("."));
  switch (killed) {
    case Killed::Stalled:
      return TranscodeResult{false,
                             true,
                             "\"" + file + "\": the conversion made no progress for " +
                                 SecondsText(watch.stallTime) + " s and was ended",
                             {},
                             {TMessageCode::Stalled, {file, SecondsText(watch.stallTime)}, {}}};
    case Killed::StopTooLong:
      return TranscodeResult{false,
                             false,
                             "\"" + file + "\": the conversion did not stop within " +
                                 SecondsText(watch.stopGrace) + " s and was ended; nothing was kept",
                             {},
                             {TMessageCode::StopTooLong, {file, SecondsText(watch.stopGrace)}, {}}};
    case Killed::No:
      break;
  }
  return TranscodeResult{
      false,
      true,
      "\"" + file + "\": the conversion process ended unexpectedly: " + EndText(exitStatus),
      {},
      {TMessageCode::ProcessEnded, EndArgs(file, exitStatus), {}}};
}
