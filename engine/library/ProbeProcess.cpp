#include "engine/library/ProbeProcess.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/library/SecondsText.h"
#include "engine/library/WorkerRegistry.h"
#include "engine/library/WorkerSpawn.h"
#include "engine/worker/WorkerChannel.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long one request may take before the probe counts as hung: opening a large source over a
// slow disk takes seconds, a decoder in an endless loop never answers.
// BRELVANE_PROBE_STALL_SECONDS overrides it (tests use a short time).
std::chrono::milliseconds TimeLimit() {
  const char* text = std::getenv("BRELVANE_PROBE_STALL_SECONDS");
  const double seconds = text ? std::strtod(text, nullptr) : 0.0;
  return std::chrono::milliseconds(seconds > 0 ? static_cast<int64_t>(seconds * 1000) : 20000);
}

worker::ProbeReply Failure(std::string error, TMessage message = {}) {
  worker::ProbeReply reply;
  reply.error = std::move(error);
  reply.message = message.HasCode() ? std::move(message) : UncodedMessage(reply.error);
  return reply;
}

// The largest picture side taken from the probe process: more is a damaged reply.
constexpr int kMaxSide = 1 << 15;

}  // namespace

ProbeProcess::ProbeProcess(std::string executable)
    : executable_(std::move(executable)), timeLimit_(TimeLimit()) {}

ProbeProcess::~ProbeProcess() {
  std::lock_guard lock(mutex_);
  End();
}

uint64_t ProbeProcess::Generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

bool ProbeProcess::Running() const {
  std::lock_guard lock(mutex_);
  return pid_ > 0;
}

bool ProbeProcess::Start(std::string& error) {
  const int pixels = ::memfd_create("brelvane-probe-picture", MFD_CLOEXEC);
  if (pixels < 0) {
    error = std::string("Cannot start the probe process: ") + std::strerror(errno);
    return false;
  }
  // Threads that call the probe come and go (a folder's scan has its own): the process ends when
  // the engine's process does, not with the thread that started it.
  SpawnedWorker spawned;
  if (!SpawnWorker(executable_, {worker::kProbeModeArgument}, pixels, false, "the probe process", spawned,
                   error)) {
    ::close(pixels);
    return false;
  }
  pid_ = spawned.pid;
  socket_ = spawned.socket;
  pixelsFd_ = pixels;
  registrySlot_ = RegisterWorker(pid_);
  ++generation_;
  return true;
}

void ProbeProcess::End() {
  if (socket_ >= 0) ::close(socket_);
  if (pixelsFd_ >= 0) ::close(pixelsFd_);
  socket_ = pixelsFd_ = -1;
  UnregisterWorker(registrySlot_);
  registrySlot_ = -1;
  if (pid_ > 0) ReapOrKill(pid_);
  pid_ = -1;
}

int ProbeProcess::Reap() {
  int status = 0;
  UnregisterWorker(registrySlot_);
  registrySlot_ = -1;
  // A process that closed its end is leaving; one that closed it and lingers is killed.
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(2);
  pid_t reaped = 0;
  while ((reaped = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < giveUp) ::usleep(5000);
  if (reaped == 0) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  End();
  return status;
}

worker::ProbeReply ProbeProcess::Ask(const worker::ProbeRequest& request, const std::string& file,
                                     std::vector<uint32_t>* pixels) {
  std::lock_guard lock(mutex_);
  const std::string message = worker::Encode(request);
  bool sent = false;
  std::string error;
  // A process that has gone since the last request (killed from outside) is replaced once.
  for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
    if (pid_ < 0 && !Start(error)) return Failure(error);
    sent = worker::SendMessage(socket_, message);
    if (!sent) End();
  }
  if (!sent) return Failure("Cannot hand \"" + file + "\" to the probe process");

  const Clock::time_point deadline = Clock::now() + timeLimit_;
  std::string answer;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const worker::Received got = left.count() > 0
                                     ? worker::ReceiveMessage(socket_, answer, static_cast<int>(left.count()))
                                     : worker::Received::Timeout;
    if (got == worker::Received::Closed) {
      const int status = Reap();
      return Failure("\"" + file + "\": the process reading it ended unexpectedly: " + EndText(status),
                     {TMessageCode::ProbeEnded, EndArgs(file, status), {}});
    }
    if (got == worker::Received::Timeout) {
      ::kill(pid_, SIGKILL);
      Reap();
      return Failure("\"" + file + "\": reading it gave no answer within " + SecondsText(timeLimit_) +
                         " s and was given up",
                     {TMessageCode::ProbeStalled, {file, SecondsText(timeLimit_)}, {}});
    }
    worker::ProbeReply reply;
    if (!worker::Decode(answer, reply)) continue;  // not an answer: keep waiting for one
    if (reply.hasPicture) {
      const bool sane =
          reply.width > 0 && reply.height > 0 && reply.width <= kMaxSide && reply.height <= kMaxSide;
      if (!pixels || !sane || !worker::ReadPixels(pixelsFd_, int64_t{reply.width} * reply.height, *pixels)) {
        reply.hasPicture = false;
        reply.width = reply.height = 0;
      }
    }
    return reply;
  }
}
