#include "engine/worker/ProbeServer.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "engine/convert/Transcoder.h"
#include "engine/convert/streams/KnownSources.h"
#include "engine/probe/MediaProbe.h"
#include "engine/worker/ProbeMessages.h"
#include "engine/worker/WorkerChannel.h"

namespace worker {

namespace {

// The file a request opens, for the test hook.
const std::string& FileOf(const ProbeRequest& request) {
  return request.op == ProbeOp::Load ? request.fileName : request.input.FileName;
}

// For tests of a probe that crashes or hangs: BRELVANE_TEST_PROBE_FAULT set to "abort:<file>" or
// "hang:<file>" makes this process abort, or stop answering, when a request opens that file.
void TestFault(const ProbeRequest& request) {
  const char* fault = std::getenv("BRELVANE_TEST_PROBE_FAULT");
  if (!fault || !*fault) return;
  const std::string text(fault);
  const std::string& file = FileOf(request);
  if (file.empty()) return;
  if (text == "abort:" + file) std::abort();
  if (text == "hang:" + file)
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void SetPicture(const TFramePicture& picture, int pixelsFd, ProbeReply& reply) {
  reply.hasPicture = WritePixels(pixelsFd, picture.Pixels);
  reply.width = picture.Width;
  reply.height = picture.Height;
  reply.ptsUs = picture.PtsUs;
  if (!reply.hasPicture) reply.width = reply.height = 0;
}

ProbeFacts FactsOf(const TAVProbe& probe) {
  return {probe.GetFileName(),     probe.GetFileSize(),       probe.GetFormatName(),
          probe.GetFileInfoText(), probe.GetFileStreamInfo(), probe.VideoStreamIndex()};
}

ProbeReply Answer(const ProbeRequest& request, TAVProbe& probe, const ff::KnownSources& known, int pixelsFd) {
  ProbeReply reply;
  auto fromProbe = [&] {
    reply.error = probe.LastError();
    reply.message = probe.LastMessage();
  };
  switch (request.op) {
    case ProbeOp::Load:
      reply.ok = probe.LoadFile(request.fileName, request.formatName);
      fromProbe();
      if (reply.ok) {
        reply.facts = FactsOf(probe);
        SetPicture(probe.GetFramePicture(), pixelsFd, reply);
      }
      break;
    case ProbeOp::Close:
      probe.Close();
      reply.ok = true;
      fromProbe();
      break;
    case ProbeOp::Seek:
      reply.ok = probe.SeekFrame(request.timeUs, request.streamIndex);
      fromProbe();
      break;
    case ProbeOp::Read:
      SetPicture(probe.ReadFramePicture(request.streamIndex), pixelsFd, reply);
      reply.ok = true;
      fromProbe();
      break;
    case ProbeOp::OutputPicture: {
      TFramePicture picture;
      reply.ok = probe.ReadOutputPicture(request.input, request.output, request.timeUs, picture);
      fromProbe();
      if (reply.ok) SetPicture(picture, pixelsFd, reply);
      break;
    }
    case ProbeOp::CheckInput:
      reply.ok = CheckInput(request.input, reply.error, &known, &reply.message);
      break;
    case ProbeOp::CheckOutput:
      reply.ok = CheckOutput(request.input, request.output, reply.error, &known, &reply.message);
      break;
  }
  return reply;
}

}  // namespace

int RunProbeServer(int socketFd, int pixelsFd, int enginePid) {
  // A hung decoder does not read the socket: this thread ends the process once the engine has gone.
  std::thread([enginePid] {
    while (::getppid() == enginePid) std::this_thread::sleep_for(std::chrono::seconds(1));
    ::_exit(0);
  }).detach();

  // What the probe reads of each source spares the checks of its tasks another opening.
  ff::KnownSources known;
  const std::unique_ptr<TAVProbe> probe = CreateMediaProbe(&known);
  std::string message;
  for (;;) {
    if (ReceiveMessage(socketFd, message, -1) == Received::Closed) return 0;
    ProbeRequest request;
    if (!Decode(message, request)) {
      SendMessage(socketFd, Encode(ProbeReply{false, "The probe received a damaged request", {}, {}}));
      continue;
    }
    TestFault(request);
    if (!SendMessage(socketFd, Encode(Answer(request, *probe, known, pixelsFd)))) return 0;
  }
}

}  // namespace worker
