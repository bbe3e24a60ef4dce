#pragma once
// The messages between the engine library's probe and brelvane-worker started as the probe
// process: a request, then one reply, each one datagram of the SOCK_SEQPACKET pair. A picture's
// pixels do not travel in the reply: the probe process writes them at the start of the memory
// file the engine handed it (descriptor kProbePixelsFd), and the reply gives its size.
//
// Plain values and functions; no state. Any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/api/Message.h"
#include "engine/api/Options.h"
#include "engine/api/Probe.h"

namespace worker {

// The probe process finds the memory file for pictures under this descriptor number.
inline constexpr int kProbePixelsFd = 4;
// The worker's argument that makes it the probe process.
inline constexpr const char* kProbeModeArgument = "--probe";

enum class ProbeOp : uint8_t {
  Load = 60,
  Close,
  Seek,
  Read,           // the frame at the sought position
  OutputPicture,  // the output's frame of input and output at timeUs
  CheckInput,     // input
  CheckOutput,    // input and output
};

struct ProbeRequest {
  ProbeOp op = ProbeOp::Close;
  std::string fileName;    // Load
  std::string formatName;  // Load
  int64_t timeUs = 0;      // Seek, OutputPicture
  int streamIndex = -1;    // Seek, Read
  TInputOptions input;     // OutputPicture and the checks
  TOutputOptions output;   // OutputPicture, CheckOutput
};

// What a loaded source is, sent with the answer to Load.
struct ProbeFacts {
  std::string fileName;
  int64_t fileSize = 0;
  std::string formatName;
  std::string infoText;
  TFileStreamInfo streamInfo;
  int videoStreamIndex = -1;
};

struct ProbeReply {
  bool ok = false;
  std::string error;  // the probe's LastError(), or a check's refusal
  TMessage message;   // the same as a code
  ProbeFacts facts;   // after a Load that succeeded
  // The picture, when the request makes one (Load, Read, OutputPicture); its pixels are in the
  // memory file.
  bool hasPicture = false;
  int width = 0;
  int height = 0;
  int64_t ptsUs = 0;
};

std::string Encode(const ProbeRequest& m);
std::string Encode(const ProbeReply& m);
// False for a message of another kind or a damaged one.
bool Decode(const std::string& message, ProbeRequest& m);
bool Decode(const std::string& message, ProbeReply& m);

// The picture's pixels at the start of the memory file `fd`, and back. Reading takes exactly
// `count` pixels: false when the file holds fewer (its writer died or shrank it).
bool WritePixels(int fd, const std::vector<uint32_t>& pixels);
bool ReadPixels(int fd, int64_t count, std::vector<uint32_t>& pixels);

}  // namespace worker
